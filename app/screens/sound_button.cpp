#include "sound_button.h"

#include "screen_parts.h"

#include <QPainter>

namespace qb {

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
