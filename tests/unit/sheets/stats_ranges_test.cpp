/*
 * Checks the date helpers behind the month and year views, then the two views themselves on a
 * StatsSheet. The sheet tests first store day totals and category times, counted in days back from
 * a fixed today of Friday 7 March 2025, then build the sheet on that history and read its cards,
 * charts and rows. The month page exists only once its tab has been chosen, so its widgets are
 * read after that switch. Sessions added later must reach the shown page through the history
 * alone, with no call on the sheet.
 */
#include "widgets/stats_ranges.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/controls.h"
#include "widgets/stats_sheet.h"
#include "widgets/stats_sheet_parts.h"

#include "sheet_fixtures.h"

#include <QLabel>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace qb::stats;

const qb::AppColors kMidnight = qb::AppTheme::colorsFor(qb::AppThemeType::midnight);

TEST(StatsRanges, WeeksStartOnTheLocalesFirstDayAndMonthsAreNamedInTheirOwnOrder) {
    // Friday 7 March 2025: the calendar's last column is the week that holds it.
    struct Case {
        const char* language;
        QDate start;
        QString march;
        QString shortDay;
    };
    // The languages cover all three week starts in use here. An empty string means that text is
    // not checked for the language.
    const Case cases[] = {
        {"en", QDate(2024, 3, 3), QStringLiteral("March 2025"), QStringLiteral("7 Mar")}, // Sunday
        {"de", QDate(2024, 3, 4), QStringLiteral("März 2025"), QStringLiteral("7 März")}, // Monday
        {"ar", QDate(2024, 3, 2), {}, {}}, // Saturday
        {"ja", QDate(2024, 3, 3), QStringLiteral("2025年3月"), QStringLiteral("3月7日")},
        {"ko", QDate(2024, 3, 3), QStringLiteral("2025년 3월"), QStringLiteral("3월 7일")},
        {"ru", QDate(2024, 3, 4), QStringLiteral("Март 2025"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QLocale locale{QString::fromLatin1(c.language)};
        const QDate start = yearStart(qbtest::sheetToday(), locale.firstDayOfWeek());
        EXPECT_EQ(start, c.start);
        // From Sunday 3 March 2024 it is 369 days to today: 369 / 7 = 52 full weeks, plus the
        // current one makes 53. Starting on Saturday (370 days) or Monday (368) gives the same 53,
        // so the grid's width does not depend on the locale.
        EXPECT_EQ(start.daysTo(qbtest::sheetToday()) / 7 + 1, YearGrid::kWeeks);
        if (!c.march.isEmpty()) {
            EXPECT_EQ(monthTitle(locale, qbtest::sheetToday()), c.march);
        }
        if (!c.shortDay.isEmpty()) {
            EXPECT_EQ(shortDate(locale, qbtest::sheetToday()), c.shortDay);
        }
    }
    // Shades by share of the busiest day.
    EXPECT_EQ(shadeLevel(0, 100), 0);
    // Even the smallest count gets a shade of its own, apart from an empty day. At the middle the
    // bound belongs to the lower shade: 50 of 100 is still 2, and 51 is 3.
    EXPECT_EQ(shadeLevel(1, 100), 1);
    EXPECT_EQ(shadeLevel(50, 100), 2);
    EXPECT_EQ(shadeLevel(51, 100), 3);
    EXPECT_EQ(shadeLevel(100, 100), 4);
}

TEST(StatsRanges, TheMonthShowsItsDaysTotalsGoalAndTimePerCategory) {
    qbtest::SheetStores stores;
    stores.storeDay(0, 3, 90, {QStringLiteral("Study")}); // 7 March
    stores.storeDay(6, 1, 25, {QStringLiteral("Work")});  // 1 March
    // One day before the month begins, so none of its 8 sessions or 200 minutes may appear in
    // March.
    stores.storeDay(7, 8, 200, {QStringLiteral("Work")}); // 28 February
    // Category times are stored apart from the day totals; here they add up to the same minutes,
    // 60 + 30 = 90 for today.
    stores.storeCategoryTime(0, QStringLiteral("Study"), 60);
    stores.storeCategoryTime(0, QStringLiteral("Work"), 30);
    stores.storeCategoryTime(6, QStringLiteral("Work"), 25);
    stores.storeCategoryTime(7, QStringLiteral("Work"), 200);
    const auto en = qb::lookupS(QStringLiteral("en"));
    qb::StatsSheet sheet(stores.history(), kMidnight, *en, QStringLiteral("en"));
    sheet.setDailyGoal(4);
    sheet.resize(560, 1000);

    // The week opens first, as before.
    EXPECT_EQ(sheet.range(), Range::week);
    EXPECT_FALSE(sheet.weekPage()->isHidden());
    EXPECT_EQ(sheet.monthPage(), nullptr) << "built when first shown";
    // The Range value doubles as the tab's index, so the order of the tabs must match the enum.
    sheet.rangeTabs()->setCurrentIndex(int(Range::month));
    EXPECT_TRUE(sheet.weekPage()->isHidden());
    EXPECT_FALSE(sheet.monthPage()->isHidden());

    EXPECT_EQ(sheet.monthTitle()->text(), QStringLiteral("March 2025"));
    EXPECT_EQ(sheet.monthSessionsCard()->value(), QStringLiteral("4"));
    // 90 + 25 = 115 minutes.
    EXPECT_EQ(sheet.monthFocusCard()->value(), QStringLiteral("1h 55m"));
    EXPECT_EQ(sheet.monthActiveCard()->value(), QStringLiteral("2"));
    MonthChart* chart = sheet.monthChart();
    ASSERT_EQ(chart->dayCount(), 31);
    // The goal (4) is above the busiest day (3): it sets the scale.
    EXPECT_DOUBLE_EQ(chart->barRect(6).height(), 4 + 80 * 0.75);
    // Indexes count from 0, so this is 1 March: one session against a goal of 4 gives 4 + 20 = 24.
    EXPECT_DOUBLE_EQ(chart->barRect(0).height(), 4 + 80 * 0.25);
    EXPECT_DOUBLE_EQ(chart->barRect(1).height(), 4);
    EXPECT_DOUBLE_EQ(chart->goalLift(), 84);
    EXPECT_EQ(chart->currentDay(), 6) << "the month starts on today";
    EXPECT_EQ(chart->accessibleName(), QStringLiteral("Friday, March 7, 2025: 3 sessions, 1h 30m"));
    // Time per category, longest first, with shares of the month's whole.
    const auto& rows = sheet.monthCategories()->rows();
    // The list is held by reference, so the checks after paging and after the new session see the
    // rebuilt rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->name(), QStringLiteral("Study"));
    // 60 of 115 minutes is 52.2%, and the other 55 are 47.8%, shown as 48%.
    EXPECT_EQ(rows[0]->valueText(), QStringLiteral("1h 0m · 52%"));
    EXPECT_EQ(rows[1]->valueText(), QStringLiteral("55m · 48%"));
    // The bar is measured against the longest category, not against the month's whole as the
    // percentage is.
    EXPECT_DOUBLE_EQ(rows[1]->fill(), 55.0 / 60.0);

    // Back a month; forward again; never past today's month.
    EXPECT_FALSE(sheet.nextMonthButton()->isEnabled());
    sheet.previousMonthButton()->click();
    EXPECT_EQ(sheet.monthTitle()->text(), QStringLiteral("February 2025"));
    EXPECT_EQ(chart->dayCount(), 28);
    EXPECT_EQ(sheet.monthSessionsCard()->value(), QStringLiteral("8"));
    EXPECT_EQ(rows.size(), 1);
    // A month without today starts on its first day, even though only the 28th has sessions.
    EXPECT_EQ(chart->currentDay(), 0);
    EXPECT_TRUE(sheet.nextMonthButton()->isEnabled());
    sheet.nextMonthButton()->click();
    // A later month is asked for directly, past the disabled button; the sheet must stay on March
    // 2025.
    sheet.showMonth(QDate(2026, 1, 1));
    EXPECT_EQ(sheet.shownMonth(), QDate(2025, 3, 1));

    // A session that ends while the month shows is counted at once.
    stores.clock.setLocal(QDateTime(qbtest::sheetToday(), QTime(11, 0)));
    stores.history().addPomodoro(QStringLiteral("Study"));
    // Count and time are two separate calls. Study now has 85 of 140 minutes, which is 60.7% and
    // shows as 61%.
    stores.history().addFocusTime(25 * 60000, QStringLiteral("Study"));
    EXPECT_EQ(sheet.monthSessionsCard()->value(), QStringLiteral("5"));
    EXPECT_EQ(rows[0]->valueText(), QStringLiteral("1h 25m · 61%"));
}

TEST(StatsRanges, TheYearCalendarShadesDaysAndTheKeysWalkThem) {
    qbtest::SheetStores stores;
    stores.storeDay(0, 4, 100, {QStringLiteral("Study")});
    stores.storeDay(1, 1, 25, {QStringLiteral("Study")});
    stores.storeDay(2, 1, 25, {QStringLiteral("Study")});
    stores.storeDay(20, 2, 50, {QStringLiteral("Work")});
    stores.storeDay(400, 9, 500, {QStringLiteral("Work")}); // before the calendar
    stores.storeCategoryTime(0, QStringLiteral("Study"), 100);
    const auto en = qb::lookupS(QStringLiteral("en"));
    qb::StatsSheet sheet(stores.history(), kMidnight, *en, QStringLiteral("en"));
    sheet.resize(600, 1000);
    sheet.showRange(Range::year);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    // 100 + 25 + 25 + 50 = 200 minutes; the 500 from 400 days ago lie outside the calendar and are
    // left out.
    EXPECT_EQ(sheet.yearFocusCard()->value(), QStringLiteral("3h 20m"));
    EXPECT_EQ(sheet.yearStreakCard()->value(), QStringLiteral("3"));
    EXPECT_EQ(sheet.yearBestCard()->value(), QStringLiteral("7 Mar"));
    EXPECT_EQ(sheet.yearBestCard()->subLabel(), QStringLiteral("1h 40m"));
    // Only Study has category time stored, so the Work days give no row.
    ASSERT_EQ(sheet.yearCategories()->rows().size(), 1);

    YearGrid* grid = sheet.yearGrid();
    // From Sunday 3 March 2024 to Friday 7 March 2025.
    ASSERT_EQ(grid->dayCount(), 52 * 7 + 6);
    // Day 0 is the oldest square, so today - n is the day n days ago.
    const int today = grid->dayCount() - 1;
    // Today is the busiest day with 4 sessions. Yesterday's 1 is a quarter of that and shades 1;
    // the 2 sessions twenty days ago are half and shade 2.
    EXPECT_EQ(grid->level(today), 4);
    EXPECT_EQ(grid->level(today - 1), 1);
    EXPECT_EQ(grid->level(today - 20), 2);
    EXPECT_EQ(grid->level(0), 0);
    // Every square is inside the widget, the weeks in columns and the days in rows.
    EXPECT_TRUE(QRectF(grid->rect()).contains(grid->dayRect(0)));
    EXPECT_TRUE(QRectF(grid->rect()).contains(grid->dayRect(today)));
    // Seven days on is the same weekday in the next column.
    EXPECT_GT(grid->dayRect(7).left(), grid->dayRect(0).right());
    EXPECT_GT(grid->dayRect(1).top(), grid->dayRect(0).bottom());
    EXPECT_GE(grid->cellSize(), 6);

    grid->setFocus();
    ASSERT_TRUE(qbtest::waitUntil([&] { return grid->hasFocus(); }));
    EXPECT_EQ(grid->currentDay(), today);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("Thursday, March 6, 2025: 1 session, 25m"));
    QTest::keyClick(grid, Qt::Key_Left); // a week back
    EXPECT_EQ(grid->currentDay(), today - 8);
    QTest::keyClick(grid, Qt::Key_Right);
    // From today - 1 another week would land on today + 6. The key is ignored rather than cut
    // short to today.
    QTest::keyClick(grid, Qt::Key_Right); // no further than today
    EXPECT_EQ(grid->currentDay(), today - 1);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->currentDay(), 0);

    // Right to left: today's week is on the left.
    sheet.setLayoutDirection(Qt::RightToLeft);
    EXPECT_LT(grid->dayRect(today).left(), grid->dayRect(0).left());
    EXPECT_TRUE(QRectF(grid->rect()).contains(grid->dayRect(0)));
}

} // namespace
