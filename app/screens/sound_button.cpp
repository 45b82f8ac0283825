/*
 * Shows a pill of sound buttons with a volume bar that opens above it, and turns taps into calls
 * on the audio provider. A tap selects a sound and opens the bar; the provider's change signal
 * leads to rebuild, which works out the choices again and recreates buttons only if they differ.
 * The bar's visibility rests on three pieces of shared state: _showVolume is the wish, _hideTimer
 * ends it, and _barShown is the animated fraction from 0 to 1 that placeBar turns into geometry,
 * opacity and mask. Hovering the bar holds off the hiding.
 */
#include "sound_button.h"

#include "l10n/app_localizations.h"
#include "providers/appearance_controller.h"
#include "providers/audio_provider.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/follow_appearance.h"
#include "widgets/kit/icon_font.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QVariantAnimation>

#include <algorithm>

namespace qb {

namespace {

constexpr int kBuiltInsShown = 4;
// The slider works in whole steps, so a volume from 0.0 to 1.0 is scaled by this: position 250
// stands for 0.25.
constexpr int kSliderSteps = 1000;
// White with alpha 0x80 of 0xFF, about half transparent.
constexpr QRgb kDimIcon = 0x80FFFFFF;

// The row's pill, bottom centre, for a number of choices (the add button comes on top).
QRect rowRectIn(const QSize& size, int choices) {
    // With six choices n is 7, giving 7 button sides, 6 gaps between them and a gap at each end, 8
    // spacings in all. Layout, painting and the mask all use this rectangle, so they agree on
    // where the pill is.
    const int n = choices + 1;
    const int width =
        n * SoundButton::kButtonSide + (n - 1) * SoundButton::kSpacing + 2 * SoundButton::kSpacing;
    return {(size.width() - width) / 2, size.height() - SoundButton::kRowHeight, width,
            SoundButton::kRowHeight};
}

} // namespace

QChar soundIconGlyph(int iconCodePoint) {
    // The cast keeps only 16 bits, so the icon font's code points used here must fit into one
    // UTF-16 unit.
    const auto glyph = [](char32_t c) { return QChar(char16_t(c)); };
    switch (iconCodePoint) {
    case SoundIcon::kThunderstorm:
        return glyph(Icons::thunderstorm);
    case SoundIcon::kWaterDrop:
        return glyph(Icons::waterDrop);
    case SoundIcon::kFire:
        return glyph(Icons::localFireDepartment);
    case SoundIcon::kPark:
        return glyph(Icons::park);
    case SoundIcon::kAir:
        return glyph(Icons::air);
    case SoundIcon::kFlash:
        return glyph(Icons::flashOn);
    case SoundIcon::kCoffee:
        return glyph(Icons::localCafe);
    case SoundIcon::kNight:
        return glyph(Icons::nightlight);
    // An icon code not listed above falls back to a music note.
    default:
        return glyph(Icons::musicNote);
    }
}

QList<SoundChoice> soundChoices(const AudioProvider& audio, const QString& offName) {
    // What will play: a chosen sound whose file is gone shows the one that plays instead.
    const std::optional<QString> chosen = audio.soundToPlay();
    QList<SoundChoice> out;
    // The off entry has no id and comes first; it is highlighted exactly when nothing will play.
    out.append({std::nullopt, offName, Icons::volumeOff, !chosen});
    int builtIns = 0;
    // At most one sound of the user's is offered: the chosen one if there is one, else the first.
    // With A, B and C and B chosen, A is taken first, B replaces it and C is passed over. The
    // pointer is used after the loop, so it relies on the provider's list staying in place.
    const SoundItem* user = nullptr;
    for (const SoundItem& s : audio.sounds()) {
        if (s.isBuiltIn) {
            // The counter also runs on past the limit, so with four shown the fifth built-in and
            // later ones are skipped.
            if (builtIns++ < kBuiltInsShown)
                out.append(
                    {s.id, s.name, soundIconGlyph(s.iconCodePoint).unicode(), chosen == s.id});
        } else if (!user || chosen == s.id) {
            if (!user || user->id != chosen)
                user = &s;
        }
    }
    if (user)
        out.append({user->id, user->name, Icons::musicNote, chosen == user->id});
    return out;
}

// --- Volume bar ------------------------------------------------------------------------------

VolumeBar::VolumeBar(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(8);
    _speaker = new IconView(Icons::volumeUp, 20, Qt::white, this);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setRange(0, kSliderSteps);
    // Steps of 50 and 100 out of 1000: 5% for an arrow key, 10% for a page step.
    _slider->setSingleStep(kSliderSteps / 20);
    _slider->setPageStep(kSliderSteps / 10);
    _slider->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(_speaker);
    row->addWidget(_slider, 1);
}

void VolumeBar::setColors(const AppColors& colors) {
    _surface = rgba(colors.surface);
    _speaker->setColor(rgba(colors.text));
    _accent = rgba(colors.accent);
    styleSlider();
    update();
}

void VolumeBar::styleSlider() {
    // The style sheet's sub-page is the groove left of the handle even when the slider runs
    // from the right, so there the filled part is the add-page.
    const QString accent = _accent.name(QColor::HexArgb);
    // White at 51 of 255, a fifth opaque, for the unfilled part.
    const QString empty = QStringLiteral("rgba(255, 255, 255, 51)");
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The handle is 14px on a 4px groove, so the margin of -5px above and below lets it stick out:
    // 4 + 5 + 5 = 14. The last two arguments swap the filled and the empty side for right-to-left
    // layouts.
    _slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px;"
                       " background: %2; }"
                       "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px;"
                       " background: %3; }"
                       "QSlider::add-page:horizontal { height: 4px; border-radius: 2px;"
                       " background: %4; }"
                       "QSlider::handle:horizontal { width: 14px; height: 14px; margin: -5px 0;"
                       " border-radius: 7px; background: %1; }")
            .arg(accent, empty, rtl ? empty : accent, rtl ? accent : empty));
}

void VolumeBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The style sheet has the direction baked in and must be built again when it flips. Before the
    // first setColors there is no accent to build it from, and setColors will do it then.
    if (event->type() == QEvent::LayoutDirectionChange && _accent.isValid())
        styleSlider();
}

void VolumeBar::setVolume(double volume) {
    // Blocked because valueChanged writes to the provider and restarts the hide timer; showing a
    // volume that came from the provider must do neither.
    const QSignalBlocker block(_slider);
    _slider->setValue(int(std::lround(std::clamp(volume, 0.0, 1.0) * kSliderSteps)));
    // Crossed out only at exactly nothing.
    _speaker->setGlyph(volume == 0.0 ? Icons::volumeOff : Icons::volumeUp);
}

void VolumeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPill(p, QRectF(rect()), _surface);
}

// Qt sends no leave event when the pointer moves from the bar onto its own slider or speaker, so
// hovered covers the bar as a whole.
void VolumeBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit hovered(true);
}

void VolumeBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit hovered(false);
}

// --- The row ---------------------------------------------------------------------------------

SoundButton::SoundButton(AppearanceController& appearance, AudioProvider& audio, QWidget* parent)
    : QWidget(parent), _appearance(appearance), _audio(audio), _colors(appearance.colors()) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    _addButton = new IconButton(Icons::addCircleOutline, rgba(kDimIcon), 24, this);
    connect(_addButton, &IconButton::clicked, this, [this] { _audio.addSound(); });

    _bar = new VolumeBar(this);
    _barOpacity = new QGraphicsOpacityEffect(_bar);
    _barOpacity->setOpacity(0);
    _bar->setGraphicsEffect(_barOpacity);
    _bar->hide();
    connect(_bar, &VolumeBar::hovered, this, &SoundButton::onHover);
    QSlider* slider = _bar->slider();
    // A drag may last longer than the timer; stopping it at the press keeps the bar open until the
    // release starts it afresh.
    connect(slider, &QSlider::sliderPressed, this, [this] { _hideTimer.stop(); });
    connect(slider, &QSlider::sliderReleased, this, &SoundButton::_showVolumeForDuration);
    connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        _audio.setVolume(double(value) / kSliderSteps);
        // Keys and clicks on the track end at once; a drag ends on release.
        if (!slider->isSliderDown())
            _showVolumeForDuration();
    });

    _barAnimation = new QVariantAnimation(this);
    _barAnimation->setDuration(kAnimationMs);
    _barAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation drives nothing but _barShown; placeBar derives the rest from it on each step.
    connect(_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _barShown = v.toReal();
        placeBar();
    });

    _hideTimer.setSingleShot(true);
    _hideTimer.setTimerType(Qt::PreciseTimer);
    connect(&_hideTimer, &QTimer::timeout, this, [this] {
        // The bar stays while the pointer is on it. The timer is not restarted here; leaving the
        // bar does that through onHover.
        if (_isHovering)
            return;
        _showVolume = false;
        updateBar();
    });

    // rebuild touches the add button, the bar and the animation, so these connections come after
    // all three have been created.
    connect(&_audio, &AudioProvider::changed, this, &SoundButton::rebuild);
    followLanguage(this, _appearance, [this](const S& s) {
        _addButton->setAccessibleName(s.addSound());
        _addButton->setToolTip(s.addSound());
        _bar->slider()->setAccessibleName(s.volume());
        rebuild();
    });
    followColors(this, _appearance, [this](const AppColors& c) {
        _colors = c;
        applyColors();
    });
}

