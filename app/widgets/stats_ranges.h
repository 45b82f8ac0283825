#pragma once

// The statistics sheet's longer ranges: the switch between week, month and year, the month's
// day bars with the daily goal, and the calendar of the last 53 weeks. Internal to the sheet;
// tests and tools include this to look inside.

#include "l10n/app_localizations.h"
#include "providers/history_provider.h"
#include "theme/app_theme.h"

#include <QDate>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <tuple>

namespace qb::stats {

enum class Range { week = 0, month = 1, year = 2 };

// "Week", "Month", "Year" as one row of rounded segments, the chosen one filled with the accent.
// A tab bar underneath: Left and Right move between them, and screen readers hear a tab list.
class RangeTabs final : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kFontPx = 13;
    static constexpr int kPadX = 14;

    explicit RangeTabs(QWidget* parent = nullptr);

    void setTexts(const S& s);
    void setColors(const AppColors& colors);
    Range range() const { return Range(currentIndex()); }

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* event) override;

private:
    AppColors _colors{};
};

// The name of a day for tooltips and screen readers: "Tuesday 3 March: 4 sessions, 1h 40m".
QString dayDescription(const S& s, const QLocale& locale, const HistoryEntry& day);
// A month as a title, "March 2026", in the language's own order.
QString monthTitle(const QLocale& locale, const QDate& anyDayOfMonth);
// A day as a short date, "3 Mar".
QString shortDate(const QLocale& locale, const QDate& date);
// The days from the first of the month to its last, each an entry (empty where nothing ran).
QList<HistoryEntry> monthDays(const HistoryProvider& history, const QDate& anyDayOfMonth);
// The first day the year calendar shows: 52 weeks before the start of today's week.
QDate yearStart(const QDate& today, Qt::DayOfWeek firstDayOfWeek);
// The shade of a day in the calendar: 0 for no focus time, else 1 to 4 by its share of the
// busiest day.
int shadeLevel(qint64 focusMs, qint64 busiestMs);

// Days laid out by a chart that can be walked with the keyboard: one widget whose current day
// moves with the arrow keys and whose screen-reader name is that day's description.
class DayWalk : public QWidget {
    Q_OBJECT
public:
    int currentDay() const { return _current; }
    void setCurrentDay(int index);
    int dayCount() const { return int(_days.size()); }
    const QList<HistoryEntry>& days() const { return _days; }
    const QStringList& descriptions() const { return _descriptions; }
    virtual QRectF dayRect(int index) const = 0;

protected:
    explicit DayWalk(QWidget* parent);
    void setDayList(const QList<HistoryEntry>& days, const S& s, const QString& languageCode);
    // The index the key moves to, or -1 for a key this chart does not take.
    virtual int stepFor(int key) const = 0;
    int dayAt(const QPointF& point) const;
    void paintFocus(QPainter& p, const QRectF& box) const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    QList<HistoryEntry> _days;
    QStringList _descriptions;
    AppColors _colors{};
    int _current = 0;
};

// A bar per day of the month, standing on a common line, with the daily goal as a dashed line
// across. Bars are as tall as in the week chart; the taller of the busiest day and the goal
// reaches full height.
class MonthChart final : public DayWalk {
    Q_OBJECT
public:
    static constexpr int kHeight = 140;
    static constexpr double kMaxBarWidth = 12;
    static constexpr int kLabelPx = 11;

    explicit MonthChart(QWidget* parent = nullptr);

    // The month's days in order; `today` is drawn in the full accent.
    void setMonth(const QList<HistoryEntry>& days, int dailyGoal, const QDate& today, const S& s,
                  const QString& languageCode);
    void setColors(const AppColors& colors);

    QRectF dayRect(int index) const override;
    QRectF barRect(int index) const;
    // The goal line's height above the bars' common line, in pixels.
    double goalLift() const;
    double barFraction(int index) const { return _fractions.value(index); }

    QSize sizeHint() const override;

protected:
    int stepFor(int key) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    double slotWidth() const;
    double baseline() const;

    QList<double> _fractions;
    double _goalFraction = 0;
    int _goal = 0;
    QString _goalText;
    QDate _today;
};

// The last 53 weeks as a square per day, a column per week starting on the locale's first day
// of the week, shaded by focus time in the accent, with the months named above.
class YearGrid final : public DayWalk {
    Q_OBJECT
public:
    static constexpr int kWeeks = 53;
    static constexpr int kLabelPx = 10;
    static constexpr double kGap = 2;
    static constexpr double kMaxCell = 14;

    explicit YearGrid(QWidget* parent = nullptr);

    // `days` from `yearStart` to today, oldest first.
    void setDays(const QList<HistoryEntry>& days, Qt::DayOfWeek firstDayOfWeek, const S& s,
                 const QString& languageCode);
    void setColors(const AppColors& colors);

    QRectF dayRect(int index) const override;
    int level(int index) const { return _levels.value(index); }
    double cellSize() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    int stepFor(int key) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measureLabels();
    double labelWidth() const;
    double pitchFor(double width) const;
    double cellSizeFor(double width) const;

    QList<int> _levels;
    QStringList _weekdayLabels;                  // the rows' names, first day of the week first
    QList<std::pair<int, QString>> _monthLabels; // week column and month name
    double _labelWidth = 0;
    double _labelLine = 0;
    QList<QPixmap> _cells;                      // a square per shade, drawn once
    std::tuple<double, QRgb, QRgb> _cellsFor{}; // cell size, accent and card colours
};

} // namespace qb::stats
