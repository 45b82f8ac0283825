#pragma once

// The mascot face's parts: layout, eye, nose and mouth. Internal to the face; the timer
// screen uses QuiboFace alone. Tests and tools include this to look inside.

#include "widgets/quibo_animation.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace qb::face {

// Where everything sits in the size × size square of the face (fractional pixels).
struct FaceLayout {
    double k;          // size / 280
    QRectF box;        // the face: size wide, 0.9 × size tall, centred
    QRectF eyeRow;     // 60k tall: minutes eye, 20k gap, seconds eye
    QRectF minutesEye; // 60k × 60k
    QRectF secondsEye;
    QRectF noseArea; // 50k tall, 20k below the eye row
    QRectF nose;     // 30k × 22k at the area's top centre: its unscaled box
    QRectF mouth;    // 40k × 20k, 26k below the area's top
};
FaceLayout faceLayout(double size);

// The nose's scale and angle (radians), both about its centre.
struct NosePose {
    double scale;
    double angle;
    bool operator==(const NosePose&) const = default;
};
// Idle wiggle for the idle driver's value t in 0..1.
double idleNoseAngle(double t);
// `shake`: whether the held nose shakes while it grows (not with reduced motion).
NosePose nosePose(bool longPressing, double hold, bool running, double idle, bool shake = true);
// The nose's edges move by less than this between two drawings that are skipped.
inline constexpr double kNoseStillPixels = 1.0 / 8.0;
// Where the idle wiggle's tail comes to rest at k: from this idle value to the end of the round,
// no edge of the nose at rest scale lies kNoseStillPixels or more away from its place at angle 0.
double idleStillFrom(double k);
// For the idle driver, with idleStillFrom of the face's k: the idle value at which the nose next
// moves (t itself while it moves; above 1 when the rest runs into the next round's still start).
double idleRestsUntil(double t, double stillFrom);
// The nose outline centred on the origin, unscaled: 30k × 22k, top corners rounder.
QPainterPath noseShape(double k);

inline constexpr QRgb kRunningNoseColor = 0xFFF44336;
inline constexpr int kBlinkMs = 300;
inline constexpr int kIdleMs = 2500;
inline constexpr int kHoldMs = 1500;
inline constexpr int kMouthFadeMs = 300;

// A widget that draws a rectangle given in fractional parent coordinates: its geometry is the
// whole-pixel rectangle around it (plus margins), and painting is offset to the exact spot.
class PlacedWidget : public QWidget {
public:
    using QWidget::QWidget;
    void place(const QRectF& rectInParent, const QMarginsF& margins);
    // The placed rectangle in this widget's coordinates.
    QRectF drawRect() const { return _drawRect; }

private:
    QRectF _drawRect;
};

struct EyePainter {
    QString text;
    QColor discColor;
    QColor digitColor;
    double openness = 1.0; // 0.05 (closed) to 1 (open)
    double k = 1.0;
    QFont font;

    void paint(QPainter& painter, QSizeF square) const;
    bool shouldRepaint(const EyePainter& previous) const;
    bool operator==(const EyePainter&) const = default;
};

// One eye: a disc showing a number, which blinks to show a new number. Own widget, so a blink
// repaints this eye alone.
class SimpleEye final : public PlacedWidget {
public:
    SimpleEye(AnimationClock& clock, QWidget* parent);

    // The first text is shown at once; every later change blinks, unless instant.
    void setText(const QString& text);
    // Instant: numbers change without the blink (for reduced motion, or while nobody sees the
    // eye); a blink under way ends at once, showing the newest number.
    void setInstant(bool instant);
    void setColors(const QColor& disc, const QColor& digits);
    void setK(double k);

