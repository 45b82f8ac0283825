#include "widgets/kit/scroll_list.h"

#include <QScrollArea>
#include <QScrollBar>

namespace qb {

QScrollArea* makeScrollList(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: the layers scroll with the arrow and page keys, and the
    // first Tab goes to the first control inside.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 6px 2px 6px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70);"
        " border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    scroll->setWidget(content);
    // setWidget turns the content's background filling on; the parent paints instead.
    content->setAutoFillBackground(false);
    return scroll;
}

void ensureVisibleInScrollArea(QWidget* widget) {
    // Innermost first: a list inside a dialog's scrolling panel first brings the widget into
    // the list's view, then that place into the panel's.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget, 0, 16);
        }
    }
}

} // namespace qb
