/*
 * Turns the focus history into the range tabs, a month's bar chart and a year's grid of shaded
 * days, with the date texts that go with them. DayWalk holds what the chart and the grid share:
 * the day list, one description per day and the current index, which keys, mouse, tooltips and the
 * screen reader all go by. The two views supply dayRect for the place of an index and stepFor for
 * the index a key leads to. Their setters work out their own bars or shades and choose the current
 * day first, then call setDayList, which replaces the list and names that day.
 */
#include "widgets/stats_ranges.h"

#include "l10n/l10n_helper.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/scroll_list.h"
#include "widgets/stats_sheet_parts.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>

namespace qb::stats {

namespace {

// Languages that write the year first and mark year, month and day with their own signs.
QString eastAsianMarks(const QLocale& locale, const char* form) {
    // Only the first letter of the form counts: 'y' gives the year and month pattern, anything
    // else month and day. An empty result tells the caller to use its own format.
    switch (locale.language()) {
    case QLocale::Japanese:
    case QLocale::Chinese:
        return QString::fromUtf8(form[0] == 'y' ? "yyyy年M月" : "M月d日");
    case QLocale::Korean:
        return QString::fromUtf8(form[0] == 'y' ? "yyyy년 M월" : "M월 d일");
    default:
        return {};
    }
}

QString capitalised(QString text, const QLocale& locale) {
    // Only the first letter changes, by the locale's own rules, so "marzo" becomes "Marzo". The
    // check keeps an empty name empty.
    if (!text.isEmpty())
        text = locale.toUpper(text.left(1)) + text.mid(1);
    return text;
}

} // namespace

QString dayDescription(const S& s, const QLocale& locale, const HistoryEntry& day) {
    const QDate date = QDate::fromString(day.date, Qt::ISODate);
    // A date that does not parse is shown as it is stored, so the description still says which
    // entry it belongs to.
    const QString when =
        date.isValid() ? westernDigits(locale.toString(date, QLocale::LongFormat)) : day.date;
    // The session count is 64 bits wide but nSessions is given an int, so larger counts stop at
    // INT_MAX instead of wrapping round to a wrong or negative number.
    return when + QStringLiteral(": ") +
           s.nSessions(int(std::min<qint64>(day.pomodoros, INT_MAX))) + QStringLiteral(", ") +
           L10nHelper::formatDuration(s, day.focusTimeMs);
}

QString monthTitle(const QLocale& locale, const QDate& anyDayOfMonth) {
    const QString marks = eastAsianMarks(locale, "y");
    if (!marks.isEmpty())
        return westernDigits(locale.toString(anyDayOfMonth, marks));
    // The stand-alone name: the nominative where a language declines month names.
    return capitalised(locale.standaloneMonthName(anyDayOfMonth.month()), locale) +
           QLatin1Char(' ') + QString::number(anyDayOfMonth.year());
}

// 5 March comes out as "3月5日" in Japanese and as "5 Mar" in English. The locale may format with
// its own digits, hence westernDigits around both patterns.
QString shortDate(const QLocale& locale, const QDate& date) {
    const QString marks = eastAsianMarks(locale, "d");
    return westernDigits(locale.toString(date, marks.isEmpty() ? QStringLiteral("d MMM") : marks));
}

// Gives one entry for each day of the month, in order, so index i is day i + 1. The labels under
// MonthChart count on this.
QList<HistoryEntry> monthDays(const HistoryProvider& history, const QDate& anyDayOfMonth) {
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    QList<HistoryEntry> days;
    days.reserve(first.daysInMonth());
    for (int i = 0; i < first.daysInMonth(); ++i)
        days.append(history.entryOn(first.addDays(i)));
    return days;
}

QDate yearStart(const QDate& today, Qt::DayOfWeek firstDayOfWeek) {
    // Days since the week began, 0 to 6. The + 7 is needed because % keeps the sign of a negative
    // number in C++. With Sunday (7) as first day, a Wednesday (3) gives (3 - 7 + 7) % 7 = 3,
    // three days back to Sunday.
    const int intoWeek = (today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    // Going back whole weeks from the start of this week lands on a first day of the week again
    // and leaves today in the last of the kWeeks columns.
    return today.addDays(-intoWeek - 7 * (YearGrid::kWeeks - 1));
}

// Shades a day against the busiest one, in quarters rounded up. With a busiest day of 120 minutes,
// 30 minutes give level 1 and 31 minutes give level 2, so even the shortest focus time differs
// from none. Level 0 is kept for days without focus, and the early return also avoids dividing by
// zero.
int shadeLevel(qint64 focusMs, qint64 busiestMs) {
    if (focusMs <= 0 || busiestMs <= 0)
        return 0;
    return std::clamp(int(std::ceil(4.0 * double(focusMs) / double(busiestMs))), 1, 4);
}

// --- RangeTabs -----------------------------------------------------------------------------

RangeTabs::RangeTabs(QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);
    setExpanding(false);
    setDocumentMode(true);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The tabs exist from the start, without text, because setTexts addresses them by the indexes
    // 0 to 2.
    for (int i = 0; i < 3; ++i)
        addTab(QString());
}

void RangeTabs::setTexts(const S& s) {
    setTabText(0, s.rangeWeek());
    setTabText(1, s.rangeMonth());
    setTabText(2, s.rangeYear());
    setAccessibleName(s.statistics());
    updateGeometry();
    update();
}

void RangeTabs::setColors(const AppColors& colors) {
    _colors = colors;
    update();
}

QSize RangeTabs::tabSizeHint(int index) const {
    // Measured with the same font that paintEvent draws with. If the two differed, texts could be
    // cut off or sit in tabs of the wrong width.
    return {textAdvance(kitFont(kFontPx, QFont::DemiBold), tabText(index)) + 2 * kPadX, kHeight};
}

void RangeTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF whole;
    for (int i = 0; i < count(); ++i)
        whole = whole.united(QRectF(tabRect(i)));
    // The pill behind all the tabs comes first, since the chosen tab's pill and the texts are
    // painted over it.
    paintPill(p, whole, rgba(_colors.card));
    for (int i = 0; i < count(); ++i) {
        const QRectF box = QRectF(tabRect(i)).adjusted(2, 2, -2, -2);
        const bool chosen = i == currentIndex();
        if (chosen)
            paintPill(p, box, rgba(_colors.accent));
        p.setFont(kitFont(kFontPx, QFont::DemiBold));
        p.setPen(chosen ? rgba(_colors.eyeTextColor()) : rgba(kDimmed));
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, tabText(i));
        if (chosen && hasFocus()) {
            p.setBrush(Qt::NoBrush);
            // The focus ring lies 1 pixel outside the box and its pen reaches 0.75 further, 1.75
            // in all. That fits in the 2 pixels the box was inset, so the ring is not cut off at
            // the widget's edge.
            p.setPen(QPen(withOpacity(kWhite, 0.7), 1.5));
            p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), box.height() / 2 + 1,
                              box.height() / 2 + 1);
        }
    }
}

