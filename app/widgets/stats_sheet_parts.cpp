/*
 * Draws the building blocks of the statistics sheet: text cards, the seven-day bar chart and the
 * category list, with the small calculations behind them. WeekChart and CategoryBreakdown turn
 * history values into fractions, texts and accessible names and hand them to their DayBar and
 * CategoryRow children. The children store these, clamp fractions to 0..1 and paint from them,
 * asking for a repaint when something changes. Layout direction is read when placing, painting or
 * handling a key, so positions and arrow keys mirror together in right-to-left layouts.
 */
#include "widgets/stats_sheet_parts.h"

#include "l10n/l10n_helper.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/scroll_list.h"

#include <QDate>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qb::stats {

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 with opacity 0.2 ends at
// 0.1.
QColor withOpacity(QRgb c, qreal opacity) {
    QColor color = QColor::fromRgba(c);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Rounded up to whole pixels, so stacked lines do not cut into each other: 15.2 becomes 16.
qreal lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

namespace {

// The largest pixel size, up to `pixelSize`, at which the text fits the width.
QFont fittedFont(const QString& text, int pixelSize, QFont::Weight weight, qreal width) {
    QFont font = kitFont(pixelSize, weight);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // Scales by the ratio of widths: text 120 wide at 24 px in a space of 90 gets 24 * 90 / 120 =
    // 18 px. The size stops at 8 px, and text still too wide then is shortened by drawLine. Empty
    // text has no width and keeps the full size.
    if (natural > width && natural > 0)
        font.setPixelSize(std::max(8, int(std::floor(pixelSize * width / natural))));
    return font;
}

} // namespace

// Scales each count by the busiest one: 2, 0 and 4 give 0.5, 0 and 1.
QList<double> barFractions(const QList<qint64>& sessions) {
    // Starting at 1 rather than 0 avoids dividing by zero when no day has a session; the fractions
    // are then all 0.
    qint64 busiest = 1;
    for (qint64 n : sessions)
        busiest = std::max(busiest, n);
    QList<double> fractions;
    fractions.reserve(sessions.size());
    for (qint64 n : sessions)
        fractions.append(std::clamp(double(n) / double(busiest), 0.0, 1.0));
    return fractions;
}

// A fraction of 0 still gets the minimum height, so a day without sessions keeps a stub on the
// chart. The range is added on top of that minimum.
double barHeight(double fraction) {
    return kBarMinHeight + kBarRange * std::clamp(fraction, 0.0, 1.0);
}

// Reads a year-month-day key, so "2026-03-03" gives the short name for Tuesday. A key without
// exactly three numeric parts, or one that is no real date, gives an empty string.
QString dayName(const S& s, const QString& dayKey) {
    const QStringList parts = dayKey.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    bool okYear = false, okMonth = false, okDay = false;
    const QDate date(parts[0].toInt(&okYear), parts[1].toInt(&okMonth), parts[2].toInt(&okDay));
    if (!okYear || !okMonth || !okDay || !date.isValid())
        return {};
    return L10nHelper::dayAbbr(s, date.dayOfWeek());
}

// Matches without regard to case, so "Work" and "work" share an icon. An id outside this list gets
// the general category icon.
char32_t categoryIcon(const QString& category) {
    const QString id = category.toLower();
    if (id == QLatin1String("work"))
        return Icons::workOutline;
    if (id == QLatin1String("study"))
        return Icons::school;
    if (id == QLatin1String("exercise"))
        return Icons::fitnessCenter;
    if (id == QLatin1String("reading"))
        return Icons::menuBook;
    if (id == QLatin1String("coding"))
        return Icons::code;
    if (id == QLatin1String("creative"))
        return Icons::brush;
    return Icons::category;
}

// Largest first. The stable sort keeps equal counts in the order they came in, so tied rows do not
// change places between refreshes.
CategoryCounts sortedByCount(CategoryCounts counts) {
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

// Share of the largest value: 3 out of 12 fills 0.25. A top below 1 means there is nothing to
// compare with, and returning early avoids the division.
double breakdownFill(qint64 count, qint64 top) {
    if (top < 1)
        return 0;
    return std::clamp(double(count) / double(top), 0.0, 1.0);
}

// Draws a single line centred vertically in the box, ending in an ellipsis if it is too long. The
// painter's font and pen stay changed afterwards, so callers must set their own pen before drawing
// a shape.
void drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align) {
    const QString shown =
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, box.width()));
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

