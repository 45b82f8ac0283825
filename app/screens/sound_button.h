#pragma once

#include "theme/app_theme.h"

#include <QChar>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QSlider;
class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace qb {

class AppearanceController;
class AudioProvider;
class IconButton;
class IconView;

// The glyph that draws a sound icon (a stored code point, SoundIcon) in the shipped icon font,
// whose numbering differs. Unknown code points draw as the musical note.
QChar soundIconGlyph(int iconCodePoint);

// One choice of the row: the sound's id, or none for the off button; the add button is apart.
struct SoundChoice {
    std::optional<QString> id;
    QString name;     // what a screen reader says
    char32_t glyph;   // in the shipped icon font
    bool highlighted; // the chosen sound (or off when none is chosen)
};

// What the row offers, left to right, for a library and a chosen id: off, up to four built-ins
// in library order, the user's sound (the chosen one, else the first) with the note icon. The
// add button follows them.
QList<SoundChoice> soundChoices(const AudioProvider& audio, const QString& offName);

// The volume bar above the row: the loudspeaker and the slider. Reports the pointer.
class VolumeBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 40;

    explicit VolumeBar(QWidget* parent = nullptr);
    void setColors(const AppColors& colors);
    // Shows the level without calling anyone back.
    void setVolume(double volume);
    QSlider* slider() const { return _slider; }
    IconView* speaker() const { return _speaker; }

signals:
    void hovered(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void styleSlider();

    QColor _surface;
    QColor _accent;
    IconView* _speaker;
    QSlider* _slider;
};

// The sound menu at the bottom of the timer screen: one row of icon buttons (off, the built-in
// sounds, the user's sound, add) on the surface colour, and a volume bar that opens above the
// row for a while after each choice. Each button can be reached with Tab and has a name; the
// slider takes the arrow keys. The screen drops it at the start of a break and makes a new
// one afterwards, so the bar starts hidden again.
class SoundButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kButtonSide = 40;
    static constexpr int kSpacing = 4;
    static constexpr int kGap = 8; // between the bar and the row
    static constexpr int kShowMs = 2000;
    static constexpr int kLeaveMs = 500;
    static constexpr int kAnimationMs = 200;

    SoundButton(AppearanceController& appearance, AudioProvider& audio, QWidget* parent = nullptr);
    ~SoundButton() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // For tests and the gallery.
    bool volumeWanted() const { return _showVolume; }
    bool volumeBarShown() const;
    bool hideTimerActive() const { return _hideTimer.isActive(); }
    int hideTimerRemainingMs() const { return _hideTimer.remainingTime(); }
    bool isHighlighted(int index) const { return _choices.at(index).highlighted; }
    QList<IconButton*> buttons() const { return _buttons; }
    IconButton* addButton() const { return _addButton; }
    VolumeBar* volumeBar() const { return _bar; }
    // Finishes the bar's animation at once.
    void finishAnimation();

signals:
    // The part that takes clicks (the row, and the bar while it is open) changed.
    void inputAreaChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void applyColors();
    void layoutRow();
    void _handleSoundTap(const std::optional<QString>& id);
    void _showVolumeForDuration();
    void hideAfter(int ms);
    void onHover(bool inside);
    void updateBar();
    void placeBar();

    AppearanceController& _appearance;
    AudioProvider& _audio;
    AppColors _colors;
    QList<SoundChoice> _choices;
    QList<IconButton*> _buttons; // in row order, without the add button
    IconButton* _addButton;
    VolumeBar* _bar;
    QGraphicsOpacityEffect* _barOpacity;
    QVariantAnimation* _barAnimation; // 0: collapsed, 1: open
    qreal _barShown = 0;

    bool _showVolume = false;
    bool _isHovering = false;
    QTimer _hideTimer;
};

} // namespace qb
