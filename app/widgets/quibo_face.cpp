/*
 * Draws and drives a face of two number eyes, a mouth and a nose. The face widget derives the
 * layout from one size and hands texts, colors and states down to its parts. Blinks, the mouth's
 * fade, the nose's wiggle and its press timing are all drivers on one shared clock, which must
 * outlive them. The parts turn driver values into a pose or an opacity when they paint, and the
 * eyes and nose skip changes that would not show. Visibility and reduced motion are settled in one
 * place, and so is the choice whether the idle wiggle runs.
 */
#include "widgets/quibo_face.h"

#include "widgets/kit/window_drag.h"
#include "widgets/quibo_bezier.h"
#include "widgets/quibo_face_parts.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb {

namespace face {

// --- layout -------------------------------------------------------------------------------

FaceLayout faceLayout(double size) {
    // Everything scales from a design size of 280. There the box is 252 high from y 14, the fixed
    // parts take 130 and 122 stay flexible; six ninths of that put the eyes at about y 95.3 and
    // the nose at about 175.3.
    FaceLayout l{};
    const double k = size / 280.0;
    l.k = k;
    const double boxHeight = 0.9 * size;
    l.box = QRectF(0.0, (size - boxHeight) / 2.0, size, boxHeight);
    // Column: flexible gap (weight 6), eye row 60k, gap 20k, nose and mouth 50k, flexible
    // gap (weight 3).
    const double fixed = 60.0 * k + 20.0 * k + 50.0 * k;
    const double flexible = std::max(0.0, boxHeight - fixed);
    const double eyeTop = l.box.top() + flexible * 6.0 / 9.0;
    const double cx = size / 2.0;
    l.eyeRow = QRectF(cx - 70.0 * k, eyeTop, 140.0 * k, 60.0 * k);
    l.minutesEye = QRectF(l.eyeRow.left(), eyeTop, 60.0 * k, 60.0 * k);
    // The eyes are 60 wide with a gap of 20, which fills the row's 140.
    l.secondsEye = QRectF(l.eyeRow.left() + 80.0 * k, eyeTop, 60.0 * k, 60.0 * k);
    const double areaTop = l.eyeRow.bottom() + 20.0 * k;
    l.noseArea = QRectF(cx - 20.0 * k, areaTop, 40.0 * k, 50.0 * k);
    l.nose = QRectF(cx - 15.0 * k, areaTop, 30.0 * k, 22.0 * k);
    // The nose is 22 high and 4 are left free below it, hence 26.
    l.mouth = QRectF(cx - 20.0 * k, areaTop + 26.0 * k, 40.0 * k, 20.0 * k);
    return l;
}

namespace {
// A transparent picture of the widget's whole area at its pixel ratio, for a still drawing that
// is copied instead of drawn again; and whether a kept one still fits the widget.
QPixmap widgetPicture(const QWidget& widget) {
    // The pixmap is sized in device pixels but painted in logical ones: a widget 200 wide at a
    // ratio of 1.5 gets 300 pixels.
    const qreal dpr = widget.devicePixelRatioF();
    QPixmap picture(widget.size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    return picture;
}

// Misses on a picture not made yet, on a resize and on a move to a screen with another pixel
// ratio. The size is computed as in widgetPicture, so both round alike.
bool pictureFits(const QPixmap& picture, const QWidget& widget) {
    const qreal dpr = widget.devicePixelRatioF();
    return !picture.isNull() && picture.size() == widget.size() * dpr &&
           picture.devicePixelRatio() == dpr;
}
} // namespace

void PlacedWidget::place(const QRectF& rectInParent, const QMarginsF& margins) {
    const QRect g = rectInParent.marginsAdded(margins).toAlignedRect();
    setGeometry(g);
    _drawRect = rectInParent.translated(-QPointF(g.topLeft()));
}

// --- nose geometry --------------------------------------------------------------------------

double idleNoseAngle(double t) {
    // The round is still up to 0.1, makes four even swings up to 0.6 and then three that die away.
    // The sine is zero at both joints, so the angle never jumps. The first peak of 0.25 comes at t
    // = 0.13125.
    constexpr double pi = std::numbers::pi;
    if (t < 0.1)
        return 0.0;
    if (t < 0.6)
        return 0.25 * std::sin(8.0 * pi * (t - 0.1) / 0.5);
    const double u = (t - 0.6) / 0.4;
    return 0.25 * std::sin(6.0 * pi * u) * (1.0 - kEaseOut.transform(u));
}

// A long press overrides both running and the idle wiggle. Its scale grows from 1.2 to 3.0 while
// the angle makes ten swings; at hold 0.025 the scale is 1.245 and the angle 0.15.
NosePose nosePose(bool longPressing, double hold, bool running, double idle, bool shake) {
    if (longPressing)
        return {1.2 + 1.8 * hold, shake ? 0.15 * std::sin(20.0 * std::numbers::pi * hold) : 0.0};
    return {1.2, running ? 0.0 : idleNoseAngle(idle)};
}

namespace {
// How far, in pixels, the nose's farthest edge moves per radian at rest scale.
double noseReachAtRest(double k) {
    // Half the diagonal of the 30 by 22 nose, enlarged by the rest scale: about 22.3 pixels per
    // radian when k is 1.
    return 1.2 * std::hypot(15.0 * k, 11.0 * k);
}
} // namespace

double idleStillFrom(double k) {
    // Walk back from the end of the round in steps of a millisecond of the 2.5 s round.
    const double reach = noseReachAtRest(k);
    constexpr double step = 1.0 / kIdleMs;
    double t = 1.0;
    // Looks one step ahead and stops at the first sample that would still show, so only an
    // unbroken still tail counts and not the moments when a swing passes through zero. The limit
    // of 0.6 keeps the walk inside the fading part.
    while (t - step > 0.6 && std::abs(idleNoseAngle(t - step)) * reach < kNoseStillPixels)
        t -= step;
    return t;
}

double idleRestsUntil(double t, double stillFrom) {
    // Still before the first wiggle (angle 0 below 0.1) and once the last one has died away.
    if (t < 0.1)
        return 0.1;
    // 1.1 means 0.1 in the next round, so the still tail and the still start become one rest.
    if (t >= stillFrom)
        return 1.1;
    // Returning t itself tells the driver to keep taking frames.
    return t;
}

// The outline is centered on the origin, because paintEvent turns and scales it about that point.
QPainterPath noseShape(double k) {
    const QRectF r(-15.0 * k, -11.0 * k, 30.0 * k, 22.0 * k);
    double top = 15.0 * k;
    double bottom = 10.0 * k;
    // Radii that do not fit a side (15 + 10 > 22) shrink together, keeping their ratio, as a
    // rounded box that cannot hold its corners would otherwise fold over itself.
    if (top + bottom > 0.0) {
        // At k = 1 the left and right sides limit the radii: 22 / 25 = 0.88 makes them 13.2 and
        // 8.8, which together fill the height exactly. With k = 0 the check above avoids dividing
        // by zero.
        const double fit = std::min({1.0, r.height() / (top + bottom), r.width() / (2.0 * top),
                                     r.width() / (2.0 * bottom)});
        top *= fit;
        bottom *= fit;
    }
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    // Qt counts angles counter-clockwise from three o'clock, so each corner sweeps -90 to follow
    // the outline clockwise.
    path.arcTo(QRectF(r.right() - 2.0 * top, r.top(), 2.0 * top, 2.0 * top), 90.0, -90.0);
    path.lineTo(r.right(), r.bottom() - bottom);
    path.arcTo(
        QRectF(r.right() - 2.0 * bottom, r.bottom() - 2.0 * bottom, 2.0 * bottom, 2.0 * bottom),
        0.0, -90.0);
    path.lineTo(r.left() + bottom, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2.0 * bottom, 2.0 * bottom, 2.0 * bottom), 270.0,
               -90.0);
    path.lineTo(r.left(), r.top() + top);
    path.arcTo(QRectF(r.left(), r.top(), 2.0 * top, 2.0 * top), 180.0, -90.0);
    path.closeSubpath();
    return path;
}

// --- eye ------------------------------------------------------------------------------------

void EyePainter::paint(QPainter& painter, QSizeF square) const {
    const double w = square.width();
    const QPointF c(w / 2.0, square.height() / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moving the center to the origin and back makes the eye close towards its middle instead of
    // its top edge.
    painter.translate(c);
    painter.scale(1.0, openness);
    painter.translate(-c);

    painter.setPen(Qt::NoPen);
    painter.setBrush(discColor);
    painter.drawEllipse(c, 0.45 * w, 0.45 * w);

    QFont f = font;
    // Sizes are in logical pixels; fonts take points, so convert with the surface's DPI.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // At k = 1 and 96 DPI, 24 pixels become 18 points. The fallback of 96 avoids dividing by zero
    // on a surface that reports no DPI.
    f.setPointSizeF(24.0 * k * 72.0 / (dpi > 0 ? dpi : 96));
    f.setWeight(QFont::DemiBold);
    painter.setFont(f);
    painter.setPen(digitColor);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QRectF(QPointF(0.0, 0.0), square), Qt::AlignCenter | Qt::TextDontClip, text);
    painter.restore();
}

// Leaves k out, so a change of scale alone does not count here; SimpleEye::setK asks for its own
// repaint.
bool EyePainter::shouldRepaint(const EyePainter& previous) const {
    return previous.text != text || previous.openness != openness ||
           previous.discColor != discColor || previous.digitColor != digitColor;
}

SimpleEye::SimpleEye(AnimationClock& clock, QWidget* parent)
    : PlacedWidget(parent), _blinkController(clock, kBlinkMs) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One blink is a forward run that closes the eye and a backward run that opens it, chained by
    // the two callbacks below.
    _blinkController.onValueChanged = [this] { refresh(); };
    _blinkController.onCompleted = [this] {
        // Closed: swap in the newest number and reopen.
        _displayedText = _pendingText;
        refresh();
        _blinkController.reverse();
    };
    _blinkController.onDismissed = [this] {
        // A number that arrived while the eye reopened has waited for it; show it now rather
        // than leave a stale number up until the next change.
        if (_pendingText != _displayedText)
            _blinkController.forward(0.0);
    };
    // Later refreshes compare with this, so it must hold a real state from the start.
    _requested = painter();
}

