/*
 * Builds a column with a title and one clickable row per display, then keeps colours and texts
 * current through two callbacks. The rows start with empty titles: the language callback fills
 * them, and the colour callback sets their icons. Both pair a row with its display by list index,
 * so the row list and the captured display list must keep the same order and length.
 */
#include "monitor_picker.h"

#include "widgets/kit/controls.h"
#include "widgets/kit/follow_appearance.h"
#include "widgets/kit/icon_font.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

MonitorPicker::MonitorPicker(const QList<Display>& displays, AppearanceController& appearance,
                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(8);
    _title = makeText(QString(), kTitlePx, Qt::white, QFont::Bold);
    column->addWidget(_title);

    // An empty display list leaves this empty and adds no rows.
    const QString primaryId = displays.isEmpty() ? QString() : displays.first().id;
    for (const Display& display : displays) {
        auto* row = new ListTile(QString(), appearance.colors(), this);
        row->setCornerRadius(12);
        // Captured by value, so a click does not depend on the caller's list.
        connect(row, &ListTile::clicked, this, [this, display] { emit displayChosen(display); });
        column->addWidget(row);
        _rows.append(row);
    }

    followColors(this, appearance, [this, displays, primaryId](const AppColors& colors) {
        setTextColor(_title, QColor::fromRgba(colors.text));
        const QColor accent = QColor::fromRgba(colors.accent);
        for (qsizetype i = 0; i < _rows.size(); ++i) {
            const bool primary = displays[i].id == primaryId;
            _rows[i]->setColors(colors);
            _rows[i]->setLeadingIcon(primary ? Icons::monitor : Icons::desktopWindows, accent,
                                     kIconPx);
        }
    });
    followLanguage(this, appearance, [this, displays, primaryId](const S& strings) {
        _title->setText(strings.selectDisplay());
        for (qsizetype i = 0; i < _rows.size(); ++i) {
            const Display& display = displays[i];
            // The number is the position in the whole list: the row after the primary one is
            // display 2.
            _rows[i]->setTitle(display.id == primaryId ? strings.primaryDisplay()
                                                       : strings.displayN(int(i) + 1));
            _rows[i]->setSubtitle(
                strings.displayResolution(int(display.size.width()), int(display.size.height())));
        }
    });
}

QString MonitorPicker::title() const {
    return _title->text();
}

} // namespace qb
