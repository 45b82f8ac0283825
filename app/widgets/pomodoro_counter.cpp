/*
 * Draws a pill that shows completed sessions against a goal, as a row of dots or as numbers with a
 * bar; showsDots() picks the form from the goal alone. The setters ignore unchanged values and end
 * in changed(), which resizes the widget when its content may need another size and asks for a
 * repaint. contentSize() is the base of the layout: sizeHint() adds the padding, contentOrigin()
 * centres the content, and dotRect() and barRect() place the parts from there. The blurred glow is
 * kept in a cached image that the filled dots share.
 */
#include "widgets/pomodoro_counter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

constexpr double kPadX = 16.0;
constexpr double kPadY = 8.0;
constexpr double kTextGap = 10.0; // between "/goal" and the bar
constexpr int kCountPixels = 16;
constexpr int kGoalPixels = 13;
// The glow: a box shadow with blur radius 6 (sigma = 6 × 0.57735 + 0.5) spread by 1.
constexpr double kGlowSigma = 6.0 * 0.57735 + 0.5;
constexpr double kGlowSpread = 1.0;

} // namespace

PomodoroCounter::PomodoroCounter(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PomodoroCounter::setCompleted(int completed) {
    if (completed == _completed)
        return;
    // The dots keep their size; a number may take another width.
    const bool resized = !showsDots();
    _completed = completed;
    changed(resized);
}

void PomodoroCounter::setGoal(int goal) {
    if (goal == _goal)
        return;
    _goal = goal;
    // The goal sets the number of dots or the "/goal" text and can switch between the two forms,
    // so a new goal always counts as a resize.
    changed(true);
}

void PomodoroCounter::setActiveColor(const QColor& color) {
    if (color == _active)
        return;
    _active = color;
    changed(false);
}

void PomodoroCounter::setGlowColor(const QColor& color) {
    if (color == _glow)
        return;
    _glow = color;
    // The colour is baked into the cached image; an empty image makes glowSprite() draw it again.
    _glowSprite = QImage();
    changed(false);
}

void PomodoroCounter::setBackgroundColor(const QColor& color) {
    if (color == _background)
        return;
    _background = color;
    changed(false);
}

void PomodoroCounter::changed(bool resized) {
    if (resized) {
        updateGeometry();
        // Resizing here as well keeps the size right where no layout manages the widget.
        resize(sizeHint());
    }
    update();
}

QString PomodoroCounter::countText() const {
    return QString::number(_completed);
}

QString PomodoroCounter::goalText() const {
    return QStringLiteral("/") + QString::number(_goal);
}

QFont PomodoroCounter::countFont() const {
    QFont f = font();
    f.setPixelSize(kCountPixels);
    f.setBold(true);
    return f;
}

QFont PomodoroCounter::goalFont() const {
    QFont f = font();
    f.setPixelSize(kGoalPixels);
    return f;
}

QSizeF PomodoroCounter::contentSize() const {
    // Each dot takes a slot of 10 + 2 × 3 = 16, so a goal of 4 gives 64 × 16. A goal of 0 or less
    // gives an empty size.
    if (showsDots())
        return {dotCount() * (kDotDiameter + 2.0 * kDotMargin),
                dotCount() > 0 ? kDotDiameter + 2.0 * kDotMargin : 0.0};
    const QFontMetricsF count(countFont());
    const QFontMetricsF goal(goalFont());
    const double width = count.horizontalAdvance(countText()) + goal.horizontalAdvance(goalText()) +
                         kTextGap + kBarWidth;
    return {width, std::max({count.height(), goal.height(), kBarHeight})};
}

QSize PomodoroCounter::sizeHint() const {
    // Content of 64 × 16 gives a hint of 96 × 32; with no content only the padding is left, 32 ×
    // 16.
    const QSizeF content = contentSize();
    return QSizeF(content.width() + 2.0 * kPadX, content.height() + 2.0 * kPadY)
        .toSize()
        .expandedTo(QSize(int(2.0 * kPadX), int(2.0 * kPadY)));
}

QPointF PomodoroCounter::contentOrigin() const {
    const QSizeF content = contentSize();
    return {(width() - content.width()) / 2.0, (height() - content.height()) / 2.0};
}

QRectF PomodoroCounter::dotRect(int index) const {
    const QPointF o = contentOrigin();
    const double slot = kDotDiameter + 2.0 * kDotMargin;
    // In a widget of 96 × 32 with a goal of 4 the origin is (16, 8), so dot 2 starts at x = 16 + 2
    // × 16 + 3 = 51.
    return {o.x() + index * slot + kDotMargin, o.y() + kDotMargin, kDotDiameter, kDotDiameter};
}

QRectF PomodoroCounter::barRect() const {
    const QPointF o = contentOrigin();
    const QSizeF content = contentSize();
    return {o.x() + content.width() - kBarWidth, o.y() + (content.height() - kBarHeight) / 2.0,
            kBarWidth, kBarHeight};
}

double PomodoroCounter::barFill() const {
    if (_goal <= 0)
        return 0.0;
    // 3 of 12 gives 0.25, and 15 of 12 stays at 1. The check above keeps a goal of 0 out of the
    // division.
    return std::clamp(double(_completed) / _goal, 0.0, 1.0);
}

const QImage& PomodoroCounter::glowSprite() const {
    // The blurred disc is the same for every dot: draw it once per colour and pixel ratio.
    const qreal ratio = devicePixelRatioF();
    if (!_glowSprite.isNull() && _glowSpriteRatio == ratio)
        return _glowSprite;
    const double radius = kDotDiameter / 2.0 + kGlowSpread;
    const double reach = radius + 3.0 * kGlowSigma;
    // At ratio 1 the reach is 6 + 3 × 3.96, about 17.9, so the image is 36 pixels a side. Three
    // sigmas out the glow has faded to about 0.1 %, so the edge of the square does not show.
    const int side = int(std::ceil(2.0 * reach * ratio));
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    const double centre = side / 2.0;
    const QRgb glow = _glow.rgba();
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // A disc blurred by a Gaussian, by the edge profile across the disc's rim.
            const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / ratio;
            // The cover is 0.5 right on the rim, more inside it and less outside; with the default
            // alpha of 77 the rim gets 39.
            const double cover = 0.5 * std::erfc((r - radius) / (kGlowSigma * std::sqrt(2.0)));
            const int a = int(std::lround(qAlpha(glow) * cover));
            line[x] = qPremultiply(qRgba(qRed(glow), qGreen(glow), qBlue(glow), a));
        }
    }
    // The image is made in device pixels; with the ratio set it is drawn at its logical size and
    // stays sharp.
    img.setDevicePixelRatio(ratio);
    _glowSprite = img;
    _glowSpriteRatio = ratio;
    return _glowSprite;
}

