#include "monitor_picker.h"

#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

MonitorPicker::MonitorPicker(const QList<Display>& displays, const S& strings,
                             const AppColors& colors, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(8);
    _title =
        makeText(strings.selectDisplay(), kTitlePx, QColor::fromRgba(colors.text), QFont::Bold);
    column->addWidget(_title);

    const QColor accent = QColor::fromRgba(colors.accent);
    const QString primaryId = displays.isEmpty() ? QString() : displays.first().id;
    for (qsizetype i = 0; i < displays.size(); ++i) {
        const Display display = displays[i];
        const bool primary = display.id == primaryId;
        auto* row = new ListTile(primary ? strings.primaryDisplay() : strings.displayN(int(i) + 1),
                                 colors, this);
        row->setLeadingIcon(primary ? Icons::monitor : Icons::desktopWindows, accent, kIconPx);
        row->setSubtitle(
            strings.displayResolution(int(display.size.width()), int(display.size.height())));
        row->setCornerRadius(12);
        connect(row, &ListTile::clicked, this, [this, display] { emit displayChosen(display); });
        column->addWidget(row);
        _rows.append(row);
    }
}

QString MonitorPicker::title() const {
    return _title->text();
}

} // namespace qb
