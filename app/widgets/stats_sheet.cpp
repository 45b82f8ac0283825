/*
 * Fills the statistics sheet from the history store and switches between a week, a month and a
 * year page. The week page is built in the constructor; showRange builds the other two when their
 * tab is first chosen. The store's changed signal runs refresh, which reads totals and day entries
 * and pushes ready texts, counts and times into cards, charts and breakdowns. Fonts and colours
 * travel separately, through applyFonts, setColors and styleRangePages. Both paths skip a month or
 * year page that is still null, so its pointer must be set before it is styled or refreshed.
 */
#include "widgets/stats_sheet.h"

#include "l10n/l10n_helper.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"
#include "widgets/stats_ranges.h"
#include "widgets/stats_sheet_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qb {

namespace {

constexpr int kAfterTitle = 20;
constexpr int kAfterSection = 12;
constexpr int kBeforeSection = 24;
constexpr qreal kSectionLetterSpacing = 1.2;
constexpr int kMonthTitlePx = 16;

// The row has no parent yet: the column it is added to takes it over. The equal stretch of 1, with
// the cards' ignored width hints, gives cards in a row the same width.
QHBoxLayout* cardRow(std::initializer_list<stats::StatCard*> cards) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(StatsSheet::kCardGap);
    for (stats::StatCard* card : cards)
        row->addWidget(card, 1);
    return row;
}

// Plain digits without group separators, whatever the language: 12345 becomes "12345".
QString number(qint64 n) {
    return QString::number(n);
}

} // namespace

StatsSheet::StatsSheet(HistoryProvider& history, const AppColors& colors, const S& strings,
                       const QString& languageCode, QWidget* parent)
    : QWidget(parent), _history(history), _strings(&strings), _language(languageCode),
      _colors(colors) {
    _title = new QLabel(this);
    _title->setTextFormat(Qt::PlainText);
    _tabs = new stats::RangeTabs(this);
    // Back to the first of the month: on the 17th this adds 1 - 17 = -16 days. The rest of the
    // class relies on _month being a first.
    _month = history.today().addDays(1 - history.today().day());

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(_title, 1);
    titleRow->addWidget(_tabs, 0, Qt::AlignVCenter);

    // Must run before the tab order, colours and texts below, which use the week page's widgets
    // without a null check.
    _weekPage = buildWeekPage();

    // The month and the year are built when first shown: most openings look at the week only.
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    _column->setSpacing(0);
    _column->addLayout(titleRow);
    _column->addSpacing(kAfterTitle);
    _column->addWidget(_weekPage);
    // Takes up spare height below the pages. It has to stay the last item, because showRange
    // inserts new pages just before it.
    _column->addStretch(1);

    // Keyboard order: top to bottom, as read.
    setTabOrder(_tabs, _todayCard);
    setTabOrder(_todayCard, _todayFocusCard);
    setTabOrder(_todayFocusCard, _streakCard);
    // The chart links its own seven bars, so the chain needs to enter at the first and leave from
    // the last.
    setTabOrder(_streakCard, _chart->bars().first());
    setTabOrder(_chart->bars().last(), _totalCard);
    setTabOrder(_totalCard, _totalFocusCard);

    connect(_tabs, &QTabBar::currentChanged, this,
            [this](int index) { showRange(stats::Range(index)); });

    applyFonts();
    setColors(colors);
    refresh();
    // Connected after the first refresh, so a signal finds the sheet complete.
    connect(&_history, &HistoryProvider::changed, this, &StatsSheet::refresh);
}

// Creates and lays out the widgets without texts; refresh and setColors fill them in. Runs once,
// since a second run would append three more labels to _sections.
QWidget* StatsSheet::buildWeekPage() {
    auto* page = new QWidget(this);
    _todayCard = new stats::StatCard(page);
    _todayFocusCard = new stats::StatCard(page);
    _streakCard = new stats::StatCard(page);
    _streakCard->setHighlighted(true);
    _chart = new stats::WeekChart(page);
    _totalCard = new stats::StatCard(page);
    _totalFocusCard = new stats::StatCard(page);
    _breakdown = new stats::CategoryBreakdown(page);
    // The order matters: refresh gives index 0 the week's title, 1 the all-time title and 2 the
    // category title.
    for (int i = 0; i < 3; ++i) {
        auto* section = new QLabel(page);
        section->setTextFormat(Qt::PlainText);
        _sections.append(section);
    }
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(cardRow({_todayCard, _todayFocusCard, _streakCard}));
    column->addSpacing(kBeforeSection);
    column->addWidget(_sections[0]);
    column->addSpacing(kAfterSection);
    column->addWidget(_chart);
    column->addSpacing(kBeforeSection);
    column->addWidget(_sections[1]);
    column->addSpacing(kAfterSection);
    column->addLayout(cardRow({_totalCard, _totalFocusCard}));
    column->addSpacing(kBeforeSection);
    column->addWidget(_sections[2]);
    column->addSpacing(kAfterSection);
    column->addWidget(_breakdown);
    return page;
}