// --- DayWalk -------------------------------------------------------------------------------

DayWalk::DayWalk(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void DayWalk::setDayList(const QList<HistoryEntry>& days, const S& s, const QString& languageCode) {
    _days = days;
    const QLocale locale(languageCode);
    _descriptions.clear();
    _descriptions.reserve(days.size());
    for (const HistoryEntry& day : days)
        _descriptions.append(dayDescription(s, locale, day));
    // A shorter list may no longer hold the old index. An empty list gives the range 0 to 0, and
    // value() then yields an empty description instead of reading past the end.
    _current = std::clamp(_current, 0, std::max(0, int(days.size()) - 1));
    setAccessibleName(_descriptions.value(_current));
    update();
}

// Moves to a day and, if this widget has the focus, announces it and shows its tooltip. An index
// out of range is clamped to the nearest end, so callers may overshoot.
void DayWalk::setCurrentDay(int index) {
    if (_days.isEmpty())
        return;
    index = std::clamp(index, 0, int(_days.size()) - 1);
    // The same index counts as unchanged only while the accessible name still matches that day's
    // description.
    if (index == _current && accessibleName() == _descriptions.value(index))
        return;
    _current = index;
    // The screen reader hears the day the keys moved to.
    setAccessibleName(_descriptions.value(index));
    if (hasFocus()) {
        // The event is sent after the new name is set, because a screen reader asks for the name
        // when it hears of the change.
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
        const QRectF box = dayRect(index);
        QToolTip::showText(mapToGlobal(box.center().toPoint()), _descriptions.value(index), this,
                           box.toAlignedRect());
    }
    update();
}

// Returns the index of the day under the point, or -1 between and outside the days. Where two days
// share an edge the lower index wins.
int DayWalk::dayAt(const QPointF& point) const {
    for (int i = 0; i < _days.size(); ++i)
        if (dayRect(i).contains(point))
            return i;
    return -1;
}

void DayWalk::paintFocus(QPainter& p, const QRectF& box) const {
    if (!hasFocus() || _days.isEmpty())
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(kWhite, 0.8), 1.5));
    p.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 3, 3);
}

