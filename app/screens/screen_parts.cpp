/*
 * Paints three pill-shaped chips and a wrapped text, and cross-fades one child widget into
 * another. The chips share one scheme: `sizeHint` adds up widths, gaps and padding, and
 * `paintEvent` places the same parts with `rowLefts`, so a font, gap or padding changed in one
 * must be changed in the other. Colour setters only repaint, while changes of text also ask for a
 * new layout. `CrossFadeSlot` holds up to two children during a fade and deletes the outgoing one
 * at its end.
 */
#include "screen_parts.h"

#include "l10n/language_fonts.h"
#include "widgets/kit/icon_font.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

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
    // Right to left, x starts at the end and each width is taken off before the edge is stored.
    // With widths 20 and 30, a gap of 5, start 10 and end 100, the lefts are 10 and 35 left to
    // right, but 80 and 45 right to left. The result keeps the input's order, so an index means
    // the same item in both directions.
    std::vector<qreal> lefts;
    qreal x = direction == Qt::RightToLeft ? end : start;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (direction == Qt::RightToLeft) {
            x -= widths[i];
            lefts.push_back(x);
        } else {
            lefts.push_back(x);
            x += widths[i];
        }
        // A gap after the last item moves no edge, so the gap list may be longer than needed, as
        // for a category chip without its arrow.
        if (i < gaps.size())
            x += direction == Qt::RightToLeft ? -gaps[i] : gaps[i];
    }
    return lefts;
}

qreal textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

QFont emojiAt(int pixelSize) {
    return emojiFont(kitFont(pixelSize));
}

} // namespace

void paintPill(QPainter& p, const QRectF& r, const QColor& fill) {
    // The painter is left with no pen and this brush, so callers must set a pen before they draw
    // text.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
}

// --- StreakChip -------------------------------------------------------------------------

StreakChip::StreakChip(QWidget* parent) : KitButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    // A fixed policy holds the chip at its size hint, so whatever changes the hint must also call
    // `updateGeometry`.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StreakChip::setStreak(qint64 days) {
    if (days == _streak)
        return;
    // Only a new digit count asks for a layout: 9 to 10 does, 10 to 11 just repaints.
    const bool wider = QString::number(days).size() != QString::number(_streak).size();
    _streak = days;
    if (wider)
        updateGeometry();
    update();
}

void StreakChip::setLabel(const QString& label) {
    if (label == _label)
        return;
    _label = label;
    updateGeometry();
    update();
}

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
    const QRectF r = rect();
    paintPill(p, r, QColor::fromRgba(_colors.surface));
    paintPill(p, r, stateVeil(QColor::fromRgba(_colors.text)));

    const QFont emoji = emojiAt(kEmojiPx);
    const QFont number = kitFont(kNumberPx, QFont::Bold);
    const QFont label = kitFont(kLabelPx);
    const QString count = QString::number(_streak);
    const std::vector<qreal> widths = {textWidth(emoji, kFire), textWidth(number, count),
                                       textWidth(label, _label)};
    const std::vector<qreal> lefts =
        rowLefts(widths, {kStreakGapAfterEmoji, kStreakGapAfterNumber}, r.left() + kPadX,
                 r.right() - kPadX, layoutDirection());
    // Each box is as wide as its measured text, and clipping is off so that glyphs reaching past
    // their advance width stay whole.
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
    // A chip held down at this moment is released, since it no longer acts as a button.
    if (!interactive)
        setDown(false);
    updateGeometry();
    update();
}

void CategoryChip::setColors(const AppColors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}

QSize CategoryChip::sizeHint() const {
    const QFont font = kitFont(kTextPx, QFont::Bold);
    qreal w = textWidth(font, shownText());
    if (_interactive)
        w += kCategoryGap + kArrowPx;
    // The arrow's height counts even when it is not drawn, so the chip keeps its height when it
    // switches between the two modes.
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
    if (_interactive)
        paintPill(p, r, stateVeil(accent));

    const QFont font = kitFont(kTextPx, QFont::Bold);
    const QString text = shownText();
    std::vector<qreal> widths = {textWidth(font, text)};
    // Only now does `lefts` get a second entry, so the arrow's drawing below must test the same
    // flag before it reads `lefts[1]`.
    if (_interactive)
        widths.push_back(kArrowPx);
    const std::vector<qreal> lefts =
        rowLefts(widths, {kCategoryGap}, r.left() + kPadX, r.right() - kPadX, layoutDirection());
    p.setFont(font);
    p.setPen(accent);
    p.drawText(QRectF(lefts[0], r.top(), widths[0], r.height()), Qt::AlignCenter | Qt::TextDontClip,
               text);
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
        // Accepted, so the press does not go on to the parent, and kept from the button base, so
        // it does not become a click.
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
    const qreal w = kIconPx + kBreakGap + textWidth(font, _text);
    const qreal h = std::max<qreal>(QFontMetricsF(font).height(), kIconPx);
    return {int(std::ceil(w)) + 2 * kPadX, int(std::ceil(h)) + 2 * kPadY};
}

void BreakChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    paintPill(p, r, QColor::fromRgba(_colors.accentDim));
    const QFont font = kitFont(kTextPx, QFont::Bold);
    // The icon comes first: left of the text, or right of it in a right-to-left layout.
    const std::vector<qreal> widths = {qreal(kIconPx), textWidth(font, _text)};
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
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// --- CrossFadeSlot ----------------------------------------------------------------------

namespace {
// The standard ease-in-out: a cubic Bezier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment has to end at (1, 1) for the curve to reach the end value when the time is up.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Makes the effect on first use and reuses it for the later steps of a fade; the widget owns it.
// Null is allowed because one side of a fade can be empty.
void setOpacity(QWidget* w, qreal opacity) {
    if (!w)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}
} // namespace

CrossFadeSlot::CrossFadeSlot(int durationMs, QWidget* parent) : QWidget(parent) {
    _fade = new QVariantAnimation(this);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    _fade->setDuration(durationMs);
    _fade->setEasingCurve(easeInOut());
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // A value reported outside a run would put an opacity effect back on a child that
        // `finishFade` has cleared.
        if (_fade->state() != QAbstractAnimation::Running)
            return;
        const qreal t = v.toReal();
        setOpacity(_current, t);
        setOpacity(_outgoing, 1.0 - t);
    });
    connect(_fade, &QVariantAnimation::finished, this, &CrossFadeSlot::finishFade);
}

// The slot takes over the child and deletes the one before it, at once without a fade or else when
// the fade ends. Callers must not use the previous child afterwards, nor pass the current one in
// again. Null empties the slot.
void CrossFadeSlot::setChild(QWidget* child, bool animate) {
    // A change during a fade ends that fade first.
    if (_fade->state() == QAbstractAnimation::Running) {
        // Stopping early emits no `finished`, so the clean-up is called by hand. If B is still
        // fading in over A when C arrives, A is deleted, B becomes fully opaque, and then B fades
        // out under C.
        _fade->stop();
        finishFade();
    }
    _outgoing = _current;
    _current = child;
    if (child) {
        // A widget is hidden when its parent changes, which is why both paths below call `show`.
        child->setParent(this);
        centre(child);
    }
    updateGeometry();
    // With nothing to fade from, even an animated change shows the child at once.
    if (!animate || !_outgoing) {
        delete _outgoing.data();
        if (child)
            child->show();
        return;
    }
    // Set before `show`, so that the new child does not appear at full opacity first.
    setOpacity(child, 0.0);
    setOpacity(_outgoing, 1.0);
    if (child) {
        child->show();
        child->raise();
    }
    _fade->start();
}

bool CrossFadeSlot::isFading() const {
    return _fade->state() == QAbstractAnimation::Running;
}

void CrossFadeSlot::finishFade() {
    delete _outgoing.data();
    // Outside a fade the child draws directly: an opacity effect would cost an off-screen
    // rendering on every repaint.
    if (_current)
        _current->setGraphicsEffect(nullptr);
    // The outgoing child no longer counts in the size hint, so the slot may shrink now.
    updateGeometry();
}

QSize CrossFadeSlot::sizeHint() const {
    // Covers both children during a fade: hints of 100x40 and 60x50 give 100x50.
    QSize s(0, 0);
    for (const QWidget* w : {_current.data(), _outgoing.data()})
        if (w)
            s = s.expandedTo(w->sizeHint());
    return s;
}

void CrossFadeSlot::centre(QWidget* child) {
    // A child with a larger hint is cut down to the slot, so the offsets do not go negative. A
    // child 80 wide in a slot 200 wide starts at 60.
    const QSize s = child->sizeHint().boundedTo(size());
    child->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

void CrossFadeSlot::resizeEvent(QResizeEvent* event) {
    for (QWidget* w : {_current.data(), _outgoing.data()})
        if (w)
            centre(w);
    QWidget::resizeEvent(event);
}

// --- WrappedText ------------------------------------------------------------------------

WrappedText::WrappedText(int pixelSize, QWidget* parent) : QWidget(parent), _pixelSize(pixelSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask `heightForWidth` only when this flag is set; without it the text would get the
    // height of a single line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text) {
    if (text == _text)
        return;
    _text = text;
    updateGeometry();
    update();
}

void WrappedText::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

int WrappedText::heightForWidth(int width) const {
    const QFontMetrics fm(kitFont(_pixelSize));
    // The very tall box leaves the height to the text, and a width of 0 or less is measured as 1.
    // Font and flags must match those in `paintEvent`, or the lines would break elsewhere than
    // measured.
    return fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), kFlags, _text).height();
}

QSize WrappedText::sizeHint() const {
    // The hint is the whole text on one line; the height at a narrower width comes from
    // `heightForWidth`.
    const QFontMetrics fm(kitFont(_pixelSize));
    return {fm.horizontalAdvance(_text), fm.height()};
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(kitFont(_pixelSize));
    p.setPen(_color);
    p.drawText(rect(), kFlags, _text);
}

void WrappedText::changeEvent(QEvent* event) {
    // A new font can move the line breaks, so the height has to be asked for again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qb