// --- StatCard ------------------------------------------------------------------------------

StatCard::StatCard(QWidget* parent) : QWidget(parent) {
    // Cards in a row share its width equally, whatever their texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Reached with Tab but not by a click.
    setFocusPolicy(Qt::TabFocus);
}

// Returns early when the texts are the same, because the sheet sends them again on each refresh.
// The size hint does not depend on the texts, so a repaint is enough.
void StatCard::setTexts(const QString& label, const QString& value, const QString& subLabel) {
    if (label == _label && value == _value && subLabel == _subLabel)
        return;
    _label = label;
    _value = value;
    _subLabel = subLabel;
    updateAccessibleText();
    update();
}

void StatCard::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

void StatCard::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted)
        return;
    _highlighted = highlighted;
    update();
}

// The label is the name, and the value with its line below forms the description, which a screen
// reader can read as "Today", "5 times".
void StatCard::updateAccessibleText() {
    setAccessibleName(_label);
    setAccessibleDescription(_value + QLatin1Char(' ') + _subLabel);
}

// The gaps of 4 and 2 must match the steps paintEvent takes down the card, or the last line would
// not fit. The width hardly matters, since the horizontal policy ignores it.
QSize StatCard::sizeHint() const {
    const qreal h = kPadding + lineHeight(kitFont(kLabelPx)) + 4 +
                    lineHeight(kitFont(kValuePx, QFont::Bold)) + 2 +
                    lineHeight(kitFont(kSubLabelPx)) + kPadding;
    return {100, int(std::ceil(h))};
}

// Leaves 24 pixels for text between the paddings, and keeps the full height because the lines
// cannot be squeezed.
QSize StatCard::minimumSizeHint() const {
    return {2 * kPadding + 24, sizeHint().height()};
}

void StatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A stroke is centred on its path, so the half-pixel inset keeps the outer half of a one-pixel
    // border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_highlighted) {
        p.setPen(QPen(rgba(_colors.accent), kBorderWidth));
        p.setBrush(withOpacity(_colors.accent, 0.2));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(_colors.card));
    }
    p.drawRoundedRect(box, kRadius, kRadius);

    const qreal inner = width() - 2.0 * kPadding;
    const QFont labelFont = kitFont(kLabelPx);
    // A long value shrinks to the card's inner width before any of it is cut off.
    const QFont valueFont = fittedFont(_value, kValuePx, QFont::Bold, inner);
    const QFont subFont = kitFont(kSubLabelPx);
    // Measured at the full size even when the value was shrunk, so the line below it sits at the
    // same height on neighbouring cards.
    const qreal valueLine = lineHeight(kitFont(kValuePx, QFont::Bold));
    qreal y = kPadding;
    drawLine(p, QRectF(kPadding, y, inner, lineHeight(labelFont)), _label, labelFont, rgba(kWhite),
             Qt::AlignHCenter);
    y += lineHeight(labelFont) + 4;
    drawLine(p, QRectF(kPadding, y, inner, valueLine), _value, valueFont,
             rgba(_highlighted ? _colors.accent : kWhite), Qt::AlignHCenter);
    y += valueLine + 2;
    drawLine(p, QRectF(kPadding, y, inner, lineHeight(subFont)), _subLabel, subFont, rgba(kDimmed),
             Qt::AlignHCenter);

    // Drawn last, so the ring lies over the fill and the border.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(kWhite, 0.7), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1, kRadius - 1);
    }
}

void StatCard::changeEvent(QEvent* event) {
    // Line heights come from the font, so the layout has to ask for the size hint again as well as
    // repaint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// --- DayBar --------------------------------------------------------------------------------

DayBar::DayBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Shown a moment after the focus arrives: a tooltip closes on any key, so one shown at once
    // would go with the release of the arrow key that moved here.
    _tooltipLater.setSingleShot(true);
    _tooltipLater.setInterval(kTooltipDelayMs);
    // Focus may have moved during the delay, and a bar without a day has an empty tooltip, so both
    // are checked when the timer fires. The text appears at the top of the bar, not at the mouse.
    connect(&_tooltipLater, &QTimer::timeout, this, [this] {
        if (hasFocus() && !toolTip().isEmpty())
            QToolTip::showText(mapToGlobal(QPoint(width() / 2, int(barRect().top()))), toolTip(),
                               this);
    });
}