bool DayWalk::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = dayAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), _descriptions.value(index), this,
                               dayRect(index).toAlignedRect());
        else
            QToolTip::hideText();
        // Handled even when no day is under the pointer, so the base class does not go on to show
        // a tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

void DayWalk::keyPressEvent(QKeyEvent* event) {
    // A negative step stands for a key this view does not use. Ignoring the event passes it on to
    // the parent, so other keys keep working in the sheet.
    const int next = stepFor(event->key());
    if (next < 0 || _days.isEmpty()) {
        event->ignore();
        return;
    }
    setCurrentDay(next);
    event->accept();
}

void DayWalk::mousePressEvent(QMouseEvent* event) {
    const int index = dayAt(event->position());
    if (index >= 0) {
        // Focus is taken before the day is set, because setCurrentDay shows the tooltip and tells
        // the screen reader only while the widget has focus.
        setFocus(Qt::MouseFocusReason);
        setCurrentDay(index);
    }
    QWidget::mousePressEvent(event);
}

void DayWalk::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    ensureVisibleInScrollArea(this);
    update();
}

void DayWalk::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    QToolTip::hideText();
    update();
}

// --- MonthChart ----------------------------------------------------------------------------

MonthChart::MonthChart(QWidget* parent) : DayWalk(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MonthChart::setMonth(const QList<HistoryEntry>& days, int dailyGoal, const QDate& today,
                          const S& s, const QString& languageCode) {
    // Compares the old list with the new one, so it must be worked out before setDayList replaces
    // _days. Within the same month, new data leaves the chosen day where it is.
    const bool sameMonth =
        !_days.isEmpty() && !days.isEmpty() && _days.first().date == days.first().date;
    QList<qint64> sessions;
    for (const HistoryEntry& day : days)
        sessions.append(day.pomodoros);
    // Zero stands for no goal: no line is drawn and goalLift is 0. Negative goals are treated the
    // same way.
    _goal = std::max(0, dailyGoal);
    // The goal takes part in the scale, so that its line is always inside the chart.
    sessions.append(_goal);
    _fractions = barFractions(sessions);
    // Takes the goal's fraction off again, so that _fractions has one value per day. A 30-day
    // month sends 31 values through barFractions and keeps 30.
    const double goalFraction = _fractions.takeLast();
    _goalFraction = _goal > 0 ? goalFraction : 0.0;
    _today = today;
    _goalText = s.dailyGoal();
    if (!sameMonth) {
        // A new month starts on today where it holds today, else on its first day.
        const QString todayKey = dayKey(today);
        _current = 0;
        for (int i = 0; i < days.size(); ++i)
            if (days[i].date == todayKey)
                _current = i;
    }
    setDayList(days, s, languageCode);
}

void MonthChart::setColors(const AppColors& colors) {
    _colors = colors;
    update();
}

double MonthChart::slotWidth() const {
    // The division is done in doubles, so the slots together fill the full width: 320 pixels over
    // 30 days are 10.67 each. An empty list must not reach it, as it would divide by zero.
    return _days.isEmpty() ? width() : double(width()) / _days.size();
}

double MonthChart::baseline() const {
    // The bars stand on this height. Below it there is room for one line of day numbers and a gap
    // of 6 pixels.
    return height() - lineHeight(kitFont(kLabelPx)) - 6;
}

// The whole slot above the baseline belongs to the day, not just its bar, so days with a short bar
// are still easy to point at. Right to left the columns are mirrored: in a 30-day month, index 0
// goes to column 29.
QRectF MonthChart::dayRect(int index) const {
    const double slot = slotWidth();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int column = rtl ? int(_days.size()) - 1 - index : index;
    return {column * slot, 0, slot, baseline()};
}

QRectF MonthChart::barRect(int index) const {
    const QRectF day = dayRect(index);
    // The bar takes 60% of its slot within limits: a slot of 3 pixels would give 1.8, which is
    // raised to 2, and wide slots stop at kMaxBarWidth.
    const double w = std::min(kMaxBarWidth, std::max(2.0, day.width() * 0.6));
    const double h = barHeight(_fractions.value(index));
    return {day.center().x() - w / 2, baseline() - h, w, h};
}

double MonthChart::goalLift() const {
    // Uses the same barHeight as the bars, so that the line and the bars can be compared by eye.
    return _goal > 0 ? barHeight(_goalFraction) : 0;
}

QSize MonthChart::sizeHint() const {
    return {31 * 10, kHeight};
}

// The arrows follow the screen, so right to left the left arrow leads to the later day. A step
// past the last day is left to setCurrentDay to clamp.
int MonthChart::stepFor(int key) const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (key) {
    case Qt::Key_Left:
        return _current + (rtl ? 1 : -1);
    case Qt::Key_Right:
        return _current + (rtl ? -1 : 1);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return int(_days.size()) - 1;
    default:
        return -1;
    }
}

void MonthChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString todayKey = dayKey(_today);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < _days.size(); ++i) {
        const QRectF bar = barRect(i);
        // Half the shorter side at most, as a low bar cannot hold the full rounding: a bar 2
        // pixels high gets a radius of 1.
        const qreal radius = std::min<qreal>(3, std::min(bar.width(), bar.height()) / 2);
        const bool isToday = _days[i].date == todayKey;
        // Days still to come are only hinted at.
        const bool future = _days[i].date > todayKey;
        p.setBrush(isToday ? rgba(_colors.accent)
                           : withOpacity(_colors.accent, future ? 0.15 : 0.5));
        p.drawRoundedRect(bar, radius, radius);
    }
    if (_goal > 0) {
        // The goal as a dashed line across the whole chart.
        const double y = baseline() - goalLift() + 0.5;
        QPen dash(withOpacity(kWhite, 0.55), 1, Qt::DashLine);
        p.setPen(dash);
        p.drawLine(QPointF(0, y), QPointF(width(), y));
        // Named at the trailing end, above the line.
        const QFont goalFont = kitFont(kLabelPx);
        const qreal gh = lineHeight(goalFont);
        drawLine(p, QRectF(0, y - gh - 2, width(), gh), _goalText, goalFont, rgba(kDimmed),
                 Qt::AlignTrailing);
    }
    // The days of the month named once a week, from the first.
    const QFont labelFont = kitFont(kLabelPx);
    const qreal lh = lineHeight(labelFont);
    // Names the days 1, 8, 15, 22 and, where the month has it, 29. The label box is 40 pixels
    // wide, as a slot can be narrower than its number.
    for (int i = 0; i < _days.size(); i += 7) {
        const QRectF day = dayRect(i);
        const QRectF box(day.center().x() - 20, height() - lh, 40, lh);
        drawLine(p, box, QString::number(i + 1), labelFont, rgba(kDimmed), Qt::AlignHCenter);
    }
    if (_current >= 0 && _current < _days.size())
        paintFocus(p, barRect(_current));
}

// --- YearGrid ------------------------------------------------------------------------------

