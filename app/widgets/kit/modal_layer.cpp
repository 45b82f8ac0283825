#include "modal_layer.h"

#include "providers/appearance_controller.h"
#include "scroll_list.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace qb {

// The rounded panel: paints its colour and holds the content in a scroll area that shows no
// background of its own.
class ModalPanel final : public QWidget {
public:
    ModalPanel(QWidget* parent, QWidget* content, QRgb background, qreal radius, bool roundBottom)
        : QWidget(parent), _background(QColor::fromRgba(background)), _radius(radius),
          _roundBottom(roundBottom) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        _scroll = makeScrollList(content, this);
        layout->addWidget(_scroll);
    }

    QColor background() const { return _background; }
    void setBackground(const QColor& color) {
        if (color == _background)
            return;
        _background = color;
        update();
    }
    void setRadius(qreal radius) {
        _radius = radius;
        update();
    }
    QScrollArea* scrollArea() const { return _scroll; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_background);
        // Square bottom corners: extend the rounded shape below the panel's edge.
        const qreal extra = _roundBottom ? 0 : _radius;
        p.drawRoundedRect(QRectF(0, 0, width(), height() + extra), _radius, _radius);
    }
    // Presses on the panel belong to it, not to the scrim behind.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    QScrollArea* _scroll;
    QColor _background;
    qreal _radius;
    bool _roundBottom;
};

namespace {

// Open layers, in the order they were opened (the last is on top).
std::vector<ModalLayer*>& openLayers() {
    static std::vector<ModalLayer*> layers;
    return layers;
}

void forget(ModalLayer* layer) {
    auto& layers = openLayers();
    layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
}

bool canTakeTabFocus(const QWidget* w, const QWidget* within) {
    return w && within->isAncestorOf(w) && w->isVisibleTo(within) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

ModalLayer::ModalLayer(QWidget* host, QWidget* content, QRgb background, qreal cornerRadius,
                       bool roundBottomCorners)
    : QWidget(host), _host(host), _content(content) {
    hide();
    setFocusPolicy(Qt::StrongFocus);
    _panel = new ModalPanel(this, content, background, cornerRadius, roundBottomCorners);
    _animation = new QVariantAnimation(this);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toReal()); });
    host->installEventFilter(this);
    content->installEventFilter(this);
}

ModalLayer::~ModalLayer() {
    forget(this);
}

void ModalLayer::setScrimColor(const QColor& color) {
    _scrim = color;
    update();
}

void ModalLayer::setBackground(QRgb color) {
    _panel->setBackground(QColor::fromRgba(color));
}

QRgb ModalLayer::background() const {
    return _panel->background().rgba();
}

void ModalLayer::followAppearance(AppearanceController& appearance) {
    setBackground(appearance.colors().surface);
    connect(&appearance, &AppearanceController::colorsChanged, this,
            [this, &appearance] { setBackground(appearance.colors().surface); });
}

void ModalLayer::setCornerRadius(qreal radius) {
    _panel->setRadius(radius);
}

void ModalLayer::setAnimationDurations(int openMs, int closeMs) {
    _openMs = openMs;
    _closeMs = closeMs;
}

void ModalLayer::setEasing(const QEasingCurve& openCurve, const QEasingCurve& closeCurve) {
    _openCurve = openCurve;
    _closeCurve = closeCurve;
}

void ModalLayer::open() {
    if (_state != State::Created || !_host)
        return;
    _state = State::Open;
    _previousFocus = _host->window()->focusWidget();
    openLayers().push_back(this);
    setGeometry(_host->rect());
    relayout();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    animateTo(1, _openMs, _openCurve, {});
}

