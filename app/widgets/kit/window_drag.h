#pragma once

#include <QVariant>
#include <QWidget>

namespace qb {

// A press that no control takes, on the window's background, moves the window (MainWindow).
// A widget marked here keeps every press inside it from doing so, also where it takes no press
// itself: a drawn rim around a control, the gaps of a row of controls.
inline constexpr const char* kNoWindowDragProperty = "qbNoWindowDrag";

inline void keepFromMovingWindow(QWidget* widget) {
    widget->setProperty(kNoWindowDragProperty, true);
}

// Whether a press on `widget` (the deepest one under the pointer) may move the window whose
// content is `top`.
inline bool pressMovesWindow(const QWidget* widget, const QWidget* top) {
    for (; widget && widget != top; widget = widget->parentWidget())
        if (widget->property(kNoWindowDragProperty).toBool())
            return false;
    return true;
}

} // namespace qb