YearGrid::YearGrid(QWidget* parent) : DayWalk(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth, since the squares, and with them the seven rows, grow with
    // the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The list must begin on firstDayOfWeek, as yearStart arranges, because the rows are index % 7 and
// the weekday labels are built to match.
void YearGrid::setDays(const QList<HistoryEntry>& days, Qt::DayOfWeek firstDayOfWeek, const S& s,
                       const QString& languageCode) {
    // A list of another length puts the current day back on the last one; one of the same length
    // keeps the index.
    const bool firstTime = _days.isEmpty() || _days.size() != days.size();
    qint64 busiest = 0;
    for (const HistoryEntry& day : days)
        busiest = std::max(busiest, day.focusTimeMs);
    _levels.clear();
    _levels.reserve(days.size());
    for (const HistoryEntry& day : days)
        _levels.append(shadeLevel(day.focusTimeMs, busiest));

    const QLocale locale(languageCode);
    _weekdayLabels.clear();
    for (int row = 0; row < 7; ++row)
        _weekdayLabels.append(locale.standaloneDayName((int(firstDayOfWeek) - 1 + row) % 7 + 1,
                                                       QLocale::ShortFormat));
    // A month is named above the column of the week that holds its first day.
    _monthLabels.clear();
    for (int i = 0; i < days.size(); ++i) {
        const QDate date = QDate::fromString(days[i].date, Qt::ISODate);
        if (date.isValid() && date.day() == 1)
            _monthLabels.append(
                {i / 7, locale.standaloneMonthName(date.month(), QLocale::ShortFormat)});
    }
    if (firstTime)
        _current = std::max(0, int(days.size()) - 1); // today
    // Comes before setDayList and updateGeometry, as the label width decides where the squares go
    // and how high the grid is.
    measureLabels();
    setDayList(days, s, languageCode);
    updateGeometry();
}

void YearGrid::setColors(const AppColors& colors) {
    _colors = colors;
    update();
}

void YearGrid::measureLabels() {
    const QFont font = kitFont(kLabelPx);
    int widest = 0;
    for (const QString& label : _weekdayLabels)
        widest = std::max(widest, textAdvance(font, label));
    // The 6 extra pixels keep the weekday names apart from the first column. Clearing the squares
    // makes the next paint draw them anew.
    _labelWidth = widest + 6;
    _labelLine = lineHeight(font);
    _cells.clear();
}

double YearGrid::labelWidth() const {
    return _labelWidth;
}

double YearGrid::pitchFor(double width) const {
    // The distance from one square to the next, the same across and down. The upper limit stops
    // the squares from growing in a wide window, which leaves the rest of the width empty.
    return std::min((width - labelWidth()) / kWeeks, kMaxCell + kGap);
}

double YearGrid::cellSizeFor(double width) const {
    // Rounded down to whole pixels, so that the square pictures in paintEvent, sized with
    // int(cell), match exactly. Very narrow grids still get squares of 3 pixels.
    return std::max(3.0, std::floor(pitchFor(width) - kGap));
}

double YearGrid::cellSize() const {
    return cellSizeFor(width());
}

int YearGrid::heightForWidth(int width) const {
    // Mirrors dayRect: the month names, 4 pixels of space and seven rows. A change to the top
    // offset has to be made in both places.
    return int(std::ceil(_labelLine + 4 + 7 * pitchFor(width)));
}

QSize YearGrid::sizeHint() const {
    return {560, heightForWidth(560)};
}

void YearGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Tells the layout to ask again when the height it gave does not suit the new width. The check
    // avoids needless layout rounds.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

void YearGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        measureLabels();
        updateGeometry();
    }
    DayWalk::changeEvent(event);
}

QRectF YearGrid::dayRect(int index) const {
    const double cell = cellSize();
    const double pitch = pitchFor(width());
    // Days run down the columns, one week each: index 16 is in column 2, row 2.
    const int column = index / 7;
    const int row = index % 7;
    const double top = _labelLine + 4;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Weeks run towards the trailing side, where today is; squares start on whole pixels so
    // their edges stay sharp.
    const double left = std::round(labelWidth() + column * pitch);
    // The mirrored position also subtracts the cell, because a rectangle is placed by its left
    // edge in both directions.
    const double x = rtl ? width() - left - cell : left;
    // Each position is rounded from the exact pitch, so errors do not add up. At a pitch of 9.6
    // the rows start 0, 10, 19 and 29 pixels below the top, and gaps differ by at most a pixel.
    return {x, std::round(top + row * pitch), cell, cell};
}

