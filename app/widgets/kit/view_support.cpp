/*
 * Helps views with keyboard focus and one-line text. An event filter on a view turns arrow keys
 * that reach it into steps along Qt's focus chain, and a small text widget draws a single line
 * elided to its current width. Its measuring and drawing both go through oneLine(), so line breaks
 * cannot make them disagree.
 */
#include "widgets/kit/view_support.h"

#include "widgets/kit/controls.h"
#include "widgets/kit/modal_layer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

namespace qb {

namespace {

// Visibility is asked relative to the window, so a window not yet shown does not rule its controls
// out. Click-only focus lacks the Tab bit and fails the mask.
bool takesTabFocus(const QWidget* w) {
    return w->isVisibleTo(w->window()) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

class ArrowFocus final : public QObject {
public:
    explicit ArrowFocus(QWidget* view) : QObject(view), _view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the view itself is watched, so a key arrives here after the focused control has
        // passed it up; a control that uses the arrows itself keeps them.
        if (watched != _view || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !_view->isAncestorOf(focus))
            return false;
        const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
        int step = 0;
        switch (key->key()) {
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Down:
            step = 1;
            break;
        case Qt::Key_Left:
            step = rtl ? 1 : -1;
            break;
        case Qt::Key_Right:
            step = rtl ? -1 : 1;
            break;
        default:
            return false;
        }
        if (qobject_cast<QLineEdit*>(focus) &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))
            return false;
        move(focus, step > 0);
        return true;
    }

private:
    void move(QWidget* from, bool forward) {
        QWidget* w = from;
        for (int guard = 0; guard < 10000; ++guard) {
            // The chain is a ring through the whole window, so widgets outside the view are
            // stepped over. Coming back to the start means no other control qualifies, and the
            // focus stays put; the guard bounds the walk should the ring never lead back.
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w == from)
                return;
            if (_view->isAncestorOf(w) && takesTabFocus(w)) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
    }

    QWidget* _view;
};

} // namespace

QString oneLine(const QString& text) {
    QString result = text;
    // Characters are replaced one for one, so the length is kept: a carriage return plus line feed
    // becomes two blanks.
    for (QChar& c : result) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == u'\v' || c == u'\f')
            c = u' ';
    }
    return result;
}

void moveFocusWithArrows(QWidget* view) {
    view->installEventFilter(new ArrowFocus(view));
}

ElidedText::ElidedText(const QString& text, int pixelSize, const QColor& color,
                       QFont::Weight weight, QWidget* parent)
    : QWidget(parent), _text(text), _font(kitFont(pixelSize, weight)), _color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Screen readers get the full text even when the drawn line is elided.
    setAccessibleName(_text);
}

void ElidedText::setText(const QString& text) {
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(_text);
    updateGeometry();
    update();
}

QString ElidedText::shownText() const {
    return QFontMetrics(_font).elidedText(oneLine(_text), Qt::ElideRight, width());
}

void ElidedText::setColor(const QColor& color) {
    _color = color;
    update();
}

QSize ElidedText::sizeHint() const {
    return {textAdvance(_font, oneLine(_text)), QFontMetrics(_font).height()};
}

QSize ElidedText::minimumSizeHint() const {
    // Width 0 lets a layout squeeze the line below its full width, which is when the ellipsis
    // appears.
    return {0, QFontMetrics(_font).height()};
}

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(_font);
    p.setPen(_color);
    const Qt::Alignment align =
        Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.drawText(rect(), align, shownText());
}

QWidget* layerHost(const QWidget* view) {
    ModalLayer* layer = ModalLayer::enclosing(view);
    return layer ? layer->host() : nullptr;
}

} // namespace qb
