#include "sound_button.h"

#include <QPainter>

namespace qb {

SoundButton::SoundButton(const AppColors& colors, std::optional<QString> selectedSoundId,
                         QWidget* parent)
    : QWidget(parent), _colors(colors), _selectedSoundId(std::move(selectedSoundId)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SoundButton::setColors(const AppColors& colors) {
    if (colors.surface == _colors.surface) {
        _colors = colors;
        return;
    }
    _colors = colors;
    update();
}

void SoundButton::setSelectedSoundId(const std::optional<QString>& id) {
    _selectedSoundId = id;
}

void SoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(_colors.surface));
    const QRectF r = QRectF(rect());
    p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
}

} // namespace qb