// Returns the page without texts or theme colours. The caller has to store it in _monthPage first
// and then call styleRangePages and refreshMonth, which both test that pointer.
QWidget* StatsSheet::buildMonthPage() {
    auto* page = new QWidget(this);
    _previousMonth = new IconButton(Icons::chevronLeft, rgba(stats::kWhite), 24, page);
    _nextMonth = new IconButton(Icons::chevronRight, rgba(stats::kWhite), 24, page);
    _monthTitle = new QLabel(page);
    _monthTitle->setTextFormat(Qt::PlainText);
    _monthTitle->setAlignment(Qt::AlignCenter);
    _monthSessions = new stats::StatCard(page);
    _monthFocus = new stats::StatCard(page);
    _monthActive = new stats::StatCard(page);
    _monthChart = new stats::MonthChart(page);
    _monthCategories = new stats::CategoryBreakdown(page);
    _monthSection = new QLabel(page);
    _monthSection->setTextFormat(Qt::PlainText);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(_previousMonth);
    header->addWidget(_monthTitle, 1);
    header->addWidget(_nextMonth);
    // Steps from the first of the month, so a short month cannot clip the day: 1 March goes back
    // to 1 February.
    connect(_previousMonth, &QAbstractButton::clicked, this,
            [this] { showMonth(_month.addMonths(-1)); });
    connect(_nextMonth, &QAbstractButton::clicked, this,
            [this] { showMonth(_month.addMonths(1)); });

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(kAfterSection);
    column->addLayout(cardRow({_monthSessions, _monthFocus, _monthActive}));
    column->addSpacing(kBeforeSection);
    column->addWidget(_monthChart);
    column->addSpacing(kBeforeSection);
    column->addWidget(_monthSection);
    column->addSpacing(kAfterSection);
    column->addWidget(_monthCategories);
    return page;
}

// Like the month page, this comes back unfilled; showRange stores, styles and refreshes it. Its
// two section labels are addressed by index in refreshYear.
QWidget* StatsSheet::buildYearPage() {
    auto* page = new QWidget(this);
    _yearFocus = new stats::StatCard(page);
    _yearStreak = new stats::StatCard(page);
    _yearStreak->setHighlighted(true);
    _yearBest = new stats::StatCard(page);
    _yearGrid = new stats::YearGrid(page);
    _yearCategories = new stats::CategoryBreakdown(page);
    for (int i = 0; i < 2; ++i) {
        auto* section = new QLabel(page);
        section->setTextFormat(Qt::PlainText);
        _yearSections.append(section);
    }
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(cardRow({_yearFocus, _yearStreak, _yearBest}));
    column->addSpacing(kBeforeSection);
    column->addWidget(_yearSections[0]);
    column->addSpacing(kAfterSection);
    column->addWidget(_yearGrid);
    column->addSpacing(kBeforeSection);
    column->addWidget(_yearSections[1]);
    column->addSpacing(kAfterSection);
    column->addWidget(_yearCategories);
    return page;
}

// Before the month page exists refreshMonth does nothing, but the goal is kept and reaches the
// chart when the page is first filled.
void StatsSheet::setDailyGoal(int sessions) {
    if (sessions == _dailyGoal)
        return;
    _dailyGoal = sessions;
    refreshMonth();
}

stats::Range StatsSheet::range() const {
    return _tabs->range();
}

// Called from code or by a tab change. From code, setting the index runs this method again from
// inside the call; that inner run builds and shows the page, and the outer one then finds it built
// and repeats the same visibility.
void StatsSheet::showRange(stats::Range range) {
    if (_tabs->currentIndex() != int(range))
        _tabs->setCurrentIndex(int(range)); // comes back here through currentChanged
    if (range == stats::Range::month && !_monthPage) {
        _monthPage = buildMonthPage();
        // Lands before the trailing stretch. With the title row, the spacing, the week page and
        // the stretch there are 4 items, so the first page goes in at index 3.
        _column->insertWidget(_column->count() - 1, _monthPage);
        // Colour changes and refreshes passed this page by while it was null, so it has to catch
        // up before it is shown.
        styleRangePages();
        refreshMonth();
    }
    if (range == stats::Range::year && !_yearPage) {
        _yearPage = buildYearPage();
        _column->insertWidget(_column->count() - 1, _yearPage);
        styleRangePages();
        refreshYear();
    }
    _weekPage->setVisible(range == stats::Range::week);
    if (_monthPage)
        _monthPage->setVisible(range == stats::Range::month);
    if (_yearPage)
        _yearPage->setVisible(range == stats::Range::year);
}