// The first text appears without a blink. Later ones wait in _pendingText until the eye is shut.
// If "42" is closing the eye when "43" arrives, the eye opens on "43" and "42" is never shown.
void SimpleEye::setText(const QString& text) {
    if (!_hasText) {
        _hasText = true;
        _displayedText = _pendingText = text;
        refresh();
        return;
    }
    // Compares with the newest request, not with the number on show, which may lag behind during a
    // blink.
    if (text == _pendingText)
        return;
    _pendingText = text;
    if (_instant) {
        _displayedText = text;
        refresh();
        return;
    }
    // A blink under way picks the new text up itself, either when it shuts or, if it is already
    // reopening, through onDismissed.
    if (!_blinkController.isAnimating())
        _blinkController.forward(0.0);
}

void SimpleEye::setInstant(bool instant) {
    if (instant == _instant)
        return;
    _instant = instant;
    // Finishes a blink in hand at once, with the newest number and the driver back at 0. Switching
    // instant off changes nothing on show; it only lets later numbers blink.
    if (instant) {
        _displayedText = _pendingText;
        _blinkController.reset();
        refresh();
    }
}

void SimpleEye::setColors(const QColor& disc, const QColor& digits) {
    _disc = disc;
    _digits = digits;
    refresh();
}

void SimpleEye::setK(double k) {
    if (k == _k)
        return;
    _k = k;
    // Goes past refresh, whose comparison does not see k.
    _requested = painter();
    update();
}