SoundButton::~SoundButton() {
    _hideTimer.stop();
}

QSize SoundButton::sizeHint() const {
    // Room for the most the row can offer (off, four built-ins, the user's sound, add), so the
    // screen need not place it again when the library changes; the pill fits what is shown.
    const int n = 2 + kBuiltInsShown + 1;
    const int row = n * kButtonSide + (n - 1) * kSpacing + 2 * kSpacing;
    return {std::max(row, VolumeBar::kWidth), VolumeBar::kHeight + kGap + kRowHeight};
}

bool SoundButton::volumeBarShown() const {
    return _bar->isVisible() && _barShown > 0;
}

void SoundButton::finishAnimation() {
    // Jumping to the end time sends out the final value, so the bar lands in its end state through
    // the usual handler.
    if (_barAnimation->state() == QAbstractAnimation::Running)
        _barAnimation->setCurrentTime(_barAnimation->duration());
}

void SoundButton::rebuild() {
    const QList<SoundChoice> choices = soundChoices(_audio, _appearance.strings().soundOff());
    // The highlight is left out on purpose of the comparison: when only the selection changes, the
    // existing buttons stay and are merely recoloured, which also keeps keyboard focus on them.
    const auto same = [](const SoundChoice& a, const SoundChoice& b) {
        return a.id == b.id && a.name == b.name && a.glyph == b.glyph;
    };
    const bool sameButtons = choices.size() == _choices.size() &&
                             std::equal(choices.begin(), choices.end(), _choices.begin(), same);
    // Stored even when the buttons are kept, since applyColors reads the new highlights from here.
    _choices = choices;
    if (!sameButtons) {
        // The tapped button may be the sender of the call that led here: let it go later.
        for (IconButton* b : std::as_const(_buttons)) {
            b->hide();
            b->deleteLater();
        }
        _buttons.clear();
        for (const SoundChoice& c : std::as_const(_choices)) {
            auto* b = new IconButton(c.glyph, rgba(kDimIcon), 24, this);
            b->setAccessibleName(c.name);
            b->setToolTip(c.name);
            connect(b, &IconButton::clicked, this, [this, id = c.id] { _handleSoundTap(id); });
            b->show();
            _buttons.append(b);
        }
        // The add button comes last in the Tab order too.
        if (!_buttons.isEmpty())
            setTabOrder(_buttons.last(), _addButton);
        updateGeometry();
        // The size hint never varies with the choices, so no resize event can be counted on to
        // place the new buttons.
        layoutRow();
    }
    applyColors();
    updateBar();
}

void SoundButton::applyColors() {
    const QColor accent = rgba(_colors.accent);
    QColor veil = accent;
    veil.setAlphaF(0.3);
    // Button i belongs to choice i; rebuild fills both lists in the same order, without the add
    // button.
    for (qsizetype i = 0; i < _buttons.size(); ++i) {
        const bool on = _choices.at(i).highlighted;
        _buttons[i]->setColor(on ? accent : rgba(kDimIcon));
        _buttons[i]->setBackgroundColor(on ? veil : QColor());
    }
    _addButton->setColor(rgba(kDimIcon));
    _bar->setColors(_colors);
    update();
}

