#include "sound_button.h"

#include "providers/audio_provider.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include <QPainter>

namespace qb {

QChar soundIconGlyph(int iconCodePoint) {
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
    default:
        return glyph(Icons::musicNote);
    }
}

SoundButton::SoundButton(const AppColors& colors, QWidget* parent)
    : QWidget(parent), _colors(colors) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SoundButton::setColors(const AppColors& colors) {
    const bool repaint = colors.surface != _colors.surface;
    _colors = colors;
    if (repaint)
        update();
}

void SoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPill(p, QRectF(rect()), QColor::fromRgba(_colors.surface));
}

} // namespace qb
