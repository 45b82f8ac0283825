/*
 * Holds an incoming and an outgoing child and drives both opacities from one 0 to 1 animation. A
 * new child pushes the current one to outgoing, then either replaces it at once or starts the
 * fade, whose end deletes the outgoing child. The slot's mask joins the children's masks, so it is
 * rebuilt after each change of child or geometry.
 */
#include "widgets/kit/cross_fade_slot.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace qb {

namespace {
// The standard ease-in-out: a cubic Bezier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Creates the effect on first use and reuses it on later frames; the widget owns it. Null is
// accepted, as either side of a fade may be empty.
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
    // Values that arrive while the fade isn't running are dropped, as setOpacity would put an
    // effect back on a child.
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (_fade->state() != QAbstractAnimation::Running)
            return;
        const qreal t = v.toReal();
        setOpacity(_current, t);
        setOpacity(_outgoing, 1.0 - t);
    });
    connect(_fade, &QVariantAnimation::finished, this, &CrossFadeSlot::finishFade);
}

void CrossFadeSlot::setChild(QWidget* child, bool animate) {
    // A change during a fade ends that fade first.
    if (_fade->state() == QAbstractAnimation::Running) {
        // A stop before the end emits no finished signal, so the cleanup is called by hand, before
        // _outgoing is overwritten.
        _fade->stop();
        finishFade();
    }
    _outgoing = _current;
    _current = child;
    if (child) {
        child->setParent(this);
        centre(child);
    }
    updateGeometry();
    if (!animate || !_outgoing) {
        delete _outgoing.data();
        if (child)
            child->show();
        refreshMask();
        return;
    }
    // Set before show(), so the new child doesn't flash at full opacity.
    setOpacity(child, 0.0);
    setOpacity(_outgoing, 1.0);
    if (child) {
        child->show();
        child->raise();
    }
    refreshMask();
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
    updateGeometry();
    refreshMask();
}

void CrossFadeSlot::setRowHeight(int height) {
    _rowHeight = height;
    for (QWidget* w : {_current.data(), _outgoing.data()})
        if (w)
            centre(w);
    refreshMask();
}

void CrossFadeSlot::refreshMask() {
    QRegion region;
    for (const QWidget* w : {_current.data(), _outgoing.data()}) {
        if (!w)
            continue;
        const QRegion own = w->mask().isEmpty() ? QRegion(w->rect()) : w->mask();
        region += own.translated(w->pos());
    }
    // An empty mask would mean "no mask": keep a single pixel's worth out of reach instead.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    setMask(region);
}

// Covers both children during a fade, so the hint can shrink only once the outgoing one is gone.
QSize CrossFadeSlot::sizeHint() const {
    QSize s(0, 0);
    for (const QWidget* w : {_current.data(), _outgoing.data()})
        if (w)
            s = s.expandedTo(w->sizeHint());
    return s;
}

// Never larger than the slot. In a slot 100 high with a row height of 40, a child 20 high gets top
// 100 - 40 + 10 = 70, and one 60 high gets top 40, its bottom on the slot's edge.
void CrossFadeSlot::centre(QWidget* child) {
    const QSize s = child->sizeHint().boundedTo(size());
    int top = (height() - s.height()) / 2;
    if (_rowHeight > 0)
        top = s.height() <= _rowHeight ? height() - _rowHeight + (_rowHeight - s.height()) / 2
                                       : height() - s.height();
    child->setGeometry(QRect(QPoint((width() - s.width()) / 2, top), s));
}

void CrossFadeSlot::resizeEvent(QResizeEvent* event) {
    for (QWidget* w : {_current.data(), _outgoing.data()})
        if (w)
            centre(w);
    refreshMask();
    QWidget::resizeEvent(event);
}

} // namespace qb
