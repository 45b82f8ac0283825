#pragma once

#include "l10n/app_localizations.h"
#include "providers/history_provider.h"
#include "theme/app_theme.h"
#include "widgets/kit/view_support.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace qb {

class IconButton;

namespace stats {
class CategoryBreakdown;
class MonthChart;
class RangeTabs;
class StatCard;
class WeekChart;
class YearGrid;
enum class Range;
} // namespace stats

// The statistics sheet's content: today's sessions, focus time and streak, the last seven days,
// the all-time totals and the sessions per category; beside that week, any month (a bar per day
// under the daily goal) and the last year (a calendar of 53 weeks), each with its focus time per
// category. Reads the history store and follows it, so a session that ends while the sheet is
// open shows at once. The week opens first.
class StatsSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = kSheetPadding;
    static constexpr int kTitlePx = kSheetHeadingPx;
    static constexpr int kSectionPx = 12;
    static constexpr int kCardGap = 12;
    static constexpr double kMaxHeightFraction = 0.85;

    // The history store must outlive the sheet. Texts and colours are set again by the caller
    // when the language or the theme changes.
    StatsSheet(HistoryProvider& history, const AppColors& colors, const S& strings,
               const QString& languageCode, QWidget* parent = nullptr);

    void setColors(const AppColors& colors);
    void setStrings(const S& strings, const QString& languageCode);
    // The month chart's goal line, in sessions a day (0: none).
    void setDailyGoal(int sessions);
    void showRange(stats::Range range);
    stats::Range range() const;
    // The month shown: any day of it. Months after today's are not shown.
    void showMonth(const QDate& anyDayOfMonth);
    QDate shownMonth() const { return _month; }

    // The parts, for tests and probes.
    QLabel* title() const { return _title; }
    stats::StatCard* todayCard() const { return _todayCard; }
    stats::StatCard* todayFocusCard() const { return _todayFocusCard; }
    stats::StatCard* streakCard() const { return _streakCard; }
    stats::WeekChart* weekChart() const { return _chart; }
    stats::StatCard* totalCard() const { return _totalCard; }
    stats::StatCard* totalFocusCard() const { return _totalFocusCard; }
    stats::CategoryBreakdown* breakdown() const { return _breakdown; }
    const QList<QLabel*>& sectionTitles() const { return _sections; }
    stats::RangeTabs* rangeTabs() const { return _tabs; }
    QWidget* weekPage() const { return _weekPage; }
    // Built when first shown.
    QWidget* monthPage() const { return _monthPage; }
    QWidget* yearPage() const { return _yearPage; }
    QLabel* monthTitle() const { return _monthTitle; }
    IconButton* previousMonthButton() const { return _previousMonth; }
    IconButton* nextMonthButton() const { return _nextMonth; }
    stats::StatCard* monthSessionsCard() const { return _monthSessions; }
    stats::StatCard* monthFocusCard() const { return _monthFocus; }
    stats::StatCard* monthActiveCard() const { return _monthActive; }
    stats::MonthChart* monthChart() const { return _monthChart; }
    stats::CategoryBreakdown* monthCategories() const { return _monthCategories; }
    stats::StatCard* yearFocusCard() const { return _yearFocus; }
    stats::StatCard* yearStreakCard() const { return _yearStreak; }
    stats::StatCard* yearBestCard() const { return _yearBest; }
    stats::YearGrid* yearGrid() const { return _yearGrid; }
    stats::CategoryBreakdown* yearCategories() const { return _yearCategories; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshMonth();
    void refreshYear();
    void applyFonts();
    QWidget* buildWeekPage();
    QWidget* buildMonthPage();
    QWidget* buildYearPage();
    void styleRangePages();

    HistoryProvider& _history;
    const S* _strings;
    QString _language;
    AppColors _colors;

    QLabel* _title;
    QList<QLabel*> _sections;
    stats::StatCard* _todayCard;
    stats::StatCard* _todayFocusCard;
    stats::StatCard* _streakCard;
    stats::WeekChart* _chart;
    stats::StatCard* _totalCard;
    stats::StatCard* _totalFocusCard;
    stats::CategoryBreakdown* _breakdown;

    stats::RangeTabs* _tabs = nullptr;
    QWidget* _weekPage = nullptr;
    QWidget* _monthPage = nullptr;
    QWidget* _yearPage = nullptr;
    QVBoxLayout* _column = nullptr;
    QLabel* _monthSection = nullptr;
    QList<QLabel*> _yearSections;
    QLabel* _monthTitle = nullptr;
    IconButton* _previousMonth = nullptr;
    IconButton* _nextMonth = nullptr;
    stats::StatCard* _monthSessions = nullptr;
    stats::StatCard* _monthFocus = nullptr;
    stats::StatCard* _monthActive = nullptr;
    stats::MonthChart* _monthChart = nullptr;
    stats::CategoryBreakdown* _monthCategories = nullptr;
    stats::StatCard* _yearFocus = nullptr;
    stats::StatCard* _yearStreak = nullptr;
    stats::StatCard* _yearBest = nullptr;
    stats::YearGrid* _yearGrid = nullptr;
    stats::CategoryBreakdown* _yearCategories = nullptr;
    QDate _month; // the first of the month shown
    int _dailyGoal = 0;
};

} // namespace qb
