#include "widgets/stats_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/icon_font.h"
#include "widgets/stats_sheet_parts.h"

#include "sheet_fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using namespace qb::stats;
using qbtest::near;
using qbtest::over;

const qb::AppColors kMidnight = qb::AppTheme::colorsFor(qb::AppThemeType::midnight);

TEST(StatsGeometry, BarsGrowWithTheBusiestDayOfTheWeek) {
    struct Case {
        QList<qint64> sessions;
        QList<double> heights;
    };
    const Case cases[] = {
        {{2, 0, 5, 0, 0, 1, 3}, {36, 4, 84, 4, 4, 20, 52}},
        {{0, 0, 0, 0, 0, 0, 0}, {4, 4, 4, 4, 4, 4, 4}},
        // One session is the busiest day; the smallest count still shows against a large one.
        {{0, 1, 0, 0, 0, 0, 0}, {4, 84, 4, 4, 4, 4, 4}},
        {{1, 0, 0, 0, 0, 0, 400}, {4.2, 4, 4, 4, 4, 4, 84}},
    };
    for (const Case& c : cases) {
        const QList<double> fractions = barFractions(c.sessions);
        ASSERT_EQ(fractions.size(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_DOUBLE_EQ(barHeight(fractions[i]), c.heights[i])
                << "day " << i << " of " << c.sessions[0] << "," << c.sessions[2];
    }
}

TEST(StatsGeometry, DayNamesComeFromTheCatalogByWeekday) {
    const auto en = qb::lookupS(QStringLiteral("en"));
    const auto de = qb::lookupS(QStringLiteral("de"));
    struct Case {
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"2025-03-03", en->monAbbr()},
        {"2025-03-04", en->tueAbbr()},
        {"2025-03-05", en->wedAbbr()},
        {"2025-03-06", en->thuAbbr()},
        {"2025-03-07", en->friAbbr()},
        {"2025-03-08", en->satAbbr()},
        {"2025-03-09", en->sunAbbr()},
        {"2024-02-29", en->thuAbbr()},
        // Not a day key: no label rather than a wrong one.
        {"2025-03", {}},
        {"2025-03-07-1", {}},
        {"", {}},
        {"year-03-07", {}},
        {"2025-13-01", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayName(*en, QString::fromLatin1(c.key)), c.expected) << c.key;
    EXPECT_EQ(dayName(*de, QStringLiteral("2025-03-03")), de->monAbbr());
}

TEST(StatsGeometry, CategorySymbolsIgnoreCaseAndSortingKeepsTiesInFirstSeenOrder) {
    EXPECT_EQ(categoryIcon(QStringLiteral("work")), qb::Icons::workOutline);
    EXPECT_EQ(categoryIcon(QStringLiteral("Work")), qb::Icons::workOutline);
    EXPECT_EQ(categoryIcon(QStringLiteral("Study")), qb::Icons::school);
    EXPECT_EQ(categoryIcon(QStringLiteral("EXERCISE")), qb::Icons::fitnessCenter);
    EXPECT_EQ(categoryIcon(QStringLiteral("Reading")), qb::Icons::menuBook);
    EXPECT_EQ(categoryIcon(QStringLiteral("Coding")), qb::Icons::code);
    EXPECT_EQ(categoryIcon(QStringLiteral("Creative")), qb::Icons::brush);
    EXPECT_EQ(categoryIcon(QStringLiteral("Yoga")), qb::Icons::category);
    EXPECT_EQ(categoryIcon(QStringLiteral("Workout")), qb::Icons::category);

    const qb::CategoryCounts counts = {{QStringLiteral("A"), 2},
                                       {QStringLiteral("B"), 5},
                                       {QStringLiteral("C"), 2},
                                       {QStringLiteral("D"), 5}};
    const qb::CategoryCounts sorted = sortedByCount(counts);
    QStringList order;
    for (const auto& [id, n] : sorted)
        order.append(id);
    EXPECT_EQ(order, (QStringList{"B", "D", "A", "C"}));

    EXPECT_DOUBLE_EQ(breakdownFill(5, 5), 1.0);
    EXPECT_DOUBLE_EQ(breakdownFill(2, 5), 0.4);
    EXPECT_DOUBLE_EQ(breakdownFill(3, 0), 0.0);
}

// --- the chart as drawn ----------------------------------------------------------------------

// How many pixels of one column, down to `bottom`, have the colour.
int runHeight(const QImage& image, int x, int bottom, QRgb color) {
    int count = 0;
    for (int y = 0; y <= bottom; ++y)
        if (near(image.pixel(x, y), color, 1))
            ++count;
    return count;
}

bool anyPixelIn(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && test(image.pixel(x, y)))
                return true;
    return false;
}

struct ChartWeek {
    ChartWeek() {
        const qint64 sessions[] = {2, 0, 5, 0, 0, 1, 3};
        for (int i = 0; i < 7; ++i) {
            const QString key = qb::dayKey(qbtest::sheetToday().addDays(i - 6));
            week.append({key, sessions[i] * 25 * 60000, sessions[i], {}});
        }
    }
    QList<qb::HistoryEntry> week;
};

TEST(WeekChart, DrawsThePartsHeightsAndColoursTodayInTheAccent) {
    const auto en = qb::lookupS(QStringLiteral("en"));
    const ChartWeek data;
    WeekChart chart;
    chart.resize(360, kChartHeight);
    chart.setColors(kMidnight);
    chart.setWeek(data.week, *en, QStringLiteral("en"));
    const QImage image = qbtest::renderOver(chart, kMidnight.surface);

    const int expected[] = {36, 4, 84, 4, 4, 20, 52};
    const QRgb half = over(kMidnight.accent, 0.5, kMidnight.surface);
    const QList<double> centres = WeekChart::columnCentres(360);
    for (int i = 0; i < 7; ++i) {
        DayBar* bar = chart.bars()[i];
        const bool today = i == 6;
        EXPECT_EQ(bar->isToday(), today);
        const int x = int(centres[i]);
        EXPECT_EQ(bar->geometry().center().x(), x) << i; // evenly spaced, left to right
        // The bar's centre column: its full height in the bar's colour, and nothing else in it.
        const int bottom = int(bar->barRect().bottom());
        EXPECT_EQ(runHeight(image, x, bottom, today ? kMidnight.accent : half), expected[i])
            << "bar " << i;
        EXPECT_EQ(runHeight(image, x, bottom, today ? half : kMidnight.accent), 0) << "bar " << i;
        // All bars stand on one line.
        EXPECT_DOUBLE_EQ(bar->barRect().bottom(), chart.bars()[0]->barRect().bottom());
        EXPECT_DOUBLE_EQ(bar->barRect().width(), kBarWidth);

        // A count above the bar only for a day with sessions; the label below.
        const QRectF barBox = bar->barRect().translated(bar->pos());
        const QRect above(int(barBox.left()), int(barBox.top()) - 18, int(kBarWidth), 14);
        const auto notSurface = [](QRgb p) { return !near(p, kMidnight.surface, 8); };
        EXPECT_EQ(anyPixelIn(image, above, notSurface), data.week[i].pomodoros > 0) << i;
        const QRect label(int(barBox.left()), int(barBox.bottom()) + 8, int(kBarWidth), 16);
        EXPECT_TRUE(anyPixelIn(image, label, notSurface)) << i;
        // Only today's label is in the accent colour; the others are dimmed white.
        const auto accentish = [](QRgb p) { return near(p, kMidnight.accent, 24); };
        EXPECT_EQ(anyPixelIn(image, label, accentish), today) << i;
    }
    EXPECT_EQ(chart.bars()[6]->label(), en->friAbbr());
    EXPECT_EQ(chart.bars()[0]->label(), en->satAbbr());
}

TEST(WeekChart, RightToLeftPutsTheOldestDayOnTheRight) {
    const auto ar = qb::lookupS(QStringLiteral("ar"));
    const ChartWeek data;
    WeekChart chart;
    chart.setLayoutDirection(Qt::RightToLeft);
    chart.resize(360, kChartHeight);
    chart.setWeek(data.week, *ar, QStringLiteral("ar"));
    EXPECT_GT(chart.bars()[0]->x(), chart.bars()[6]->x());
}

TEST(WeekChart, BarsTellDayCountAndFocusTimeToScreenReadersAndTooltips) {
    const auto en = qb::lookupS(QStringLiteral("en"));
    const auto ar = qb::lookupS(QStringLiteral("ar"));
    const ChartWeek data;
    WeekChart chart;
    chart.resize(360, kChartHeight);
    chart.setWeek(data.week, *en, QStringLiteral("en"));
    DayBar* friday = chart.bars()[6];
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(friday);
    ASSERT_NE(a, nullptr);
    const QString name = a->text(QAccessible::Name);
    EXPECT_TRUE(name.contains(QStringLiteral("Friday"))) << name.toStdString();
    EXPECT_TRUE(name.contains(QStringLiteral("2025"))) << name.toStdString();
    EXPECT_TRUE(name.contains(en->nSessions(3))) << name.toStdString();
    EXPECT_TRUE(friday->toolTip().contains(en->nSessions(3)));
    EXPECT_TRUE(friday->toolTip().contains(QStringLiteral("1h 15m")));

    // Dates in Arabic keep Western digits, as every number the program shows.
    chart.setWeek(data.week, *ar, QStringLiteral("ar"));
    const QString arabic = chart.bars()[6]->accessibleName();
    EXPECT_TRUE(arabic.contains(QStringLiteral("2025"))) << arabic.toStdString();
    for (QChar c : arabic)
        EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << arabic.toStdString();
}

// --- the sheet over a real history -----------------------------------------------------------

TEST(StatsSheet, EmptyHistoryShowsZerosStubsAndTheNoDataBox) {
    qbtest::SheetStores stores;
    const auto en = qb::lookupS(QStringLiteral("en"));
    qb::StatsSheet sheet(stores.history(), kMidnight, *en, QStringLiteral("en"));
    sheet.resize(400, 900);

    EXPECT_EQ(sheet.title()->text(), QStringLiteral("Statistics"));
    EXPECT_EQ(sheet.todayCard()->value(), QStringLiteral("0"));
    EXPECT_EQ(sheet.todayFocusCard()->value(), QStringLiteral("0m"));
    EXPECT_EQ(sheet.streakCard()->value(), QStringLiteral("0"));
    EXPECT_EQ(sheet.totalCard()->value(), QStringLiteral("0"));
    EXPECT_EQ(sheet.totalFocusCard()->value(), QStringLiteral("0m"));
    for (DayBar* bar : sheet.weekChart()->bars()) {
        EXPECT_EQ(bar->sessions(), 0);
        EXPECT_DOUBLE_EQ(bar->barRect().height(), 4.0);
    }
    EXPECT_TRUE(sheet.breakdown()->isEmpty());
    EXPECT_EQ(sheet.breakdown()->emptyText(), QStringLiteral("No category data yet"));
    // The no-data box is a card-coloured box.
    const QImage box = qbtest::renderOver(*sheet.breakdown(), kMidnight.surface);
    EXPECT_EQ(box.pixel(box.width() / 2, 3), kMidnight.card);
}

// The words under the counts agree with them: "1 time", not "1 times".
TEST(StatsSheet, CardWordsTakeTheCountsGrammaticalNumber) {
    struct Case {
        const char* language;
        qint64 sessions;
        const char* word;
    };
    for (const Case c : {Case{"en", 1, "time"}, Case{"en", 2, "times"}, Case{"ru", 1, "раз"},
                         Case{"ru", 2, "раза"}, Case{"ru", 5, "раз"}}) {
        qbtest::SheetStores stores;
        stores.storeDay(0, c.sessions, 25 * c.sessions, {QStringLiteral("Study")});
        const QString language = QString::fromLatin1(c.language);
        const auto strings = qb::lookupS(language);
        qb::StatsSheet sheet(stores.history(), kMidnight, *strings, language);
        EXPECT_EQ(sheet.todayCard()->subLabel(), QString::fromUtf8(c.word))
            << c.language << " " << c.sessions;
    }
}

TEST(StatsSheet, ShowsTheHistoryAndFollowsItWhileOpen) {
    qbtest::SheetStores stores;
    // Ten days ago (outside the week), then a week with 2, 0, 5, 0, 0, 1 and 3 sessions.
    stores.storeDay(10, 4, 100, {QStringLiteral("Reading")});
    stores.storeDay(6, 2, 50, {QStringLiteral("Work")});
    stores.storeDay(4, 5, 125, {QStringLiteral("Study"), QStringLiteral("Work")});
    stores.storeDay(1, 1, 25, {QStringLiteral("yoga")});
    stores.storeDay(0, 3, 90, {QStringLiteral("Study")});
    const auto en = qb::lookupS(QStringLiteral("en"));
    qb::StatsSheet sheet(stores.history(), kMidnight, *en, QStringLiteral("en"));
    sheet.resize(600, 1000);

    EXPECT_EQ(sheet.todayCard()->value(), QStringLiteral("3"));
    EXPECT_EQ(sheet.todayFocusCard()->value(), QStringLiteral("1h 30m"));
    EXPECT_EQ(sheet.streakCard()->value(), QStringLiteral("2"));
    EXPECT_TRUE(sheet.streakCard()->isHighlighted());
    EXPECT_FALSE(sheet.todayCard()->isHighlighted());
    EXPECT_EQ(sheet.totalCard()->value(), QStringLiteral("15"));
    EXPECT_EQ(sheet.totalFocusCard()->value(), QStringLiteral("6h 30m"));
    QList<qint64> week;
    for (DayBar* bar : sheet.weekChart()->bars())
        week.append(bar->sessions());
    EXPECT_EQ(week, (QList<qint64>{2, 0, 5, 0, 0, 1, 3}));

    // First seen: Reading 4, Work 2 + 2 (five sessions over two categories give 2 each), Study
    // 2 + 3, yoga 1. Reading and Work tie and keep that order.
    const auto rows = sheet.breakdown()->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->name(), QStringLiteral("Study"));
    EXPECT_EQ(rows[0]->count(), 5);
    EXPECT_DOUBLE_EQ(rows[0]->fill(), 1.0);
    EXPECT_EQ(rows[1]->name(), QStringLiteral("Reading"));
    EXPECT_EQ(rows[2]->name(), QStringLiteral("Work"));
    EXPECT_DOUBLE_EQ(rows[2]->fill(), 0.8);
    // A user's lower-case "yoga" keeps its name; a lower-case "work" would get the briefcase.
    EXPECT_EQ(rows[3]->name(), QStringLiteral("yoga"));
    EXPECT_EQ(rows[3]->icon(), qb::Icons::category);

    // A session finishing while the sheet is open shows at once. Today's four sessions now share
    // two categories: Study 2 + 2 ties with Reading and Work behind them; "work" gets 2.
    stores.history().addPomodoro(QStringLiteral("work"));
    stores.history().addFocusTime(25 * 60000, QStringLiteral("work"));
    EXPECT_EQ(sheet.todayCard()->value(), QStringLiteral("4"));
    EXPECT_EQ(sheet.todayFocusCard()->value(), QStringLiteral("1h 55m"));
    EXPECT_EQ(sheet.weekChart()->bars()[6]->sessions(), 4);
    ASSERT_EQ(sheet.breakdown()->rows().size(), 5);
    EXPECT_EQ(sheet.breakdown()->rows()[2]->name(), QStringLiteral("Study"));
    EXPECT_EQ(sheet.breakdown()->rows()[3]->name(), QStringLiteral("work"));
    EXPECT_EQ(sheet.breakdown()->rows()[3]->icon(), qb::Icons::workOutline);
}