// Holds what is painted. The tooltip and accessible texts are set separately by WeekChart, so they
// are updated even when this returns early.
void DayBar::setDay(const QString& label, qint64 sessions, double fraction, bool isToday) {
    if (label == _label && sessions == _sessions && fraction == _fraction && isToday == _isToday)
        return;
    _label = label;
    _sessions = sessions;
    _fraction = std::clamp(fraction, 0.0, 1.0);
    _isToday = isToday;
    update();
}

void DayBar::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

// Measured in bold for all bars, though only today's label is bold. Otherwise today's bar could
// stand on a different line from its neighbours.
qreal DayBar::labelLineHeight() const {
    return lineHeight(kitFont(kLabelPx, QFont::Bold));
}

// Worked out from the bottom up: the label line and its gap are taken off the height, and the bar
// grows upward from there. Painting and the tooltip position both use this rectangle.
QRectF DayBar::barRect() const {
    const double h = barHeight(_fraction);
    const double bottom = height() - labelLineHeight() - kLabelGap;
    return {(width() - kBarWidth) / 2.0, bottom - h, kBarWidth, h};
}

QSize DayBar::sizeHint() const {
    return {int(kBarWidth) + 8, kChartHeight};
}

void DayBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF bar = barRect();
    // Limited to half the height, so that a very short bar keeps properly rounded ends.
    const qreal radius = std::min(kBarRadius, bar.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(_isToday ? rgba(_colors.accent) : withOpacity(_colors.accent, 0.5));
    p.drawRoundedRect(bar, radius, radius);

    // A day without sessions shows its stub without a number. Otherwise the count stands just
    // above the bar and moves with its height.
    if (_sessions > 0) {
        const QFont countFont = kitFont(kCountPx);
        const qreal h = lineHeight(countFont);
        drawLine(p, QRectF(0, bar.top() - kCountGap - h, width(), h), QString::number(_sessions),
                 countFont, rgba(kDimmed), Qt::AlignHCenter);
    }

    const QFont labelFont = kitFont(kLabelPx, _isToday ? QFont::Bold : QFont::Normal);
    const qreal lh = labelLineHeight();
    drawLine(p, QRectF(0, height() - lh, width(), lh), _label, labelFont,
             _isToday ? rgba(_colors.accent) : rgba(kDimmed), Qt::AlignHCenter);

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(kWhite, 0.7), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

// Scrolls the bar into view before starting the tooltip timer, so the tooltip's position is worked
// out where the bar ends up.
void DayBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    ensureVisibleInScrollArea(this);
    // Keyboard users get the tooltip that hovering shows.
    _tooltipLater.start();
    update();
}

void DayBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Stops a tooltip that is still waiting; hiding alone would miss one that has not been shown
    // yet.
    _tooltipLater.stop();
    QToolTip::hideText();
    update();
}

void DayBar::changeEvent(QEvent* event) {
    // A repaint is enough here: the size hint is made of constants and does not follow the font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        update();
    QWidget::changeEvent(event);
}

// --- WeekChart -----------------------------------------------------------------------------

WeekChart::WeekChart(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kChartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The seven bars are made once and reused for each week. StatsSheet takes the first and the
    // last of them for its tab order, so the list must be filled by the time the constructor
    // returns.
    for (int i = 0; i < 7; ++i)
        _bars.append(new DayBar(this));
    for (int i = 1; i < 7; ++i)
        setTabOrder(_bars[i - 1], _bars[i]);
}

