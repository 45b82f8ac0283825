/*
 * Drives the counter through its setters and checks both of its displays: a row of dots for goals
 * up to ten, a number with a bar above that. The first test compares values the widget reports,
 * such as dot counts and size hint. The other two render it into an image and sample pixels at
 * places taken from dotRect and barRect, so those must agree with what is painted.
 */
#include "widgets/pomodoro_counter.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using qb::PomodoroCounter;

constexpr QRgb kActive = 0xFF6366F1;
// The active colour at alpha 0x4D, about 30 %.
constexpr QRgb kGlow = 0x4D6366F1;
constexpr QRgb kSurface = 0xFF14141F;

struct Case {
    int goal;
    int completed;
    int dots; // -1: number and bar instead
    int filled;
    const char* count;
    const char* goalText;
    double bar;
};

TEST(PomodoroCounter, ShowsDotsUpToTenThenNumberAndBar) {
    // Completed may pass the goal: 6 of 4 fills four dots, and 15 of 12 keeps its number but stops
    // the bar at 1.0. A goal of 0 stays with the dots and shows none.
    const Case cases[] = {
        {8, 3, 8, 3, "", "", 0.0},         {4, 6, 4, 4, "", "", 0.0},
        {10, 10, 10, 10, "", "", 0.0},     {11, 4, -1, 0, "4", "/11", 4.0 / 11.0},
        {12, 15, -1, 0, "15", "/12", 1.0}, {0, 0, 0, 0, "", "", 0.0},
    };
    for (const Case& c : cases) {
        PomodoroCounter counter;
        counter.setGoal(c.goal);
        counter.setCompleted(c.completed);
        SCOPED_TRACE(testing::Message() << c.completed << "/" << c.goal);
        if (c.dots >= 0) {
            EXPECT_TRUE(counter.showsDots());
            EXPECT_EQ(counter.dotCount(), c.dots);
            EXPECT_EQ(counter.filledDotCount(), c.filled);
            // Each dot takes 10 plus 3 on either side, inside the pill's padding.
            EXPECT_EQ(counter.sizeHint().width(), 16 * c.dots + 32);
        } else {
            EXPECT_FALSE(counter.showsDots());
            EXPECT_EQ(counter.countText(), c.count);
            EXPECT_EQ(counter.goalText(), c.goalText);
            EXPECT_DOUBLE_EQ(counter.barFill(), c.bar);
            EXPECT_EQ(counter.barRect().size(), QSizeF(50, 6));
        }
    }
    PomodoroCounter empty;
    // With no dots, 16 × 0 + 32 leaves the width of the padding alone.
    empty.setGoal(0);
    EXPECT_EQ(empty.sizeHint(), QSize(32, 16));
}

TEST(PomodoroCounter, PaintsFilledGlowingAndOpenDots) {
    PomodoroCounter counter;
    counter.setActiveColor(QColor::fromRgba(kActive));
    counter.setGlowColor(QColor::fromRgba(kGlow));
    counter.setBackgroundColor(QColor::fromRgba(kSurface));
    counter.setGoal(8);
    counter.setCompleted(3);
    // No layout sizes this unshown widget, so it takes its own hint before any rectangle is read.
    counter.resize(counter.sizeHint());
    EXPECT_EQ(counter.dotRect(1).left() - counter.dotRect(0).right(), 6.0);

    QImage img(counter.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    counter.render(&img);
    const auto at = [&](QPointF p) { return img.pixel(int(p.x()), int(p.y())); };
    const QRectF filled = counter.dotRect(2);
    const QRectF open = counter.dotRect(3);
    // Dot 7 lies 5 × 16 = 80 pixels from the last filled one, too far for its glow to reach.
    const QRectF lastOpen = counter.dotRect(7);
    EXPECT_EQ(at(filled.center()), kActive);
    EXPECT_EQ(at(open.center()), kSurface);
    // The open dot's border: half-transparent white over the pill.
    const QRgb border = at(QPointF(open.left() + 0.75, open.center().y()));
    // Half white over a red of 20 gives about 137, which leaves room for antialiasing.
    EXPECT_GT(qRed(border), 100);
    EXPECT_GT(qGreen(border), 100);
    // Just outside a filled dot the glow tints the pill; outside the last open dot it does not.
    const QRgb glow = at(QPointF(filled.center().x(), filled.bottom() + 2.5));
    EXPECT_NE(glow, kSurface);
    EXPECT_GT(qBlue(glow), qBlue(kSurface));
    EXPECT_EQ(at(QPointF(lastOpen.center().x(), lastOpen.bottom() + 2.5)), kSurface);
}

TEST(PomodoroCounter, BarFillsInActiveColour) {
    PomodoroCounter counter;
    counter.setActiveColor(QColor::fromRgba(kActive));
    counter.setBackgroundColor(QColor::fromRgba(kSurface));
    counter.setGoal(12);
    counter.setCompleted(6);
    counter.resize(counter.sizeHint());
    QImage img(counter.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    counter.render(&img);
    const QRectF bar = counter.barRect();
    const int y = int(bar.center().y());
    // 6 of 12 fills 25 of the bar's 50 pixels: 12 from the left is inside the fill, 8 from the
    // right is in the track.
    EXPECT_EQ(img.pixel(int(bar.left() + 12), y), kActive);
    const QRgb track = img.pixel(int(bar.right() - 8), y);
    EXPECT_NE(track, kActive);
    EXPECT_GT(qRed(track), qRed(kSurface)); // white at 30 % over the pill
}

} // namespace
