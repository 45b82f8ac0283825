#pragma once

#include "l10n/app_localizations.h"
#include "providers/history_provider.h"
#include "theme/app_theme.h"
#include "widgets/kit/view_support.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace qb {

namespace stats {
class CategoryBreakdown;
class StatCard;
class WeekChart;
} // namespace stats

// The statistics sheet's content: today's sessions, focus time and streak, the last seven days,
// the all-time totals and the sessions per category. Reads the history store and follows it, so
// a session that ends while the sheet is open shows at once.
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

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyFonts();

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
};

} // namespace qb
