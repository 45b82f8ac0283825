#pragma once

class QScrollArea;
class QWidget;

namespace qb {

// A vertical scrolling list without a frame on its parent's own colour, with a thin light
// scroll bar. The content is taken over and painted by its parent. The list itself takes no
// focus; the controls inside do.
QScrollArea* makeScrollList(QWidget* content, QWidget* parent = nullptr);

// Scrolls every scroll area around the widget, the innermost first, so that the widget is in
// view (with a little room), as focus moves through a sheet with the keyboard.
void ensureVisibleInScrollArea(QWidget* widget);

} // namespace qb
