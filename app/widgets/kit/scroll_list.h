#pragma once

class QScrollArea;
class QWidget;

namespace qb {

// A vertical scrolling list without a frame on its parent's own colour, with a thin light
// scroll bar. The content is taken over and painted by its parent.
QScrollArea* makeScrollList(QWidget* content, QWidget* parent = nullptr);

} // namespace qb