// Expects the days oldest first, with today as the last entry. Bar heights are relative to the
// busiest of the given days.
void WeekChart::setWeek(const QList<HistoryEntry>& days, const S& s, const QString& languageCode) {
    QList<qint64> sessions;
    for (const HistoryEntry& day : days)
        sessions.append(day.pomodoros);
    const QList<double> fractions = barFractions(sessions);
    const QLocale locale(languageCode);
    for (int i = 0; i < _bars.size(); ++i) {
        DayBar* bar = _bars[i];
        // With fewer than seven days the remaining bars are blanked, which also keeps the lookups
        // in days and fractions within bounds.
        if (i >= days.size()) {
            bar->setDay({}, 0, 0, false);
            bar->setToolTip({});
            bar->setAccessibleName({});
            continue;
        }
        const HistoryEntry& day = days[i];
        // Today is the rightmost day: the history's own today.
        bar->setDay(dayName(s, day.date), day.pomodoros, fractions[i], i == days.size() - 1);
        const QDate date = QDate::fromString(day.date, Qt::ISODate);
        // A date that cannot be parsed is shown as its raw key.
        const QString when =
            date.isValid() ? westernDigits(locale.toString(date, QLocale::LongFormat)) : day.date;
        // The text function takes an int, so a larger count is capped first instead of wrapping to
        // a wrong number.
        const QString sessionsText = s.nSessions(int(std::min<qint64>(day.pomodoros, INT_MAX)));
        bar->setToolTip(when + QLatin1Char('\n') + sessionsText + QStringLiteral(" · ") +
                        L10nHelper::formatDuration(s, day.focusTimeMs));
        bar->setAccessibleName(when + QStringLiteral(", ") + sessionsText);
        bar->setAccessibleDescription(L10nHelper::formatDuration(s, day.focusTimeMs));
    }
}

void WeekChart::setColors(const AppColors& colors) {
    for (DayBar* bar : _bars)
        bar->setColors(colors);
}

// Spreads seven bars with eight equal gaps, counting both edges. With bars 30 wide in a width of
// 370 the gap is (370 - 210) / 8 = 20, and the centres are 35, 85 and so on up to 335. If the bars
// do not fit, the gap is 0 and they run on past the width.
QList<double> WeekChart::columnCentres(double width) {
    const int n = 7;
    const double gap = std::max(0.0, (width - n * kBarWidth) / (n + 1));
    QList<double> centres;
    for (int i = 0; i < n; ++i)
        centres.append(gap * (i + 1) + kBarWidth * i + kBarWidth / 2);
    return centres;
}

QSize WeekChart::sizeHint() const {
    // Seven bars and the eight gaps around them, at 12 pixels a gap.
    return {7 * int(kBarWidth) + 8 * 12, kChartHeight};
}

// Gives each bar widget a slot of one bar plus one gap, so neighbours touch and the space between
// bars belongs to a day too. With a bar of 30 and a gap of 20 the slots are 50 wide and the first
// runs from 10 to 60.
void WeekChart::placeBars() {
    const QList<double> centres = columnCentres(width());
    const double slot = std::max(kBarWidth, (width() - 7 * kBarWidth) / 8 + kBarWidth);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < _bars.size(); ++i) {
        // In a right-to-left layout the first day takes the last centre, so the days run from the
        // right and today ends up leftmost.
        const double centre = centres[rtl ? _bars.size() - 1 - i : i];
        _bars[i]->setGeometry(int(std::lround(centre - slot / 2)), 0, int(std::lround(slot)),
                              height());
    }
}

void WeekChart::resizeEvent(QResizeEvent*) {
    placeBars();
}

void WeekChart::changeEvent(QEvent* event) {
    // A change of direction need not change the size, so no resize event can be relied on to move
    // the bars.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeBars();
    QWidget::changeEvent(event);
}

