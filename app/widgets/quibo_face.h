#pragma once

#include "widgets/quibo_animation.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace qb {

namespace face {
class SimpleEye;
class QuiboNose;
class QuiboMouth;
} // namespace face

// The mascot face: two eyes showing minutes and seconds, the nose button and the mouth.
// It occupies the size × size square that it shares with the ring (the face itself is 0.9 ×
// size tall, centred), so ring and face stack in one place.
class QuiboFace final : public QWidget {
    Q_OBJECT
public:
    // Animations run on the given clock, which must outlive the face.
    explicit QuiboFace(AnimationClock& clock, QWidget* parent = nullptr);
    // Animations run on a clock of the face's own.
    explicit QuiboFace(QWidget* parent = nullptr);
    ~QuiboFace() override;

    void setMinutes(const QString& minutes);
    void setSeconds(const QString& seconds);
    void setRunning(bool running);
    void setBreak(bool isBreak);
    void setColor(const QColor& color);
    void setTextColor(const QColor& color);
    void setSize(double size);
    void setOnTap(std::function<void()> action);
    void setOnLongPress(std::function<void()> action);
    // Press-and-hold time before a long press is recognised; the platform's (QStyleHints) unless
    // set.
    void setLongPressDelayMs(int ms);
    // Whether anyone can see the face (its window is shown, exposed and not covered, the screen
    // is not locked). Unseen, nothing animates and nothing paints; the drivers keep their
    // course by the clock, so the first frame back in sight is right.
    void setSeen(bool seen);
    // Less motion: the nose does not wiggle (nor shake when held) and the eyes change their
    // numbers without the blink. The mouth still cross-fades and the held nose still grows.
    void setReduceMotion(bool reduce);

    bool isSeen() const { return _seen; }
    bool reduceMotion() const { return _reduceMotion; }
    bool isRunning() const { return _isRunning; }
    bool isBreak() const { return _isBreak; }
    QColor color() const { return _color; }
    QColor textColor() const { return _textColor; }
    double faceSize() const { return _size; }
    // k: every length of the face is a multiple of size / 280.
    double scale() const { return _size / 280.0; }

    face::SimpleEye* minutesEye() const { return _minutesEye; }
    face::SimpleEye* secondsEye() const { return _secondsEye; }
    face::QuiboNose* nose() const { return _nose; }
    face::QuiboMouth* mouth() const { return _mouth; }
    QWidget* eyeRow() const { return _eyeRow; }
    // The idle wiggle driver's value, 0..1.
    double idleValue() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QuiboFace(std::unique_ptr<SystemAnimationClock> own, AnimationClock* clock, QWidget* parent);
    void applyIdleRule();
    // Frames for the face's drivers only while it is shown and seen.
    void applySight();
    void relayout();

    std::unique_ptr<SystemAnimationClock> _ownClock;
    AnimationClock& _clock;
    std::unique_ptr<AnimationDriver> _animController;
    QWidget* _eyeRow;
    face::SimpleEye* _minutesEye;
    face::SimpleEye* _secondsEye;
    face::QuiboMouth* _mouth;
    face::QuiboNose* _nose;

    bool _isRunning = false;
    bool _isBreak = false;
    bool _seen = true;
    bool _hidden = false; // hidden as a widget (or minimised)
    bool _reduceMotion = false;
    double _idleStillFrom = 1.0; // idleStillFrom at the present size
    QColor _color = QColor(0xFF6366F1);
    QColor _textColor = Qt::white;
    double _size = 280.0;
};

} // namespace qb
