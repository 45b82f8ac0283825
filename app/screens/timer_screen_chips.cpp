/*
 * Draws three pill-shaped chips by hand and sizes each one to its text. Setters return early when
 * nothing changes; otherwise they store the value and request a repaint, preceded by a layout pass
 * when the size can change. sizeHint and paintEvent measure separately, with the same fonts, gaps
 * and padding, so a change to one needs the same change in the other. In paintEvent the measured
 * widths go through rowLefts, which turns them into left edges and mirrors the row for
 * right-to-left languages.
 */
#include "timer_screen_chips.h"

#include "widgets/kit/view_support.h"

#include "l10n/language_fonts.h"
#include "widgets/kit/icon_font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace qb {

namespace {

const QString kFire = QStringLiteral("\U0001F525");
constexpr int kStreakGapAfterEmoji = 6;
constexpr int kStreakGapAfterNumber = 4;
constexpr int kCategoryGap = 2;
constexpr int kBreakGap = 8;

// Left edges of items of the given widths placed in a row from `start` with the given gaps,
// right to left when the direction says so.
std::vector<qreal> rowLefts(const std::vector<qreal>& widths, const std::vector<qreal>& gaps,
                            qreal start, qreal end, Qt::LayoutDirection direction) {
    std::vector<qreal> lefts;
    // With widths 20 and 30, a gap of 6, start 14 and end 100, left to right gives 14 and 40;
    // right to left gives 80 and 44. The first item stays first in reading order either way.
    qreal x = direction == Qt::RightToLeft ? end : start;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (direction == Qt::RightToLeft) {
            // The results are left edges in both directions, so here the width comes off before
            // the edge is stored, while the other branch stores first and then advances.
            x -= widths[i];
            lefts.push_back(x);
        } else {
            lefts.push_back(x);
            x += widths[i];
        }
        // The last item normally has no gap after it. A surplus gap does no harm either, since x
        // is not read again once the last edge is stored.
        if (i < gaps.size())
            x += direction == Qt::RightToLeft ? -gaps[i] : gaps[i];
    }
    return lefts;
}

// The fractional advance is kept so that callers can add up several parts and round up once,
// instead of gathering a rounding error per part.
qreal textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

QFont emojiAt(int pixelSize) {
    return emojiFont(kitFont(pixelSize));
}

} // namespace

// --- StreakChip -------------------------------------------------------------------------

StreakChip::StreakChip(QWidget* parent) : KitButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Fixed in both directions makes a layout use sizeHint exactly, so a change of content shows
    // at its right size only after updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StreakChip::setStreak(qint64 days) {
    if (days == _streak)
        return;
    // Compares digit counts, so it is also true when the number gets shorter: 9 to 10 and 120 to 0
    // both request a new layout, 10 to 11 only a repaint.
    const bool wider = QString::number(days).size() != QString::number(_streak).size();
    _streak = days;
    // The chip paints its own text, so assistive technology learns it from this name. Number and
    // label arrive through separate setters, and each rebuilds the whole name from both fields.
    setAccessibleName(QString::number(_streak) + QLatin1Char(' ') + _label);
    if (wider)
        updateGeometry();
    update();
}

void StreakChip::setLabel(const QString& label) {
    if (label == _label)
        return;
    _label = label;
    setAccessibleName(QString::number(_streak) + QLatin1Char(' ') + _label);
    updateGeometry();
    update();
}

// Colours do not affect the size, so a repaint is enough.
void StreakChip::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

QSize StreakChip::sizeHint() const {
    const QFont emoji = emojiAt(kEmojiPx);
    const QFont number = kitFont(kNumberPx, QFont::Bold);
    const QFont label = kitFont(kLabelPx);
    // Rounding up before adding the padding keeps the text from losing a fraction of a pixel: a
    // content width of 57.3 becomes 58, plus 14 on each side makes 86.
    const qreal w = textWidth(emoji, kFire) + kStreakGapAfterEmoji +
                    textWidth(number, QString::number(_streak)) + kStreakGapAfterNumber +
                    textWidth(label, _label);
    const qreal h = std::max({QFontMetricsF(emoji).height(), QFontMetricsF(number).height(),
                              QFontMetricsF(label).height()});
    return {int(std::ceil(w)) + 2 * kPadX, int(std::ceil(h)) + 2 * kPadY};
}

void StreakChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // As a QRectF its right() is left plus width, the true edge, whereas QRect::right() would be
    // one pixel less.
    const QRectF r = rect();
    paintPill(p, r, QColor::fromRgba(_colors.surface));
    // Goes over the surface pill and under the text; painted first, it would be covered by the
    // opaque surface colour.
    paintPill(p, r, stateVeil(QColor::fromRgba(_colors.text)));

    const QFont emoji = emojiAt(kEmojiPx);
    const QFont number = kitFont(kNumberPx, QFont::Bold);
    const QFont label = kitFont(kLabelPx);
    const QString count = QString::number(_streak);
    const std::vector<qreal> widths = {textWidth(emoji, kFire), textWidth(number, count),
                                       textWidth(label, _label)};
    // In a chip 86 wide the row runs from 14 to 72, or from 72 back to 14 when mirrored.
    const std::vector<qreal> lefts =
        rowLefts(widths, {kStreakGapAfterEmoji, kStreakGapAfterNumber}, r.left() + kPadX,
                 r.right() - kPadX, layoutDirection());
    // Each box has the full height of the chip, so centring lines up the differently sized fonts
    // on one middle line. TextDontClip lets a glyph reach slightly past its measured advance
    // without being cut.
    const auto box = [&](size_t i) { return QRectF(lefts[i], r.top(), widths[i], r.height()); };
    p.setFont(emoji);
    p.setPen(QColor::fromRgba(_colors.text));
    p.drawText(box(0), Qt::AlignCenter | Qt::TextDontClip, kFire);
    p.setFont(number);
    p.setPen(QColor::fromRgba(_colors.warning));
    p.drawText(box(1), Qt::AlignCenter | Qt::TextDontClip, count);
    p.setFont(label);
    p.setPen(QColor::fromRgba(_colors.textDim));
    p.drawText(box(2), Qt::AlignCenter | Qt::TextDontClip, _label);
}

void StreakChip::changeEvent(QEvent* event) {
    // Fonts are built anew at each measurement, so there is no cached one to refresh here. A
    // direction change matters because rowLefts reverses the order.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        update();
    }
    KitButton::changeEvent(event);
}

// --- CategoryChip -----------------------------------------------------------------------

CategoryChip::CategoryChip(QWidget* parent) : KitButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Keeps the name as given; capitals and shortening are applied in shownText, so name() still
// returns the full text.
void CategoryChip::setName(const QString& name) {
    if (name == _name)
        return;
    _name = name;
    updateGeometry();
    update();
}

void CategoryChip::setInteractive(bool interactive) {
    if (interactive == _interactive)
        return;
    _interactive = interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // mousePressEvent stops only later presses. One already under way when the chip becomes
    // passive has to be released here, or the button would stay down.
    if (!interactive)
        setDown(false);
    // The arrow and its gap come or go with the flag, a difference of 22 pixels in width.
    updateGeometry();
    update();
}

void CategoryChip::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

QString CategoryChip::shownText() const {
    // Capitals are usually wider than small letters, so the text is converted before it is
    // measured against the limit, with the same bold font that paints it.
    return QFontMetrics(kitFont(kTextPx, QFont::Bold))
        .elidedText(oneLine(_name).toUpper(), Qt::ElideRight, kMaxTextWidth);
}

QSize CategoryChip::sizeHint() const {
    const QFont font = kitFont(kTextPx, QFont::Bold);
    qreal w = textWidth(font, shownText());
    if (_interactive)
        w += kCategoryGap + kArrowPx;
    // The arrow counts towards the height even when it is hidden, so switching the flag changes
    // the width of the chip but not its height.
    const qreal h = std::max<qreal>(QFontMetricsF(font).height(), kArrowPx);
    return {int(std::ceil(w)) + 2 * kPadX, int(std::ceil(h)) + 2 * kPadY};
}

void CategoryChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    const QColor accent = QColor::fromRgba(_colors.accent);
    paintPill(p, r, QColor::fromRgba(_colors.surface));
    // A passive chip gets no veil, so it gives no visual response that would suggest it can be
    // clicked.
    if (_interactive)
        paintPill(p, r, stateVeil(accent));

    const QFont font = kitFont(kTextPx, QFont::Bold);
    const QString text = shownText();
    std::vector<qreal> widths = {textWidth(font, text)};
    // The second entry exists only while interactive; lefts[1] further down relies on the same
    // condition.
    if (_interactive)
        widths.push_back(kArrowPx);
    const std::vector<qreal> lefts =
        rowLefts(widths, {kCategoryGap}, r.left() + kPadX, r.right() - kPadX, layoutDirection());
    p.setFont(font);
    p.setPen(accent);
    p.drawText(QRectF(lefts[0], r.top(), widths[0], r.height()), Qt::AlignCenter | Qt::TextDontClip,
               text);
    // Half the icon size is taken off the middle to centre it: in a chip 32 high the arrow starts
    // at 6. Mirrored, it sits to the left of the name.
    if (_interactive)
        paintIcon(p, QRectF(lefts[1], r.center().y() - kArrowPx / 2.0, kArrowPx, kArrowPx),
                  Icons::arrowDropDown, kArrowPx, accent);
}

void CategoryChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        update();
    }
    KitButton::changeEvent(event);
}

void CategoryChip::mousePressEvent(QMouseEvent* event) {
    // While the timer runs the chip only shows the category.
    if (!_interactive) {
        // Accepting the press keeps it from going on to the parent widget, and skipping the base
        // handler leaves the button up, so no click follows.
        event->accept();
        return;
    }
    KitButton::mousePressEvent(event);
}

// --- BreakChip --------------------------------------------------------------------------

BreakChip::BreakChip(const QString& text, const AppColors& colors, QWidget* parent)
    : QWidget(parent), _text(text), _colors(colors) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BreakChip::setText(const QString& text) {
    if (text == _text)
        return;
    _text = text;
    updateGeometry();
    update();
}

void BreakChip::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

QSize BreakChip::sizeHint() const {
    const QFont font = kitFont(kTextPx, QFont::Bold);
    // A text 90.2 wide gives 20 + 8 + 90.2 = 118.2, rounded up to 119, plus 40 of padding: 159.
    // The height is at least the 20 of the icon plus 24.
    const qreal w = kIconPx + kBreakGap + textWidth(font, _text);
    const qreal h = std::max<qreal>(QFontMetricsF(font).height(), kIconPx);
    return {int(std::ceil(w)) + 2 * kPadX, int(std::ceil(h)) + 2 * kPadY};
}

void BreakChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    // accentDim is translucent in the theme palettes, so what lies behind the chip shows through
    // the pill.
    paintPill(p, r, QColor::fromRgba(_colors.accentDim));
    const QFont font = kitFont(kTextPx, QFont::Bold);
    const std::vector<qreal> widths = {qreal(kIconPx), textWidth(font, _text)};
    // The icon is the first item, so it lands at the right end in a right-to-left layout.
    const std::vector<qreal> lefts =
        rowLefts(widths, {kBreakGap}, r.left() + kPadX, r.right() - kPadX, layoutDirection());
    const QColor accent = QColor::fromRgba(_colors.accent);
    paintIcon(p, QRectF(lefts[0], r.center().y() - kIconPx / 2.0, kIconPx, kIconPx),
              Icons::localCafe, kIconPx, accent);
    p.setFont(font);
    p.setPen(accent);
    p.drawText(QRectF(lefts[1], r.top(), widths[1], r.height()), Qt::AlignCenter | Qt::TextDontClip,
               _text);
}

void BreakChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        // Needed although the text is unchanged: a new font can alter its width, and a new
        // direction swaps icon and text.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qb