double SimpleEye::blinkAnimation() const {
    return kEaseInOutCubic.transform(_blinkController.value());
}

EyePainter SimpleEye::painter() const {
    return {_displayedText, _disc, _digits, openness(), _k, font()};
}

// Compares with the state last asked for, not last painted, so several calls before one paint stay
// correct, and a frame that changes nothing visible costs no repaint.
void SimpleEye::refresh() {
    const EyePainter next = painter();
    if (!next.shouldRepaint(_requested))
        return;
    _requested = next;
    update();
}

void SimpleEye::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const EyePainter now = painter();
    if (now.openness >= 1.0) {
        p.translate(drawRect().topLeft());
        now.paint(p, drawRect().size());
        return;
    }
    // A blink squeezes a picture of the open eye: laying the digits out again for each of its
    // frames would cost several times as much, and nobody sees the difference in the squeeze.
    EyePainter open = now;
    // Openness is fixed at 1 in the key; otherwise each frame of the squeeze would miss the kept
    // picture. A blink from "41" to "42" thus draws about two pictures, one for closing and one
    // for opening.
    open.openness = 1.0;
    if (!pictureFits(_openPicture, *this) || open != _openPainter || _openRect != drawRect()) {
        _openPicture = widgetPicture(*this);
        QPainter picture(&_openPicture);
        picture.translate(drawRect().topLeft());
        open.paint(picture, drawRect().size());
        _openPainter = open;
        _openRect = drawRect();
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = drawRect().center();
    // The picture covers the whole widget, so it is drawn at 0, 0, but the squeeze centers on the
    // exact eye rect inside it.
    p.translate(c);
    p.scale(1.0, now.openness);
    p.translate(-c);
    p.drawPixmap(0, 0, _openPicture);
}