TEST(StatsSheet, CardsAreDrawnInThePalettesColours) {
    qbtest::SheetStores stores;
    stores.storeDay(0, 3, 75, {QStringLiteral("Study")});
    const auto en = qb::lookupS(QStringLiteral("en"));
    const qb::AppColors ocean = qb::AppTheme::colorsFor(qb::AppThemeType::ocean);
    qb::StatsSheet sheet(stores.history(), kMidnight, *en, QStringLiteral("en"));
    sheet.resize(600, 1000);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    for (const qb::AppColors& colors : {kMidnight, ocean}) {
        sheet.setColors(colors); // as a theme change while open does
        const QImage plain = qbtest::renderOver(*sheet.todayCard(), colors.surface);
        const QImage streak = qbtest::renderOver(*sheet.streakCard(), colors.surface);
        const int midY = plain.height() / 2;
        EXPECT_EQ(plain.pixel(6, midY), colors.card);
        EXPECT_TRUE(near(streak.pixel(6, midY), over(colors.accent, 0.2, colors.surface)));
        // The thin accent border.
        EXPECT_TRUE(near(streak.pixel(0, midY), colors.accent, 40));
        // The streak's value is in the accent colour; the plain card's is white.
        const QRect value(0, 28, streak.width(), 30);
        EXPECT_TRUE(anyPixelIn(streak, value, [&](QRgb p) { return near(p, colors.accent, 6); }));
        EXPECT_TRUE(anyPixelIn(plain, value, [](QRgb p) { return near(p, 0xFFFFFFFF, 6); }));
        EXPECT_FALSE(anyPixelIn(plain, value, [&](QRgb p) { return near(p, colors.accent, 24); }));
    }
}