void ModalLayer::dismiss() {
    if (_state == State::Closing)
        return;
    const bool wasOpen = _state == State::Open;
    _state = State::Closing;
    if (wasOpen)
        giveFocusBack();
    forget(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<ModalLayer> self(this);
    emit closed();
    if (!self)
        return;
    animateTo(0, wasOpen ? _closeMs : 0, _closeCurve, [this] {
        hide();
        deleteLater();
    });
}

void ModalLayer::giveFocusBack() {
    QWidget* window = this->window();
    QWidget* target = _previousFocus.data();
    const auto usable = [this](QWidget* w) {
        if (!w || w == this || isAncestorOf(w))
            return false;
        const ModalLayer* layer = enclosing(w);
        return !layer || layer->isOpen();
    };
    if (!usable(target))
        target = topmost(window);
    if (!target)
        target = _host;
    // Layers opened over this one and meant to come back into it come back where it does.
    for (ModalLayer* other : openLayers())
        if (other != this && (other->_previousFocus == this || isAncestorOf(other->_previousFocus)))
            other->_previousFocus = target;
    // Only the layer holding the focus hands it on; a layer closing under another leaves it.
    QWidget* now = window->focusWidget();
    if (target && (!now || now == this || isAncestorOf(now)))
        target->setFocus(Qt::OtherFocusReason);
}

ModalLayer* ModalLayer::enclosing(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<ModalLayer*>(const_cast<QWidget*>(w)))
            return layer;
    return nullptr;
}

ModalLayer* ModalLayer::topmost(const QWidget* window) {
    const auto& layers = openLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if ((*it)->window() == window)
            return *it;
    return nullptr;
}

void ModalLayer::focusScreen(QWidget* screen) {
    if (!screen)
        return;
    if (ModalLayer* top = topmost(screen->window())) {
        QWidget* now = screen->window()->focusWidget();
        if (now != top && !top->isAncestorOf(now))
            top->setFocus(Qt::OtherFocusReason);
        return;
    }
    screen->setFocus(Qt::OtherFocusReason);
}

int ModalLayer::contentHeightFor(int width) const {
    int h = _content->heightForWidth(width);
    if (h < 0)
        h = _content->sizeHint().height();
    return std::clamp(h, _content->minimumHeight(), _content->maximumHeight());
}

void ModalLayer::setPanelGeometry(const QRect& geometry, int contentHeight) {
    // Content that fits shows no scroll bar: the bar's width would narrow and rewrap the text,
    // which then would not fit.
    _panel->scrollArea()->setVerticalScrollBarPolicy(
        contentHeight > geometry.height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    _panel->setGeometry(geometry);
}

int ModalLayer::contentWidthHint() const {
    const int w = _content->sizeHint().expandedTo(_content->minimumSizeHint()).width();
    return std::clamp(w, _content->minimumWidth(), _content->maximumWidth());
}

void ModalLayer::relayout() {
    if (_host && geometry() != _host->rect())
        setGeometry(_host->rect());
    placePanel(_progress);
}

void ModalLayer::setProgress(qreal value) {
    _progress = value;
    placePanel(_progress);
    update();
}

void ModalLayer::animateTo(qreal target, int durationMs, const QEasingCurve& curve,
                           std::function<void()> done) {
    _animation->stop();
    disconnect(_animation, &QVariantAnimation::finished, this, nullptr);
    const qreal distance = qAbs(target - _progress);
    if (durationMs <= 0 || distance <= 0) {
        setProgress(target);
        if (done)
            done();
        return;
    }
    _animation->setStartValue(_progress);
    _animation->setEndValue(target);
    // A reversal half-way takes half the time.
    _animation->setDuration(qMax(1, qRound(durationMs * distance)));
    _animation->setEasingCurve(curve);
    if (done)
        connect(_animation, &QVariantAnimation::finished, this, std::move(done));
    _animation->start();
}

bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _host && event->type() == QEvent::Resize)
        relayout();
    else if (watched == _content && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &ModalLayer::relayout, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ModalLayer::paintEvent(QPaintEvent*) {
    QColor scrim = _scrim;
    scrim.setAlphaF(_scrim.alphaF() * _progress);
    QPainter p(this);
    p.fillRect(rect(), scrim);
}

void ModalLayer::mousePressEvent(QMouseEvent* event) {
    // Everything outside the panel is scrim; nothing below the layer gets the press.
    event->accept();
    _pressOnScrim = event->button() == Qt::LeftButton &&
                    !_panel->geometry().contains(event->position().toPoint());
}

void ModalLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = event->position().toPoint();
    const bool click = _pressOnScrim && event->button() == Qt::LeftButton && rect().contains(at) &&
                       !_panel->geometry().contains(at);
    _pressOnScrim = false;
    if (click && _dismissible && isOpen())
        dismiss();
}