// --- mouth ----------------------------------------------------------------------------------

namespace {
QPen mouthPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
} // namespace

void SmileMouthPainter::paint(QPainter& painter, QSizeF box) const {
    const double w = box.width();
    const double h = box.height();
    QPainterPath path;
    path.moveTo(0.15 * w, 0.3 * h);
    // The control point lies on the bottom edge, but the curve only reaches 0.65 of the height,
    // which leaves room for the stroke.
    path.quadTo(0.5 * w, h, 0.85 * w, 0.3 * h);
    painter.setPen(mouthPen(color, strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

bool SmileMouthPainter::shouldRepaint(const SmileMouthPainter& previous) const {
    return previous.color != color || previous.strokeWidth != strokeWidth;
}

void XMouthPainter::paint(QPainter& painter, QSizeF box) const {
    const double w = box.width();
    const double h = box.height();
    const double inset = 0.1 * w; // a tenth of the width, up and down too
    painter.setPen(mouthPen(color, strokeWidth));
    // In a box of 40 by 20 the inset is 4, so this stroke runs from (8, 4) to (32, 16).
    painter.drawLine(QPointF(0.2 * w, inset), QPointF(w - 0.2 * w, h - inset));
    painter.drawLine(QPointF(w - 0.2 * w, inset), QPointF(0.2 * w, h - inset));
}

bool XMouthPainter::shouldRepaint(const XMouthPainter& previous) const {
    return previous.color != color || previous.strokeWidth != strokeWidth;
}

QuiboMouth::QuiboMouth(AnimationClock& clock, QWidget* parent)
    : PlacedWidget(parent), _fade(clock, kMouthFadeMs) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _fade.onValueChanged = [this] { update(); };
}

// A share of 0 is the smile alone and 1 the cross alone; 0.25 paints the smile at 0.75 and the
// cross at 0.25. The painter is left shifted and with its opacity changed, so callers pass one
// they do not use afterwards, or draw nothing more with it.
void QuiboMouth::paintMouth(QPainter& p, double share) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(drawRect().topLeft());
    if (share < 1.0) {
        p.setOpacity(1.0 - share);
        smilePainter().paint(p, drawRect().size());
    }
    if (share > 0.0) {
        p.setOpacity(share);
        xPainter().paint(p, drawRect().size());
    }
}

void QuiboMouth::setFocusMouth(bool focus) {
    if (focus == _focus)
        return;
    _focus = focus;
    // Both directions start from the present value, so a change in the middle of a fade turns
    // round without a jump.
    if (focus)
        _fade.forward(_fade.value());
    else
        _fade.reverse();
}

void QuiboMouth::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    // The check in paintEvent does not look at the color, so the kept picture has to be dropped
    // here.
    _still = QPixmap();
    update();
}