void WeekChart::keyPressEvent(QKeyEvent* event) {
    // Left and right move between the days as they are laid out.
    const int index = _bars.indexOf(qobject_cast<DayBar*>(focusWidget()));
    // Other keys, or a focus that is not on a bar, are passed on to the parent.
    if (index < 0 || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        event->ignore();
        return;
    }
    // True when the key moves to a later day. Right does so in a left-to-right layout; in a
    // right-to-left one Left does, because the days are mirrored.
    const bool towardsEnd =
        (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
    // Stops at both ends instead of wrapping round: Right on the last day stays there, and the key
    // still counts as handled.
    const int next = std::clamp(index + (towardsEnd ? 1 : -1), 0, int(_bars.size()) - 1);
    _bars[next]->setFocus(Qt::OtherFocusReason);
    event->accept();
}

// --- CategoryRow ---------------------------------------------------------------------------

CategoryRow::CategoryRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

// Leaves the value text as it was. Rows are reused between refreshes, so the caller has to set or
// clear that text as well.
void CategoryRow::setCategory(const QString& id, const QString& name, qint64 count, double fill) {
    _id = id;
    _name = name;
    _count = count;
    _fill = std::clamp(fill, 0.0, 1.0);
    update();
}

void CategoryRow::setValueText(const QString& text) {
    _valueText = text;
    update();
}

void CategoryRow::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

// Computed for left-to-right and then mirrored within the row: a square 40 wide at x 0 in a row
// 200 wide moves to x 160 in right-to-left.
QRectF CategoryRow::squareRect() const {
    const QRectF r(0, (height() - kSquare) / 2.0, kSquare, kSquare);
    return QStyle::visualRect(layoutDirection(), rect(), r.toRect());
}

// Fills the width left beside the square and ends 8 pixels above the bottom of the row. In a row
// narrower than the square the width becomes 0, not negative.
QRectF CategoryRow::trackRect() const {
    const qreal left = kSquare + kGap;
    const QRectF r(left, height() - 8.0 - kBarHeight, std::max<qreal>(0, width() - left),
                   kBarHeight);
    return QStyle::visualRect(layoutDirection(), rect(), r.toRect());
}

// The filled part grows from the reading side: with a track of 200 and a fill of 0.25 it covers
// the left 50 pixels, or the right 50 in a right-to-left layout.
QRectF CategoryRow::fillRect() const {
    QRectF track = trackRect();
    const qreal w = track.width() * _fill;
    if (layoutDirection() == Qt::RightToLeft)
        track.setLeft(track.right() - w);
    else
        track.setWidth(w);
    return track;
}

QSize CategoryRow::sizeHint() const {
    return {200, kHeight};
}

void CategoryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);

    const QRectF square = squareRect();
    p.setBrush(withOpacity(_colors.accent, 0.2));
    p.drawRoundedRect(square, kSquareRadius, kSquareRadius);
    paintIcon(p, square, icon(), kIconPx, rgba(_colors.accent));

    const QRectF track = trackRect();
    p.setBrush(rgba(_colors.card));
    p.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    const QRectF filled = fillRect();
    // With nothing to fill, the plain track remains.
    if (filled.width() > 0) {
        p.setBrush(rgba(_colors.accent));
        p.drawRoundedRect(filled, kBarHeight / 2.0, kBarHeight / 2.0);
    }

    // The name and the count share the line above the bar.
    const QFont countFont = kitFont(kNamePx, QFont::Bold);
    const QFont nameFont = kitFont(kNamePx);
    const QString count = valueText();
    // Rounded up because drawLine shortens text wider than its box, and a lost fraction of a pixel
    // could turn the end of the number into an ellipsis.
    const qreal countWidth = std::ceil(QFontMetricsF(countFont).horizontalAdvance(count));
    const qreal lineTop = 2;
    const qreal lh = std::max(lineHeight(nameFont), lineHeight(countFont));
    // Takes its sides from the track, which is already mirrored, so the text lines up with the bar
    // below in both directions.
    const QRectF line(track.left(), lineTop, track.width(), lh);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF countBox = line;
    QRectF nameBox = line;
    // The count gets its measured width at the far end and the name takes the rest, less a gap.
    // When space is short it is therefore the name that is cut.
    if (rtl) {
        countBox.setRight(line.left() + countWidth);
        nameBox.setLeft(line.left() + countWidth + kGap);
    } else {
        countBox.setLeft(line.right() - countWidth);
        nameBox.setRight(line.right() - countWidth - kGap);
    }
    drawLine(p, nameBox, _name, nameFont, rgba(kWhite), Qt::AlignLeading);
    drawLine(p, countBox, count, countFont, rgba(_colors.accent), Qt::AlignTrailing);

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(kWhite, 0.7), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
}

// --- CategoryBreakdown ---------------------------------------------------------------------

CategoryBreakdown::CategoryBreakdown(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(kRowGap);
}