void ModalLayer::keyPressEvent(QKeyEvent* event) {
    // Keys stop here, so the screen below never sees them.
    event->accept();
    if (event->key() == Qt::Key_Escape && _dismissible && isOpen()) {
        dismiss();
        return;
    }
    // The scrolling keys scroll content taller than the panel, from wherever the focus is.
    QScrollBar* bar = _panel->scrollArea()->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        break;
    }
}

void ModalLayer::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

bool ModalLayer::focusNextPrevChild(bool next) {
    // Tab cycles through the layer's own controls only.
    QWidget* start = window()->focusWidget();
    if (!start || (start != this && !isAncestorOf(start)))
        start = this;
    QWidget* w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (canTakeTabFocus(w, this)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

BottomSheet::BottomSheet(QWidget* host, QWidget* content, QRgb background)
    : ModalLayer(host, content, background, kDefaultRadius, false) {
    setAnimationDurations(250, 200);
    setEasing(QEasingCurve::OutCubic, QEasingCurve::InCubic);
}

BottomSheet::BottomSheet(QWidget* host, QWidget* content, AppearanceController& appearance)
    : BottomSheet(host, content, appearance.colors().surface) {
    followAppearance(appearance);
}

void BottomSheet::setMaxHeightFraction(qreal fraction) {
    _maxHeightFraction = std::clamp(fraction, 0.0, 1.0);
    relayout();
}

void BottomSheet::setMaxWidth(int width) {
    _maxWidth = width;
    relayout();
}

void BottomSheet::placePanel(qreal progress) {
    const int w = _maxWidth > 0 ? std::min(width(), _maxWidth) : width();
    const int cap = qFloor(height() * _maxHeightFraction);
    const int needed = contentHeightFor(w);
    const int h = std::min(needed, cap);
    setPanelGeometry(QRect((width() - w) / 2, height() - qRound(h * progress), w, h), needed);
}

CenteredDialog::CenteredDialog(QWidget* host, QWidget* content, QRgb background)
    : ModalLayer(host, content, background, kDefaultRadius, true) {
    setAnimationDurations(150, 150);
    setEasing(QEasingCurve::OutCubic, QEasingCurve::OutCubic);
}

CenteredDialog::CenteredDialog(QWidget* host, QWidget* content, AppearanceController& appearance)
    : CenteredDialog(host, content, appearance.colors().surface) {
    followAppearance(appearance);
}

void CenteredDialog::setPanelWidth(int width) {
    _width = width;
    relayout();
}

void CenteredDialog::setMaxPanelHeight(int height, qreal shareOfTallHost) {
    _maxHeight = height;
    _shareOfTallHost = shareOfTallHost;
    relayout();
}

void CenteredDialog::placePanel(qreal progress) {
    const int availW = std::max(0, width() - 2 * kInsetX);
    const int availH = std::max(0, height() - 2 * kInsetY);
    const int w = std::min(_width > 0 ? _width : contentWidthHint(), availW);
    const int most = std::max(_maxHeight, qFloor(height() * _shareOfTallHost));
    const int cap = _maxHeight > 0 ? std::min(most, availH) : availH;
    const int needed = contentHeightFor(w);
    const int h = std::min(needed, cap);
    setPanelGeometry(QRect((width() - w) / 2, (height() - h) / 2, w, h), needed);
    // Fades in; the effect is dropped once fully shown, as it renders through an offscreen copy.
    if (progress >= 1) {
        panel()->setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(panel()->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(panel());
            panel()->setGraphicsEffect(effect);
        }
        effect->setOpacity(progress);
    }
}

} // namespace qb
