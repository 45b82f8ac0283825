/*
 * Places items from left to right and starts a new line when the next one doesn't fit. One
 * placement function serves both the height query and the real layout, so the two agree as long as
 * they get the same sizes, width and spacing. Items that report themselves empty, such as hidden
 * widgets, take no room.
 */
#include "flow_layout.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace qb {

std::vector<QRect> flowPlacement(const std::vector<QSize>& sizes, const QRect& area,
                                 int horizontalSpacing, int verticalSpacing,
                                 Qt::LayoutDirection direction) {
    std::vector<QRect> out;
    out.reserve(sizes.size());
    const int width = std::max(0, area.width());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (const QSize& size : sizes) {
        const int w = std::min(size.width(), width);
        const int h = size.height();
        // The first item of a line stays there however wide it is, already cut to the area's
        // width. With width 100, spacing 10 and three items 40 wide, the second ends at 90 and the
        // third would end at 140, so it wraps.
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineHeight + verticalSpacing;
            lineHeight = 0;
        }
        out.emplace_back(area.left() + x, area.top() + y, w, h);
        x += w + horizontalSpacing;
        lineHeight = std::max(lineHeight, h);
    }
    // Mirrors within the area after placement, so line breaks are the same in both directions: in
    // an area 100 wide, an item 40 wide at x 0 moves to 60.
    if (direction == Qt::RightToLeft)
        for (QRect& r : out)
            r = QStyle::visualRect(Qt::RightToLeft, area, r);
    return out;
}

int flowHeight(const std::vector<QSize>& sizes, int width, int horizontalSpacing,
               int verticalSpacing) {
    int bottom = 0;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. No items give 0.
    for (const QRect& r : flowPlacement(sizes, QRect(0, 0, width, 0), horizontalSpacing,
                                        verticalSpacing, Qt::LeftToRight))
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), _hSpacing(horizontalSpacing), _vSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, not the widgets they wrap; takeAt hands each item over for deletion.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < _items.size() ? _items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size())
        return nullptr;
    QLayoutItem* item = _items.takeAt(index);
    invalidate();
    return item;
}

std::vector<QSize> FlowLayout::visibleSizes() const {
    std::vector<QSize> sizes;
    for (QLayoutItem* item : _items)
        if (!item->isEmpty())
            sizes.push_back(item->sizeHint());
    return sizes;
}

Qt::LayoutDirection FlowLayout::direction() const {
    if (const QWidget* w = parentWidget())
        return w->layoutDirection();
    return QGuiApplication::layoutDirection();
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return flowHeight(visibleSizes(), width - m.left() - m.right(), _hSpacing, _vSpacing) +
           m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    int w = 0;
    int h = 0;
    const std::vector<QSize> sizes = visibleSizes();
    for (const QSize& s : sizes) {
        w += s.width();
        h = std::max(h, s.height());
    }
    // The hint puts everything on one line, with spacing only between items. The check keeps an
    // empty layout from subtracting a gap.
    if (sizes.size() > 1)
        w += _hSpacing * int(sizes.size() - 1);
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

// The largest single minimum, not a sum, since items can wrap down to one per line.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : _items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const std::vector<QRect> placed =
        flowPlacement(visibleSizes(), area, _hSpacing, _vSpacing, direction());
    // Must skip the same items as visibleSizes(), or the index would drift and give items the
    // wrong rectangles.
    size_t i = 0;
    for (QLayoutItem* item : _items)
        if (!item->isEmpty())
            item->setGeometry(placed[i++]);
}

} // namespace qb