    QString displayedText() const { return _displayedText; }
    QString pendingText() const { return _pendingText; }
    bool isBlinking() const { return _blinkController.isAnimating(); }
    // The eased blink value b, 0 (open) to 1 (closed).
    double blinkAnimation() const;
    double openness() const { return 1.0 - 0.95 * blinkAnimation(); }
    EyePainter painter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AnimationDriver _blinkController;
    bool _hasText = false;
    bool _instant = false;
    QString _displayedText;
    QString _pendingText;
    QColor _disc = Qt::white;
    QColor _digits = Qt::black;
    double _k = 1.0;
    EyePainter _requested;
    // The open eye, drawn once for the frames of a blink.
    QPixmap _openPicture;
    EyePainter _openPainter;
    QRectF _openRect;
};

struct SmileMouthPainter {
    QColor color;
    double strokeWidth;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const SmileMouthPainter& previous) const;
};

struct XMouthPainter {
    QColor color;
    double strokeWidth;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const XMouthPainter& previous) const;
};

// The smile, or the X during a running focus session; the two cross-fade.
class QuiboMouth final : public PlacedWidget {
public:
    QuiboMouth(AnimationClock& clock, QWidget* parent);

    void setFocusMouth(bool focus);
    void setColor(const QColor& color);
    void setK(double k);
    // While nobody sees it the cross-fade takes no frames; it keeps its course by the clock.
    void setSeen(bool seen) { _fade.setMuted(!seen); }

    // "focus_x" or "smile": the mouth being shown or faded in.
    QString key() const;
    // Share of the X in the cross-fade: 0 shows the smile alone, 1 the X alone.
    double focusShare() const { return _fade.value(); }
    SmileMouthPainter smilePainter() const { return {_color, 2.5 * _k}; }
    XMouthPainter xPainter() const { return {_color, 3.0 * _k}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMouth(QPainter& painter, double share) const;

    AnimationDriver _fade;
    bool _focus = false;
    QColor _color = Qt::white;
    double _k = 1.0;
    // The still mouth drawn once: the nose's frames overlap this widget, and stroking the
    // curve again for each of them costs more than copying the pixels.
    QPixmap _still;
    double _stillShare = -1.0;
    QRectF _stillRect;
};

// The nose: the start/pause button. Tap, or hold to grow and shake until the long press fires.
class QuiboNose final : public PlacedWidget {
public:
    QuiboNose(AnimationClock& clock, QWidget* parent);

    void setRunning(bool running);
    void setColor(const QColor& color);
    // The nose's unscaled box in the parent, and k.
    void setBox(const QRectF& boxInParent, double k);
    // The idle driver's value, 0..1 (the face owns the driver).
    void setIdleValue(double t);
    // Press-and-hold time before a long press is recognised.
    void setLongPressDelayMs(int ms) { _longPressDelayMs = ms; }
    // Whether a long press shakes the growing nose (reduced motion: it only grows).
    void setShake(bool shake);
    // Nobody can press what nobody sees: a press under way is dropped.
    void dropPress();
    int longPressDelayMs() const { return _longPressDelayMs; }

    std::function<void()> onTap;
    std::function<void()> onLongPress;

    NosePose pose() const;
    QColor fillColor() const;
    bool isLongPressing() const { return _isLongPressing; }
    // The unscaled box that takes presses, in this widget's coordinates.
    QRectF hitBox() const { return drawRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _startLongPress();
    void _cancelLongPress();
    void abandonPress();
    void refresh();
    void placeForPose();
    QRectF poseBounds(const NosePose& pose) const;

    AnimationDriver _longPressController;
    AnimationDriver _pressDelay; // waits for the long press to be recognised
    bool _isLongPressing = false;
    bool _pressed = false;
    QPointF _pressPos;
    int _longPressDelayMs;
    bool _running = false;
    bool _shake = true;
    double _idle = 0.0;
    QColor _color = Qt::white;
    double _k = 1.0;
    QPainterPath _shape = noseShape(1.0); // the outline at this size, drawn every frame
    QRectF _box;
    bool _placedLarge = false;
    NosePose _shownPose{1.2, 0.0};
    QColor _shownColor;
};

} // namespace qb::face