// Reduces the date to the first of its month: 20 May becomes 1 May. An invalid date, or one in a
// later month than today's, ends up as the current month.
void StatsSheet::showMonth(const QDate& anyDayOfMonth) {
    const QDate today = _history.today();
    const QDate thisMonth = today.addDays(1 - today.day());
    QDate first = anyDayOfMonth.addDays(1 - anyDayOfMonth.day());
    if (!first.isValid() || first > thisMonth)
        first = thisMonth;
    // Both sides are firsts of a month, so comparing dates compares months, and a repeated request
    // costs no refresh.
    if (first == _month)
        return;
    _month = first;
    refreshMonth();
}

// The colours are stored before styleRangePages runs because that method reads _colors. A page
// built later takes them from there too.
void StatsSheet::setColors(const AppColors& colors) {
    _colors = colors;
    setTextColor(_title, rgba(stats::kWhite));
    for (QLabel* section : _sections)
        setTextColor(section, rgba(stats::kDimmed));
    for (stats::StatCard* card :
         {_todayCard, _todayFocusCard, _streakCard, _totalCard, _totalFocusCard})
        card->setColors(colors);
    _chart->setColors(colors);
    _breakdown->setColors(colors);
    _tabs->setColors(colors);
    styleRangePages();
}

// Applies section fonts and all colours to whichever of the month and year pages exist. Safe to
// repeat, which applyFonts and setColors rely on.
void StatsSheet::styleRangePages() {
    QFont section = kitFont(kSectionPx, QFont::DemiBold);
    section.setLetterSpacing(QFont::AbsoluteSpacing, kSectionLetterSpacing);
    // A copy, so appending the month's label leaves _yearSections as it was. It is empty until the
    // year page is built.
    QList<QLabel*> sections = _yearSections;
    if (_monthSection)
        sections.append(_monthSection);
    for (QLabel* label : sections) {
        setTextColor(label, rgba(stats::kDimmed));
        label->setFont(section);
    }
    if (_monthPage) {
        setTextColor(_monthTitle, rgba(stats::kWhite));
        _monthTitle->setFont(kitFont(kMonthTitlePx, QFont::DemiBold));
        for (stats::StatCard* card : {_monthSessions, _monthFocus, _monthActive})
            card->setColors(_colors);
        _monthChart->setColors(_colors);
        _monthCategories->setColors(_colors);
    }
    if (_yearPage) {
        for (stats::StatCard* card : {_yearFocus, _yearStreak, _yearBest})
            card->setColors(_colors);
        _yearGrid->setColors(_colors);
        _yearCategories->setColors(_colors);
    }
}

// Keeps the address of the strings, not a copy. They must stay alive until the next call, since
// later history changes read them again.
void StatsSheet::setStrings(const S& strings, const QString& languageCode) {
    _strings = &strings;
    _language = languageCode;
    applyFonts();
    refresh();
}

void StatsSheet::applyFonts() {
    _title->setFont(kitFont(kTitlePx, kSheetHeadingWeight));
    QFont section = kitFont(kSectionPx, QFont::DemiBold);
    section.setLetterSpacing(QFont::AbsoluteSpacing, kSectionLetterSpacing);
    for (QLabel* label : _sections)
        label->setFont(section);
    styleRangePages();
}

// Rereads everything from the store, at construction, after a language change and on each changed
// signal. The cards compare before repainting, so values that stayed the same cost little.
void StatsSheet::refresh() {
    const S& s = *_strings;
    _title->setText(s.statistics());
    _sections[0]->setText(s.thisWeek());
    _sections[1]->setText(s.allTime());
    _sections[2]->setText(s.byCategory());

    _todayCard->setTexts(s.today(), number(_history.todayPomodoros()),
                         s.times(_history.todayPomodoros()));
    _todayFocusCard->setTexts(
        s.focusTime(), L10nHelper::formatDuration(s, _history.todayFocusTime()), s.todayLabel());
    _streakCard->setTexts(s.streak(), number(_history.currentStreak()),
                          s.days(_history.currentStreak()));
    _chart->setWeek(_history.getWeekHistory(), s, _language);
    _chart->setAccessibleName(s.thisWeek());
    _totalCard->setTexts(s.total(), number(_history.totalPomodoros()),
                         s.times(_history.totalPomodoros()));
    _totalFocusCard->setTexts(
        s.focusTime(), L10nHelper::formatDuration(s, _history.totalFocusTime()), s.allTimeLabel());
    _breakdown->setCounts(_history.getCategoryStats(), s);
    _breakdown->setAccessibleDescription(s.byCategory());

    _tabs->setTexts(s);
    refreshMonth();
    refreshYear();
}