void QuiboMouth::setK(double k) {
    _k = k;
    // As with the color, a new k would not be noticed by the check in paintEvent.
    _still = QPixmap();
    update();
}

QString QuiboMouth::key() const {
    return _focus ? QStringLiteral("focus_x") : QStringLiteral("smile");
}

void QuiboMouth::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double share = _fade.value();
    if (share > 0.0 && share < 1.0) {
        // Mid cross-fade every frame differs anyway.
        paintMouth(p, share);
        return;
    }
    // A settled mouth is drawn once and then copied. Size, pixel ratio, share and rect are checked
    // here; color and k are covered by their setters.
    if (!pictureFits(_still, *this) || _stillShare != share || _stillRect != drawRect()) {
        _still = widgetPicture(*this);
        QPainter cache(&_still);
        paintMouth(cache, share);
        _stillShare = share;
        _stillRect = drawRect();
    }
    p.drawPixmap(0, 0, _still);
}

// --- nose -----------------------------------------------------------------------------------

QuiboNose::QuiboNose(AnimationClock& clock, QWidget* parent)
    : PlacedWidget(parent), _longPressController(clock, kHoldMs), _pressDelay(clock, 500),
      _longPressDelayMs(QGuiApplication::styleHints()->mousePressAndHoldInterval()) {
    // Two drivers run one after the other: _pressDelay serves purely as a timer for recognising
    // the long press, then _longPressController grows the nose. onLongPress fires when the growth
    // completes, not when it begins.
    _longPressController.onValueChanged = [this] { refresh(); };
    _longPressController.onCompleted = [this] {
        // The action may delete the nose, so no member may be touched after it unless the pointer
        // still holds.
        const QPointer<QuiboNose> alive(this);
        if (onLongPress)
            onLongPress();
        if (alive)
            _cancelLongPress();
    };
    _pressDelay.onCompleted = [this] {
        if (_pressed)
            _startLongPress();
    };
    _shownColor = fillColor();
}

void QuiboNose::setRunning(bool running) {
    if (running == _running)
        return;
    _running = running;
    refresh();
}

void QuiboNose::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    refresh();
}

void QuiboNose::setBox(const QRectF& boxInParent, double k) {
    _box = boxInParent;
    _k = k;
    // The outline is in pixels, so it has to be rebuilt for each new k.
    _shape = noseShape(k);
    _placedLarge = !_isLongPressing; // force a placement
    placeForPose();
    update();
}

void QuiboNose::placeForPose() {
    // At rest and wiggling (scale 1.2, up to 0.25 rad) the widget stays clear of the eyes, so a
    // blink does not repaint the nose; a long press grows it to three times its size (up to
    // 0.15 rad) and the widget grows with it for that while.
    const bool large = _isLongPressing;
    if (large == _placedLarge)
        return;
    _placedLarge = large;
    const double scale = large ? 3.0 : 1.2;
    const double turn = large ? 0.15 : 0.25;
    // Half the width of a turned rectangle is halfWidth * cos + halfHeight * sin. At rest with k =
    // 1 that is 1.2 * (14.53 + 2.72), about 20.7.
    const double halfW = scale * (15.0 * _k * std::cos(turn) + 11.0 * _k * std::sin(turn));
    const double halfH = scale * (15.0 * _k * std::sin(turn) + 11.0 * _k * std::cos(turn));
    // The margin is what sticks out beyond the unscaled box, plus 2 pixels for soft edges: about
    // 7.7 at rest with k = 1.
    const double mx = halfW - 15.0 * _k + 2.0;
    const double my = halfH - 11.0 * _k + 2.0;
    place(_box, QMarginsF(mx, my, mx, my));
}

void QuiboNose::setIdleValue(double t) {
    _idle = t;
    refresh();
}

// Worked out afresh on each call from the press, running and idle states, so painting and refresh
// agree without a stored pose to keep in step.
NosePose QuiboNose::pose() const {
    return nosePose(_isLongPressing, _longPressController.value(), _running, _idle, _shake);
}

void QuiboNose::setShake(bool shake) {
    if (shake == _shake)
        return;
    _shake = shake;
    refresh();
}

