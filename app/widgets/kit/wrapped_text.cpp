/*
 * Draws centred, word-wrapped text and tells the layout how tall it gets at a given width.
 * Measuring and painting use the same flags and the same font from kitFont(), so the reported
 * height fits the lines drawn; change them together.
 */
#include "widgets/kit/wrapped_text.h"

#include "widgets/kit/controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace qb {

WrappedText::WrappedText(int pixelSize, QWidget* parent) : QWidget(parent), _pixelSize(pixelSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text) {
    if (text == _text)
        return;
    _text = text;
    updateGeometry();
    update();
}

void WrappedText::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

int WrappedText::heightForWidth(int width) const {
    const QFontMetrics fm(kitFont(_pixelSize));
    // A width below 1 is measured as 1, and the tall rectangle leaves the wrapped lines room to
    // run downwards.
    return fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), kFlags, _text).height();
}

QSize WrappedText::sizeHint() const {
    const QFont font = kitFont(_pixelSize);
    return {textAdvance(font, _text), QFontMetrics(font).height()};
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(kitFont(_pixelSize));
    p.setPen(_color);
    p.drawText(rect(), kFlags, _text);
}

void WrappedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        // The font is built anew on each use, so a font change only needs a new layout and a
        // repaint.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qb