// Sums the shown month from its day entries and fills the page. It leaves _month alone, so a
// history change does not move the user to another month.
void StatsSheet::refreshMonth() {
    if (!_monthPage)
        return;
    const S& s = *_strings;
    _monthSection->setText(s.timePerCategory());
    _previousMonth->setAccessibleName(s.previousMonth());
    _nextMonth->setAccessibleName(s.nextMonth());
    const QLocale locale(_language);
    const QDate today = _history.today();
    const QList<HistoryEntry> days = stats::monthDays(_history, _month);
    qint64 sessions = 0;
    qint64 focusMs = 0;
    // Counts days with at least one session: days of 2, 0 and 3 sessions give 5 sessions and 2
    // active days.
    qint64 active = 0;
    for (const HistoryEntry& day : days) {
        sessions += day.pomodoros;
        focusMs += day.focusTimeMs;
        active += day.pomodoros > 0 ? 1 : 0;
    }
    const QString title = stats::monthTitle(locale, _month);
    _monthTitle->setText(title);
    _monthTitle->setAccessibleName(title);
    // A right-to-left layout puts the previous button on the right, so its arrow has to point
    // right as well. The click handlers stay the same.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _previousMonth->setGlyph(rtl ? Icons::chevronRight : Icons::chevronLeft);
    _nextMonth->setGlyph(rtl ? Icons::chevronLeft : Icons::chevronRight);
    // Enabled once the following month has begun. On 20 April, March can step on because 1 April
    // is not after today; April cannot, because 1 May is. This matches the limit in showMonth.
    _nextMonth->setEnabled(_month.addMonths(1) <= today);
    _monthSessions->setTexts(s.total(), number(sessions), s.times(sessions));
    _monthFocus->setTexts(s.focusTime(), L10nHelper::formatDuration(s, focusMs), title);
    _monthActive->setTexts(s.activeDays(), number(active), s.days(active));
    _monthChart->setMonth(days, _dailyGoal, today, s, _language);
    // The range ends on the month's last day: 1 March plus 31 - 1 days is 31 March.
    _monthCategories->setTimes(
        _history.categoryTime(_month, _month.addDays(_month.daysInMonth() - 1)), s);
    _monthCategories->setAccessibleDescription(s.timePerCategory());
}

// Collects an entry per day from the calendar's first day to today, then derives the total, the
// best day and the streak over that same span.
void StatsSheet::refreshYear() {
    if (!_yearPage)
        return;
    const S& s = *_strings;
    const QLocale locale(_language);
    _yearSections[0]->setText(locale.toUpper(s.pastYear()));
    _yearSections[1]->setText(s.timePerCategory());
    const QDate today = _history.today();
    const QDate first = stats::yearStart(today, locale.firstDayOfWeek());
    QList<HistoryEntry> days;
    // daysTo leaves out the starting day: from the 10th to the 12th it gives 2, while the loop
    // below appends 3 entries.
    days.reserve(int(first.daysTo(today)) + 1);
    qint64 focusMs = 0;
    const HistoryEntry* best = nullptr;
    for (QDate d = first; d <= today; d = d.addDays(1)) {
        days.append(_history.entryOn(d));
        focusMs += days.last().focusTimeMs;
    }
    // Runs after the list is full because best points into it, and growing a list can move its
    // items. The strict comparison keeps the earliest of equal days, and days without focus time
    // do not count.
    for (const HistoryEntry& day : days)
        if (day.focusTimeMs > 0 && (!best || day.focusTimeMs > best->focusTimeMs))
            best = &day;
    _yearFocus->setTexts(s.focusTime(), L10nHelper::formatDuration(s, focusMs), s.pastYear());
    const qint64 longest = _history.longestStreak(first, today);
    _yearStreak->setTexts(s.longestStreak(), number(longest), s.days(longest));
    // With no focus time in the whole span best stays null, and the card shows a dash with an
    // empty line below.
    if (best)
        _yearBest->setTexts(s.bestDay(),
                            stats::shortDate(locale, QDate::fromString(best->date, Qt::ISODate)),
                            L10nHelper::formatDuration(s, best->focusTimeMs));
    else
        _yearBest->setTexts(s.bestDay(), QStringLiteral("–"), QString());
    // Needs the same first day of the week that yearStart was given, or the days would not line up
    // with the grid's rows.
    _yearGrid->setDays(days, locale.firstDayOfWeek(), s, _language);
    _yearCategories->setTimes(_history.categoryTime(first, today), s);
    _yearCategories->setAccessibleDescription(s.timePerCategory());
}

// An application font change means building the fonts again. A direction change needs refreshMonth
// because the arrow glyphs are chosen there.
void StatsSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange)
        applyFonts();
    if (event->type() == QEvent::LayoutDirectionChange)
        refreshMonth();
    QWidget::changeEvent(event);
}

} // namespace qb