int YearGrid::stepFor(int key) const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int last = int(_days.size()) - 1;
    // A step that leaves the year stays on the current day instead of jumping to an end, which
    // would change the weekday when moving by weeks.
    auto within = [&](int index) { return (index < 0 || index > last) ? _current : index; };
    switch (key) {
    case Qt::Key_Up:
        return within(_current - 1);
    case Qt::Key_Down:
        return within(_current + 1);
    case Qt::Key_Left:
        return within(_current + (rtl ? 7 : -7));
    case Qt::Key_Right:
        return within(_current + (rtl ? -7 : 7));
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

void YearGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double cell = cellSize();
    // One drawn square per shade, copied for every day: 371 rounded shapes would cost a frame
    // several times over.
    if (_cells.size() != 5 || _cellsFor != std::make_tuple(cell, _colors.accent, _colors.card)) {
        const qreal dpr = devicePixelRatioF();
        // Ordered by the levels of shadeLevel: the card colour for no focus, then the accent in
        // rising strength.
        const QColor shades[5] = {rgba(_colors.card), withOpacity(_colors.accent, 0.3),
                                  withOpacity(_colors.accent, 0.5),
                                  withOpacity(_colors.accent, 0.75), rgba(_colors.accent)};
        _cells.clear();
        for (const QColor& shade : shades) {
            // Sized in device pixels for sharp edges: a 9-pixel square at a ratio of 2 is 18
            // pixels wide, and setDevicePixelRatio lets it still be drawn as 9.
            QPixmap square{QSize(int(cell), int(cell)) * dpr};
            square.setDevicePixelRatio(dpr);
            square.fill(Qt::transparent);
            QPainter sp(&square);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.setPen(Qt::NoPen);
            sp.setBrush(shade);
            const qreal radius = std::min(2.0, cell / 4);
            sp.drawRoundedRect(QRectF(0, 0, cell, cell), radius, radius);
            _cells.append(square);
        }
        _cellsFor = {cell, _colors.accent, _colors.card};
    }
    for (int i = 0; i < _days.size(); ++i)
        p.drawPixmap(dayRect(i).topLeft(), _cells[std::clamp(_levels.value(i), 0, 4)]);

    const QFont labelFont = kitFont(kLabelPx);
    const qreal lh = _labelLine;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Every second or third weekday is named, as the rows are too close for all seven.
    const int step = std::max(2, int(std::ceil(lh / pitchFor(width()))));
    for (int row = 1; row < 7; row += step) {
        const QRectF cellBox = dayRect(row);
        const QRectF box = rtl ? QRectF(width() - labelWidth() + 4, cellBox.center().y() - lh / 2,
                                        labelWidth() - 4, lh)
                               : QRectF(0, cellBox.center().y() - lh / 2, labelWidth() - 4, lh);
        drawLine(p, box, _weekdayLabels.value(row), labelFont, rgba(kDimmed), Qt::AlignLeading);
    }
    // Starts just outside the edge where the first column lies, so that the test against the
    // previous name does not drop the first one.
    double lastEnd = rtl ? width() + 1.0 : -1.0;
    for (const auto& [column, name] : _monthLabels) {
        const QRectF cellBox = dayRect(column * 7);
        const double w = textAdvance(labelFont, name);
        const QRectF box(rtl ? cellBox.right() - w : cellBox.left(), 0, w, lh);
        // A month whose name would run into the previous one is left unnamed.
        if (rtl ? box.right() > lastEnd - 4 : box.left() < lastEnd + 4)
            continue;
        // A month that begins in one of the last columns may have no room for its name; it is left
        // out rather than cut off.
        if (box.left() < 0 || box.right() > width())
            continue;
        drawLine(p, box, name, labelFont, rgba(kDimmed), Qt::AlignLeading);
        // Only names that were drawn move the limit, so a skipped month does not push out the one
        // after it.
        lastEnd = rtl ? box.left() : box.right();
    }
    if (_current >= 0 && _current < _days.size())
        paintFocus(p, dayRect(_current));
}

} // namespace qb::stats