// Shows sessions per category, largest first, with each bar relative to the largest. Unlike
// setTimes it keeps entries whose count is zero.
void CategoryBreakdown::setCounts(const CategoryCounts& counts, const S& s) {
    const CategoryCounts sorted = sortedByCount(counts);
    _emptyText = s.noCategoryData();
    // With no rows the widget paints a message itself, so that message becomes its accessible
    // name. Once there are rows they carry their own names, and this one is cleared.
    setAccessibleName(sorted.isEmpty() ? _emptyText : QString());
    setRowCount(sorted.size());
    const qint64 top = sorted.isEmpty() ? 0 : sorted.first().second;
    for (int i = 0; i < sorted.size(); ++i) {
        const auto& [id, count] = sorted[i];
        CategoryRow* row = _rows[i];
        const QString name = L10nHelper::categoryName(s, id);
        row->setCategory(id, name, count, breakdownFill(count, top));
        // Removes a text that setTimes may have left on a reused row.
        row->setValueText({});
        row->setAccessibleName(name + QStringLiteral(", ") +
                               s.nSessions(int(std::min<qint64>(count, INT_MAX))));
    }
    // The number of rows may have changed, and with it the height; the repaint draws or removes
    // the empty message.
    updateGeometry();
    update();
}

// Grows or shrinks the list at its end and keeps the other rows, so going from 5 to 3 deletes the
// last two. Deleting a row also takes it out of the layout.
void CategoryBreakdown::setRowCount(qsizetype count) {
    while (_rows.size() > count)
        delete _rows.takeLast();
    while (_rows.size() < count) {
        auto* row = new CategoryRow(this);
        // setColors reaches the rows that exist at the time, so a new one needs the stored colours
        // here.
        row->setColors(_colors);
        _layout->addWidget(row);
        _rows.append(row);
    }
}

// Shows focus time per category with its share of the whole. Entries without time are dropped
// first, so if none is left the empty message appears.
void CategoryBreakdown::setTimes(const CategoryCounts& milliseconds, const S& s) {
    CategoryCounts sorted;
    for (const auto& entry : milliseconds)
        if (entry.second > 0)
            sorted.append(entry);
    sorted = sortedByCount(sorted);
    _emptyText = s.noCategoryData();
    setAccessibleName(sorted.isEmpty() ? _emptyText : QString());
    setRowCount(sorted.size());
    // Shares are of the sum, while bar lengths are relative to the largest entry: 60, 30 and 30
    // minutes read 50%, 25% and 25%, with bars at 1, 0.5 and 0.5.
    qint64 whole = 0;
    for (const auto& entry : sorted)
        whole += entry.second;
    const qint64 top = sorted.isEmpty() ? 0 : sorted.first().second;
    for (int i = 0; i < sorted.size(); ++i) {
        const auto& [id, ms] = sorted[i];
        CategoryRow* row = _rows[i];
        const QString name = L10nHelper::categoryName(s, id);
        // Each share is rounded on its own, so they need not add up to 100: three equal times show
        // 33% each.
        const int percent = whole > 0 ? int(std::lround(100.0 * double(ms) / double(whole))) : 0;
        // A plain sign: the locale's may carry direction marks that upset the measured width.
        const QString share = QString::number(percent) + QLatin1Char('%');
        const QString time = L10nHelper::formatDuration(s, ms);
        row->setCategory(id, name, ms, breakdownFill(ms, top));
        row->setValueText(time + QStringLiteral(" · ") + share);
        row->setAccessibleName(name + QStringLiteral(", ") + time + QStringLiteral(", ") + share);
    }
    updateGeometry();
    update();
}

// Stored as well as passed on, because rows added later and the box behind the empty message use
// the stored colours.
void CategoryBreakdown::setColors(const AppColors& colors) {
    _colors = colors;
    for (CategoryRow* row : _rows)
        row->setColors(colors);
    update();
}

// Without rows the layout has no height of its own, so a fixed one makes room for the empty
// message.
QSize CategoryBreakdown::sizeHint() const {
    if (_rows.isEmpty())
        return {200, kEmptyHeight};
    return _layout->sizeHint();
}

// With rows present they do all the drawing. The box and its message are painted here just for the
// empty state.
void CategoryBreakdown::paintEvent(QPaintEvent*) {
    if (!_rows.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(_colors.card));
    p.drawRoundedRect(QRectF(rect()), kEmptyRadius, kEmptyRadius);
    // Inset by 16 pixels on both sides, so a long message is shortened before it reaches the
    // rounded corners.
    drawLine(p, QRectF(rect()).adjusted(16, 0, -16, 0), _emptyText, kitFont(kEmptyPx),
             rgba(kDimmed), Qt::AlignHCenter);
}

} // namespace qb::stats
