#pragma once

#include "platform/display_enumerator.h"
#include "providers/appearance_controller.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace qb {

class ListTile;

// The content of the monitor chooser sheet: the title and one row per display, in the
// enumerator's order. The first display is the primary one. Follows the appearance while open.
class MonitorPicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;
    static constexpr int kTitlePx = 18;
    static constexpr int kIconPx = 24;

    MonitorPicker(const QList<Display>& displays, AppearanceController& appearance,
                  QWidget* parent = nullptr);

    const QList<ListTile*>& rows() const { return _rows; }
    QString title() const;

signals:
    void displayChosen(const qb::Display& display);

private:
    QLabel* _title;
    QList<ListTile*> _rows;
};

} // namespace qb