// Covers both phases of a press, the wait and the growth, and calls neither action.
void QuiboNose::dropPress() {
    abandonPress();
    _cancelLongPress();
}

QColor QuiboNose::fillColor() const {
    return _running ? QColor::fromRgba(kRunningNoseColor) : _color;
}

// Applies the same shift, turn and scale as paintEvent, in the same order; if one changes, the
// repainted area no longer matches the drawing.
QRectF QuiboNose::poseBounds(const NosePose& p) const {
    QTransform t;
    t.translate(drawRect().center().x(), drawRect().center().y());
    t.rotateRadians(p.angle);
    t.scale(p.scale, p.scale);
    return t.mapRect(QRectF(-15.0 * _k, -11.0 * _k, 30.0 * _k, 22.0 * _k));
}

void QuiboNose::refresh() {
    const NosePose next = pose();
    const QColor color = fillColor();
    if (color != _shownColor) {
        _shownColor = color;
        _shownPose = next;
        update(poseBounds(next).adjusted(-2, -2, 2, 2).toAlignedRect());
        return;
    }
    // Skip changes that move no edge by an eighth of a pixel, as the ring does (the turns and
    // the tail of a wiggle).
    const double reach = std::hypot(15.0 * _k, 11.0 * _k);
    // An upper estimate of the edge's travel: the arc of the turn plus the growth. At k = 1 the
    // reach is about 18.6, so a turn of 0.01 at scale 1.2 counts as about 0.22 pixels.
    const double moved = std::abs(next.angle - _shownPose.angle) * reach * next.scale +
                         std::abs(next.scale - _shownPose.scale) * reach;
    // _shownPose stays as it is on a skip, so small steps add up until they are worth a repaint.
    if (moved < kNoseStillPixels)
        return;
    // Only the nose's own area: where it was and where it goes.
    const QRectF area = poseBounds(_shownPose).united(poseBounds(next));
    _shownPose = next;
    repaint(area.adjusted(-2, -2, 2, 2).toAlignedRect());
}

void QuiboNose::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const NosePose now = pose();
    p.translate(drawRect().center());
    // The pose is in radians, while QPainter::rotate takes degrees.
    p.rotate(now.angle * 180.0 / std::numbers::pi);
    p.scale(now.scale, now.scale);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawPath(_shape);
}

void QuiboNose::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent widget. A second left press during a running one is
    // turned away too, so the delay is not restarted.
    if (event->button() != Qt::LeftButton || !hitBox().contains(event->position()) || _pressed) {
        event->ignore();
        return;
    }
    event->accept();
    _pressed = true;
    _pressPos = event->position();
    // Read at each press, so a changed delay applies from the next one; at least 1 ms keeps the
    // duration above zero.
    _pressDelay.setDurationMs(std::max(1, _longPressDelayMs));
    _pressDelay.forward(0.0);
}

// Distance is measured straight from the press point. Once the delay is over, moving no longer has
// an effect.
void QuiboNose::mouseMoveEvent(QMouseEvent* event) {
    // Before the long press is recognised, moving away abandons the gesture (no tap either).
    if (_pressed && _pressDelay.isAnimating() &&
        QLineF(_pressPos, event->position()).length() >
            QGuiApplication::styleHints()->startDragDistance())
        abandonPress();
}

void QuiboNose::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    // Three endings are possible: during the delay this is a tap, during the growth it cancels the
    // long press without a tap, and after a completed long press there is nothing left to undo.
    _pressed = false;
    if (_pressDelay.isAnimating()) {
        _pressDelay.stop();
        if (onTap)
            onTap();
        return;
    }
    _cancelLongPress();
}

// A press cannot go on while the nose is hidden, so it ends here without a tap or a long press.
void QuiboNose::hideEvent(QHideEvent* event) {
    dropPress();
    PlacedWidget::hideEvent(event);
}

// Clearing _pressed makes the later release do nothing, and stopping the delay keeps the long
// press from starting.
void QuiboNose::abandonPress() {
    _pressed = false;
    _pressDelay.stop();
}

