/*
 * Builds the statistics column once and then only refills it. Each refresh reads all figures from
 * the history store, turns them into text with the current strings and hands them to the cards,
 * the week chart and the category breakdown, which paint themselves. The constructor fills the
 * sheet before it connects to the store's change signal, and a new language runs the same refresh.
 * Colours and fonts travel by their own paths, so a theme change reads no history.
 */
#include "widgets/stats_sheet.h"

#include "l10n/l10n_helper.h"
#include "widgets/kit/controls.h"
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

// Equal stretch, together with the cards' ignored width hint, gives each card the same width. The
// row has no parent until addLayout takes it over.
QHBoxLayout* cardRow(std::initializer_list<stats::StatCard*> cards) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(StatsSheet::kCardGap);
    for (stats::StatCard* card : cards)
        row->addWidget(card, 1);
    return row;
}

// QString::number ignores the locale: no group separators and Western digits, so 1234 stays
// "1234".
QString number(qint64 n) {
    return QString::number(n);
}

} // namespace

StatsSheet::StatsSheet(HistoryProvider& history, const AppColors& colors, const S& strings,
                       const QString& languageCode, QWidget* parent)
    : QWidget(parent), _history(history), _strings(&strings), _language(languageCode),
      _colors(colors) {
    _title = new QLabel(this);
    _todayCard = new stats::StatCard(this);
    _todayFocusCard = new stats::StatCard(this);
    _streakCard = new stats::StatCard(this);
    _streakCard->setHighlighted(true);
    _chart = new stats::WeekChart(this);
    _totalCard = new stats::StatCard(this);
    _totalFocusCard = new stats::StatCard(this);
    _breakdown = new stats::CategoryBreakdown(this);
    for (int i = 0; i < 3; ++i) {
        auto* section = new QLabel(this);
        // Plain text keeps a translation that contains markup characters from being read as rich
        // text.
        section->setTextFormat(Qt::PlainText);
        _sections.append(section);
    }
    _title->setTextFormat(Qt::PlainText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addWidget(_title);
    column->addSpacing(kAfterTitle);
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
    column->addStretch(1);

    // Keyboard order: top to bottom, as read.
    setTabOrder(_todayCard, _todayFocusCard);
    setTabOrder(_todayFocusCard, _streakCard);
    // The chart has already chained its own seven bars, so only its first and last are linked to
    // the neighbouring cards here.
    setTabOrder(_streakCard, _chart->bars().first());
    setTabOrder(_chart->bars().last(), _totalCard);
    setTabOrder(_totalCard, _totalFocusCard);

    applyFonts();
    setColors(colors);
    refresh();
    // With the sheet as receiver, Qt drops the connection when the sheet is destroyed.
    connect(&_history, &HistoryProvider::changed, this, &StatsSheet::refresh);
}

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
}

void StatsSheet::setStrings(const S& strings, const QString& languageCode) {
    // Only the address is kept and every later refresh reads through it, so the strings must live
    // until they are replaced here or the sheet is gone.
    _strings = &strings;
    _language = languageCode;
    applyFonts();
    refresh();
}

void StatsSheet::applyFonts() {
    _title->setFont(kitFont(kTitlePx, kSheetHeadingWeight));
    QFont section = kitFont(kSectionPx, QFont::DemiBold);
    // Absolute spacing adds 1.2 pixels between letters, whatever the font size.
    section.setLetterSpacing(QFont::AbsoluteSpacing, kSectionLetterSpacing);
    for (QLabel* label : _sections)
        label->setFont(section);
}

// Reads everything again instead of tracking what changed. That stays cheap on screen, as cards
// and day bars return early when their values are the same.
void StatsSheet::refresh() {
    const S& s = *_strings;
    _title->setText(s.statistics());
    _sections[0]->setText(s.thisWeek());
    _sections[1]->setText(s.allTime());
    _sections[2]->setText(s.byCategory());

    _todayCard->setTexts(s.today(), number(_history.todayPomodoros()), s.times());
    _todayFocusCard->setTexts(
        s.focusTime(), L10nHelper::formatDuration(s, _history.todayFocusTime()), s.todayLabel());
    _streakCard->setTexts(s.streak(), number(_history.currentStreak()), s.days());
    _chart->setWeek(_history.getWeekHistory(), s, _language);
    _chart->setAccessibleName(s.thisWeek());
    _totalCard->setTexts(s.total(), number(_history.totalPomodoros()), s.times());
    _totalFocusCard->setTexts(
        s.focusTime(), L10nHelper::formatDuration(s, _history.totalFocusTime()), s.allTimeLabel());
    _breakdown->setCounts(_history.getCategoryStats(), s);
    _breakdown->setAccessibleDescription(s.byCategory());
}

void StatsSheet::changeEvent(QEvent* event) {
    // The labels carry explicit fonts made by kitFont, so they are built again when the
    // application font changes.
    if (event->type() == QEvent::ApplicationFontChange)
        applyFonts();
    QWidget::changeEvent(event);
}

} // namespace qb