void SoundButton::layoutRow() {
    const QRect row = rowRectIn(size(), int(_buttons.size()));
    const int top = row.top() + (kRowHeight - kButtonSide) / 2;
    int x = row.left() + kSpacing;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The order is reversed as a whole for right-to-left layouts, which puts the add button at the
    // left end. The list is a copy, so _buttons keeps its pairing with _choices.
    QList<QWidget*> order(_buttons.begin(), _buttons.end());
    order.append(_addButton);
    if (rtl)
        std::reverse(order.begin(), order.end());
    for (QWidget* w : order) {
        w->setGeometry(x, top, kButtonSide, kButtonSide);
        x += kButtonSide + kSpacing;
    }
    placeBar();
}

void SoundButton::placeBar() {
    const QRect row = rowRectIn(size(), int(_buttons.size()));
    const int height = int(std::lround(VolumeBar::kHeight * _barShown));
    // It grows upward from just above the row, and fades with its size.
    const QRect bar((width() - VolumeBar::kWidth) / 2, row.top() - kGap - height, VolumeBar::kWidth,
                    height);
    // The bar widget keeps its full size and place throughout: the rectangle's bottom stays just
    // above the gap, so the top works out as row.top() - kGap - kHeight at any fraction. What
    // grows is the mask below, uncovering it from the bottom up.
    _bar->setGeometry(bar.left(), bar.bottom() - VolumeBar::kHeight + 1, VolumeBar::kWidth,
                      VolumeBar::kHeight);
    _barOpacity->setOpacity(_barShown);
    // Only while it fades: at rest an effect inside the screen's own cross-fade hides the bar.
    _barOpacity->setEnabled(_barShown > 0 && _barShown < 1);
    _bar->setVisible(_barShown > 0);
    // Clicks outside the row and the open bar reach what lies behind.
    QRegion mask(row);
    if (height > 0)
        mask += bar;
    setMask(mask);
    emit inputAreaChanged();
}

void SoundButton::updateBar() {
    _bar->setVolume(_audio.volume());
    // Being asked to show is not enough: with sound switched off the bar stays closed.
    const qreal target = _showVolume && _audio.selectedSoundId() ? 1.0 : 0.0;
    // Compares with where a running animation will end, not where it is now. Repeated calls, as
    // from rebuild, thus do not restart it, while a change of direction starts from the present
    // fraction without a jump.
    const qreal heading = _barAnimation->state() == QAbstractAnimation::Running
                              ? _barAnimation->endValue().toReal()
                              : _barShown;
    if (heading == target)
        return;
    _barAnimation->stop();
    _barAnimation->setStartValue(_barShown);
    _barAnimation->setEndValue(target);
    _barAnimation->start();
}

void SoundButton::_handleSoundTap(const std::optional<QString>& id) {
    _hideTimer.stop();
    if (id) {
        // Compared with the stored selection, which can differ from the highlighted sound when the
        // chosen file is gone; tapping the highlighted one then selects it. Tapping the sound
        // already selected just opens the bar again.
        if (id != _audio.selectedSoundId())
            _audio.selectSound(id);
        _showVolumeForDuration();
    } else {
        _audio.selectSound(std::nullopt);
        // Switching off closes the bar at once, without waiting for the timer stopped above.
        _showVolume = false;
        updateBar();
    }
}

void SoundButton::_showVolumeForDuration() {
    _showVolume = true;
    hideAfter(kShowMs);
    updateBar();
}

void SoundButton::hideAfter(int ms) {
    // One timer serves both delays, so the latest call decides: leaving the bar replaces whatever
    // was left of the longer showing time set by a tap.
    _hideTimer.stop();
    _hideTimer.start(ms);
}

void SoundButton::onHover(bool inside) {
    _isHovering = inside;
    if (!inside)
        hideAfter(kLeaveMs);
}

void SoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the current number of buttons, so the pill narrows or widens with them inside the fixed
    // widget size.
    paintPill(p, QRectF(rowRectIn(size(), int(_buttons.size()))), rgba(_colors.surface));
}

void SoundButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRow();
}

} // namespace qb
