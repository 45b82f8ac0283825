/*
 * Checks the arithmetic of the flow layout first and the layout in real widgets afterwards. A
 * table of cases feeds the pure placement function; the right-to-left result and the total height
 * are derived from the same expected rectangles, so a new case needs only its left-to-right
 * answer. The widget tests then confirm that hidden items, margins, direction and nested layouts
 * lead to the same kind of result.
 */
#include "widgets/kit/flow_layout.h"

#include "support/test_support.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using qb::flowPlacement;

// Every case is placed with a gap of 8 between items and 12 between lines, so the expected
// rectangles must be worked out with those numbers.
struct PlacementCase {
    const char* name;
    std::vector<QSize> sizes;
    int width;
    std::vector<QRect> expected; // left to right, area at (10, 20)
};

class FlowPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(FlowPlacementTest, PlacesLeftToRightAndMirrorsForRightToLeft) {
    const PlacementCase& c = GetParam();
    const QRect area(10, 20, c.width, 500);
    EXPECT_EQ(flowPlacement(c.sizes, area, 8, 12, Qt::LeftToRight), c.expected);

    std::vector<QRect> mirrored;
    // Reflects each rectangle within the area. For a width of 100 the area spans columns 10 to
    // 109, so an item at 10 to 39 moves to 10 + 109 - 39 = 80 and ends at 109.
    for (const QRect& r : c.expected)
        mirrored.emplace_back(area.left() + area.right() - r.right(), r.top(), r.width(),
                              r.height());
    EXPECT_EQ(flowPlacement(c.sizes, area, 8, 12, Qt::RightToLeft), mirrored);

    int bottom = 0;
    // QRect's bottom is the last row inside, hence the + 1. In the "wraps" case that is 51 + 1 -
    // 20 = 32, or 10 + 12 + 10; with no items the height stays 0.
    for (const QRect& r : c.expected)
        bottom = std::max(bottom, r.bottom() + 1 - area.top());
    EXPECT_EQ(qb::flowHeight(c.sizes, c.width, 8, 12), bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowPlacementTest,
    testing::Values(
        PlacementCase{"empty", {}, 100, {}},
        PlacementCase{"one line", {{30, 10}, {40, 10}}, 100, {{10, 20, 30, 10}, {48, 20, 40, 10}}},
        // 30 + 8 + 62 = 100 fits exactly; one pixel more wraps.
        PlacementCase{"exact fit", {{30, 10}, {62, 10}}, 100, {{10, 20, 30, 10}, {48, 20, 62, 10}}},
        PlacementCase{"wraps", {{30, 10}, {63, 10}}, 100, {{10, 20, 30, 10}, {10, 42, 63, 10}}},
        // The second line starts below the tallest item of the first.
        PlacementCase{"line height is the tallest item",
                      {{30, 10}, {30, 25}, {50, 10}},
                      80,
                      {{10, 20, 30, 10}, {48, 20, 30, 25}, {10, 57, 50, 10}}},
        PlacementCase{"too wide item is narrowed on its own line",
                      {{20, 10}, {150, 10}, {20, 10}},
                      100,
                      {{10, 20, 20, 10}, {10, 42, 100, 10}, {10, 64, 20, 10}}}),
    [](const testing::TestParamInfo<PlacementCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, so spaces are replaced.
        // Names must stay unique after that.
        QString n = QString::fromLatin1(param.param.name);
        n.replace(QLatin1Char(' '), QLatin1Char('_'));
        return n.toStdString();
    });

QWidget* fixedBox(QWidget* parent, int w, int h) {
    auto* box = new QWidget(parent);
    box->setFixedSize(w, h);
    return box;
}

TEST(FlowLayout, LaysOutWidgetsSkipsHiddenOnesAndAnswersHeightForWidth) {
    QWidget host;
    auto* layout = new qb::FlowLayout(&host, 8, 12);
    layout->setContentsMargins(5, 5, 5, 5);
    QWidget* a = fixedBox(&host, 40, 20);
    QWidget* hidden = fixedBox(&host, 40, 20);
    QWidget* b = fixedBox(&host, 40, 20);
    QWidget* c = fixedBox(&host, 40, 30);
    for (QWidget* w : {a, hidden, b, c})
        layout->addWidget(w);
    // The widget stays in the layout; if it still took up room, the widths and heights below would
    // be wrong.
    hidden->hide();

    // 5 + 40 + 8 + 40 + 8 + 40 + 5 = 146: three on a line; at 145 the third wraps.
    EXPECT_EQ(layout->heightForWidth(146), 5 + 30 + 5);
    EXPECT_EQ(layout->heightForWidth(145), 5 + 20 + 12 + 30 + 5);
    // The hint puts all visible items on one line, while the minimum needs only the widest item
    // plus margins: 40 + 5 + 5 = 50.
    EXPECT_EQ(layout->sizeHint(), QSize(146, 40));
    EXPECT_EQ(layout->minimumSize(), QSize(50, 40));

    host.resize(145, 200);
    host.show();
    qbtest::drainEvents();
    EXPECT_EQ(a->geometry(), QRect(5, 5, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(53, 5, 40, 20));
    // The second line starts at 5 + 20 + 12 = 37.
    EXPECT_EQ(c->geometry(), QRect(5, 37, 40, 30));

    host.setLayoutDirection(Qt::RightToLeft);
    qbtest::drainEvents();
    // Counted from the right edge: 145 - 5 - 40 = 100, then 100 - 8 - 40 = 52 for the next item.
    EXPECT_EQ(a->geometry(), QRect(100, 5, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(52, 5, 40, 20));
    EXPECT_EQ(c->geometry(), QRect(100, 37, 40, 30));
}

TEST(FlowLayout, ParentWidgetGetsHeightForWidthThroughNestedLayouts) {
    // A sheet's content is a column holding a flow of chips: its height must follow the width.
    QWidget content;
    auto* column = new QVBoxLayout(&content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chips = new QWidget(&content);
    auto* flow = new qb::FlowLayout(chips, 10, 10);
    for (int i = 0; i < 6; ++i)
        flow->addWidget(fixedBox(chips, 90, 30));
    column->addWidget(chips);
    // The column has to pass on the flow's dependence on width, or the outer widget would keep one
    // height at every width.
    EXPECT_TRUE(content.hasHeightForWidth());
    EXPECT_EQ(content.heightForWidth(600), 30);          // 6 * 90 + 5 * 10 = 590
    // Three chips need 3 * 90 + 2 * 10 = 290; a fourth would need 390.
    EXPECT_EQ(content.heightForWidth(300), 30 * 2 + 10); // 3 per line
    EXPECT_EQ(content.heightForWidth(100), 30 * 6 + 50);
}

} // namespace