void QuiboNose::_startLongPress() {
    // The flag comes first because placeForPose and pose() read it, and the widget must be large
    // before the first grown frame, or the nose would be cut off at its edges.
    _isLongPressing = true;
    placeForPose();
    _longPressController.forward(0.0);
    refresh();
}

// Reached from release, completion and dropPress, so a call with no long press under way must do
// nothing. The flag and driver go back first, so that placement and refresh see the resting pose.
void QuiboNose::_cancelLongPress() {
    if (!_isLongPressing)
        return;
    _isLongPressing = false;
    _longPressController.reset();
    placeForPose();
    refresh();
}

} // namespace face

// --- face -----------------------------------------------------------------------------------

QuiboFace::QuiboFace(AnimationClock& clock, QWidget* parent) : QuiboFace(nullptr, &clock, parent) {}

QuiboFace::QuiboFace(QWidget* parent)
    : QuiboFace(std::make_unique<SystemAnimationClock>(), nullptr, parent) {}

// Exactly one of `own` and `clock` is set by the public constructors. _clock may refer to the
// object held by _ownClock, so _ownClock has to be declared, and thus initialised, before it; the
// same holds for _clock and the parts built with it.
QuiboFace::QuiboFace(std::unique_ptr<SystemAnimationClock> own, AnimationClock* clock,
                     QWidget* parent)
    : QWidget(parent), _ownClock(std::move(own)), _clock(clock ? *clock : *_ownClock),
      _animController(std::make_unique<AnimationDriver>(_clock, face::kIdleMs)),
      _eyeRow(new QWidget(this)), _minutesEye(new face::SimpleEye(_clock, _eyeRow)),
      _secondsEye(new face::SimpleEye(_clock, _eyeRow)), _mouth(new face::QuiboMouth(_clock, this)),
      _nose(new face::QuiboNose(_clock, this)) {
    // Minutes on the left, seconds on the right, in every language.
    _eyeRow->setLayoutDirection(Qt::LeftToRight);
    _eyeRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A long press grows the nose over its neighbours, so it has to be the topmost sibling.
    _nose->raise();
    // Presses on the nose's drawn rim, outside the part that taps, never move the window.
    keepFromMovingWindow(_nose);
    _animController->onValueChanged = [this] { _nose->setIdleValue(_animController->value()); };
    // The still stretches of the wiggle take no frames.
    _animController->restsUntil = [this](double t) {
        return face::idleRestsUntil(t, _idleStillFrom);
    };
    // Pushes the initial colors to the parts, which works because the face's color setters do not
    // skip equal values.
    setColor(_color);
    setTextColor(_textColor);
    // Sets _idleStillFrom, which the rest rule reads, so it comes before the wiggle starts.
    relayout();
    applyIdleRule();
}

QuiboFace::~QuiboFace() {
    // The parts' drivers hold the clock, which may be a member: remove them first.
    delete _nose;
    delete _mouth;
    // Takes both eyes along, since they are its children.
    delete _eyeRow;
    _animController.reset();
}

void QuiboFace::setMinutes(const QString& minutes) {
    _minutesEye->setText(minutes);
}

void QuiboFace::setSeconds(const QString& seconds) {
    _secondsEye->setText(seconds);
}

void QuiboFace::setRunning(bool running) {
    if (running == _isRunning)
        return;
    _isRunning = running;
    _nose->setRunning(running);
    // The cross shows only while running outside a break; in a break the smile returns although
    // the nose stays in its running state.
    _mouth->setFocusMouth(_isRunning && !_isBreak);
    applyIdleRule();
}

void QuiboFace::setBreak(bool isBreak) {
    _isBreak = isBreak;
    // No check for an equal value is needed, as setFocusMouth ignores repeats.
    _mouth->setFocusMouth(_isRunning && !_isBreak);
}

void QuiboFace::setColor(const QColor& color) {
    _color = color;
    _minutesEye->setColors(_color, _textColor);
    _secondsEye->setColors(_color, _textColor);
    // While running, the nose paints its own color and keeps this one for when it stops.
    _nose->setColor(_color);
    _mouth->setColor(_color);
}

void QuiboFace::setTextColor(const QColor& color) {
    _textColor = color;
    _minutesEye->setColors(_color, _textColor);
    _secondsEye->setColors(_color, _textColor);
}