TEST(StatsSheet, ReTranslatesWhileOpen) {
    qbtest::SheetStores stores;
    stores.storeDay(0, 3, 90, {QStringLiteral("Study")});
    const auto en = qb::lookupS(QStringLiteral("en"));
    const auto de = qb::lookupS(QStringLiteral("de"));
    qb::StatsSheet sheet(stores.history(), kMidnight, *en, QStringLiteral("en"));
    sheet.setStrings(*de, QStringLiteral("de"));
    EXPECT_EQ(sheet.title()->text(), de->statistics());
    EXPECT_EQ(sheet.todayFocusCard()->value(), de->durationHM(1, 30));
    EXPECT_EQ(sheet.breakdown()->rows()[0]->name(), de->categoryStudy());
    EXPECT_EQ(sheet.weekChart()->bars()[6]->label(), de->friAbbr());
    EXPECT_EQ(sheet.sectionTitles()[0]->text(), de->thisWeek());
}

TEST(StatsSheet, ArrowsMoveBetweenDaysAndFocusShowsTheTooltip) {
    qbtest::SheetStores stores;
    stores.storeDay(0, 3, 90, {QStringLiteral("Study")});
    const auto en = qb::lookupS(QStringLiteral("en"));
    qb::StatsSheet sheet(stores.history(), kMidnight, *en, QStringLiteral("en"));
    sheet.resize(600, 1000);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.activateWindow();
    const auto& bars = sheet.weekChart()->bars();
    bars[5]->setFocus();
    ASSERT_TRUE(qbtest::waitUntil([&] { return bars[5]->hasFocus(); }));
    QTest::keyClick(bars[5], Qt::Key_Right);
    EXPECT_TRUE(bars[6]->hasFocus());
    // Keyboard users see what hovering shows.
    EXPECT_TRUE(qbtest::waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), bars[6]->toolTip());
    QTest::keyClick(bars[6], Qt::Key_Right); // stays on the last day
    EXPECT_TRUE(bars[6]->hasFocus());
    QTest::keyClick(bars[6], Qt::Key_Left);
    EXPECT_TRUE(bars[5]->hasFocus());
}

} // namespace
