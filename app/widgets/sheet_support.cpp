/*
 * Climbs parent chains to scroll a widget into view, and rewrites digits in a text.
 */
#include "widgets/sheet_support.h"

#include <QScrollArea>
#include <QWidget>

namespace qb {

void ensureVisibleInScrollArea(QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            // The walk ends at the first scroll area, even when that one's content doesn't hold
            // the widget.
            if (area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget, 0, 16);
            return;
        }
    }
}

QString westernDigits(QString text) {
    for (QChar& c : text) {
        // Arabic-Indic ٣ has digit value 3, giving '0' + 3.
        if (c.category() == QChar::Number_DecimalDigit && c.unicode() > 0x7F)
            c = QChar(u'0' + c.digitValue());
    }
    return text;
}

} // namespace qb
