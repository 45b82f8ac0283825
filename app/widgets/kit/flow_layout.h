#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <vector>

namespace qb {

// Where items of the given sizes go when laid out left to right (right to left in RTL) and
// wrapped into lines inside the area; a line is as high as its tallest item, items sit at its
// top. An item wider than the area gets a line of its own and is narrowed to the area's width.
std::vector<QRect> flowPlacement(const std::vector<QSize>& sizes, const QRect& area,
                                 int horizontalSpacing, int verticalSpacing,
                                 Qt::LayoutDirection direction);

// Height the placement above takes for the given width (0 for no items).
int flowHeight(const std::vector<QSize>& sizes, int width, int horizontalSpacing,
               int verticalSpacing);

// A layout that places its items like words in a paragraph. Hidden widgets take no space.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8,
                        int verticalSpacing = 8);
    ~FlowLayout() override;

    int horizontalSpacing() const { return _hSpacing; }
    int verticalSpacing() const { return _vSpacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // All items on one line.
    QSize sizeHint() const override;
    // The widest item.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> visibleSizes() const;
    Qt::LayoutDirection direction() const;

    QList<QLayoutItem*> _items;
    int _hSpacing;
    int _vSpacing;
};

} // namespace qb