void QuiboFace::setSize(double size) {
    // A negative size counts as 0.
    size = std::max(0.0, size);
    if (size == _size)
        return;
    _size = size;
    relayout();
}

void QuiboFace::setOnTap(std::function<void()> action) {
    _nose->onTap = std::move(action);
}

void QuiboFace::setOnLongPress(std::function<void()> action) {
    _nose->onLongPress = std::move(action);
}

void QuiboFace::setLongPressDelayMs(int ms) {
    _nose->setLongPressDelayMs(ms);
}

double QuiboFace::idleValue() const {
    return _animController->value();
}

QSize QuiboFace::sizeHint() const {
    // Rounded up as in relayout, so a size of 200.4 gives 201 and the drawing is not cut.
    const int side = int(std::ceil(_size));
    return {side, side};
}

void QuiboFace::setSeen(bool seen) {
    if (seen == _seen)
        return;
    _seen = seen;
    applySight();
    // Nothing paints unseen; back in sight the face is drawn once as it is now.
    setUpdatesEnabled(seen);
}

// Stops the idle wiggle, the long press's shaking and the blinks. The nose's growth and the
// mouth's fade are not switched off here.
void QuiboFace::setReduceMotion(bool reduce) {
    if (reduce == _reduceMotion)
        return;
    _reduceMotion = reduce;
    _nose->setShake(!reduce);
    applyIdleRule();
    applySight();
}

void QuiboFace::showEvent(QShowEvent* event) {
    _hidden = false;
    applySight();
    QWidget::showEvent(event);
}

void QuiboFace::hideEvent(QHideEvent* event) {
    // Nobody sees the wiggle: take no frames until shown again.
    _hidden = true;
    applySight();
    QWidget::hideEvent(event);
}

// There are two ways to be out of sight: hidden, or shown but marked unseen. Both mute the wiggle
// and tell the mouth. Only the second makes the eyes instant and drops a press here; on hiding,
// the nose drops its press in its own hideEvent.
void QuiboFace::applySight() {
    const bool frames = !_hidden && _seen;
    _animController->setMuted(!frames);
    _mouth->setSeen(frames);
    _minutesEye->setInstant(!_seen || _reduceMotion);
    _secondsEye->setInstant(!_seen || _reduceMotion);
    if (!_seen)
        _nose->dropPress();
}

void QuiboFace::applyIdleRule() {
    // repeat() goes on from the present value, so without this reset a restarted wiggle could
    // begin in mid-swing. When no wiggle follows, the value rests at 0, where the angle is 0.
    _animController->reset();
    if (!_isRunning && !_reduceMotion)
        _animController->repeat();
}

void QuiboFace::relayout() {
    const int side = int(std::ceil(_size));
    setFixedSize(side, side);
    const face::FaceLayout l = face::faceLayout(_size);
    const double k = l.k;
    // A larger face shows smaller angles, so the start of the still tail depends on k and is found
    // again for each size.
    _idleStillFrom = face::idleStillFrom(k);
    // The row is rounded outwards to whole pixels with room for soft edges, as its children cannot
    // paint outside it.
    const QRect row = l.eyeRow.marginsAdded(QMarginsF(1, 1, 1, 1)).toAlignedRect();
    _eyeRow->setGeometry(row);
    const QPointF rowOrigin = row.topLeft();
    _minutesEye->setK(k);
    _secondsEye->setK(k);
    // The eyes are children of the row, so the layout's face coordinates are shifted by its
    // origin: at size 280 the row starts at x 69 and the left eye at 70, which is 1 inside the
    // row.
    _minutesEye->place(l.minutesEye.translated(-rowOrigin), QMarginsF(1, 1, 1, 1));
    _secondsEye->place(l.secondsEye.translated(-rowOrigin), QMarginsF(1, 1, 1, 1));
    _mouth->setK(k);
    _mouth->place(l.mouth, QMarginsF(2, 2, 2, 2));
    _nose->setBox(l.nose, k);
    // The size hint follows _size, so a surrounding layout has to be told.
    updateGeometry();
}

} // namespace qb