void PomodoroCounter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF pill = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(_background);
    p.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    if (showsDots()) {
        paintDots(p);
        return;
    }
    paintCountAndBar(p);
}

void PomodoroCounter::paintDots(QPainter& p) const {
    const QImage& sprite = glowSprite();
    const QSizeF spriteSize = sprite.deviceIndependentSize();
    const int filled = filledDotCount();
    // The glows go down before the first dot, because each image is wider than a slot of 16 and
    // would otherwise tint the neighbouring dots.
    for (int i = 0; i < filled; ++i) {
        const QPointF c = dotRect(i).center();
        p.drawImage(QPointF(c.x() - spriteSize.width() / 2.0, c.y() - spriteSize.height() / 2.0),
                    sprite);
    }
    const QColor open = QColor(255, 255, 255, 128);
    for (int i = 0; i < dotCount(); ++i) {
        const QRectF dot = dotRect(i);
        const bool isFilled = i < filled;
        if (isFilled) {
            p.setPen(Qt::NoPen);
            p.setBrush(_active);
            p.drawEllipse(dot);
        }
        // The border lies inside the dot.
        const double inset = kDotBorder / 2.0;
        p.setPen(QPen(isFilled ? _active : open, kDotBorder));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot.adjusted(inset, inset, -inset, -inset));
    }
}

void PomodoroCounter::paintCountAndBar(QPainter& p) const {
    const QPointF o = contentOrigin();
    const QSizeF content = contentSize();
    const QFontMetricsF countMetrics(countFont());
    const QFontMetricsF goalMetrics(goalFont());
    // Centres the count's own line: with ascent 15, descent 4 and content 19 high starting at y =
    // 8, the baseline is 8 + (19 + 15 - 4) / 2 = 23. The smaller goal text shares it.
    const double baseline =
        o.y() + (content.height() + countMetrics.ascent() - countMetrics.descent()) / 2.0;
    p.setFont(countFont());
    p.setPen(_active);
    p.drawText(QPointF(o.x(), baseline), countText());
    p.setFont(goalFont());
    p.setPen(QColor(255, 255, 255, 128));
    p.drawText(QPointF(o.x() + countMetrics.horizontalAdvance(countText()), baseline), goalText());

    const QRectF bar = barRect();
    const double radius = kBarHeight / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 77));
    p.drawRoundedRect(bar, radius, radius);
    const double fill = barFill();
    if (fill > 0.0) {
        // Clip the full rounded bar so that a short fill keeps the round left end.
        QPainterPath clip;
        // A fill of 0.25 keeps the left 12.5 of the bar's 50.
        clip.addRect(QRectF(bar.left(), bar.top(), bar.width() * fill, bar.height()));
        QPainterPath whole;
        whole.addRoundedRect(bar, radius, radius);
        p.setBrush(_active);
        p.drawPath(whole.intersected(clip));
    }
}

} // namespace qb
