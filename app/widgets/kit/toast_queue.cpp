/*
 * Shows queued widgets one after another on a bar that slides up from the host's bottom edge.
 * show() appends to the queue, showNext() puts the front entry on a bar and slides it in, the hold
 * timer then calls hideCurrent(), and the end of the slide-out calls showNext() again. A non-null
 * _bar means a notice is sliding or standing, so new ones wait. The slide animation writes
 * _progress, from 0 (out of sight) to 1 (fully in), and place() turns it into geometry.
 */
#include "toast_queue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace qb {

// The bar a notice is shown on.
class ToastBar final : public QWidget {
public:
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingY = 14;

    ToastBar(QWidget* parent, QWidget* content, QRgb background)
        : QWidget(parent), _content(content), _background(QColor::fromRgba(background)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
        content->setParent(this);
        content->setAutoFillBackground(false);
        layout->addWidget(content);
        // ToastQueue::show() hid the content explicitly, so showing the bar alone would leave it
        // hidden.
        content->show();
    }

    QWidget* content() const { return _content; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), _background);
    }

private:
    QWidget* _content;
    QColor _background;
};

ToastQueue::ToastQueue(QWidget* host) : QObject(host), _host(host) {
    _hold = new QTimer(this);
    _hold->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a notice keeps its full time.
    _hold->setTimerType(Qt::PreciseTimer);
    connect(_hold, &QTimer::timeout, this, &ToastQueue::hideCurrent);
    _slide = new QVariantAnimation(this);
    _slide->setStartValue(0.0);
    _slide->setEndValue(1.0);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toReal();
        place();
    });
    host->installEventFilter(this);
}

ToastQueue::~ToastQueue() {
    // Content still waiting is a child of the host and could outlive the queue. Entries deleted
    // meanwhile are null here, and deleting null does nothing.
    for (Pending& p : _pending)
        delete p.content.data();
}

void ToastQueue::show(QWidget* content, QRgb background, int durationMs) {
    if (!content)
        return;
    content->hide();
    if (_host && content->parent() != _host)
        content->setParent(_host);
    _pending.push_back({content, background, durationMs});
    if (!_bar)
        showNext();
}

QWidget* ToastQueue::current() const {
    return _bar ? _bar->content() : nullptr;
}

void ToastQueue::showNext() {
    while (!_bar && !_pending.empty() && _host) {
        Pending next = _pending.front();
        _pending.pop_front();
        if (!next.content)
            continue;
        _bar = new ToastBar(_host, next.content, next.background);
        _progress = 0;
        place();
        _bar->show();
        _bar->raise();
        const int hold = next.durationMs;
        const auto shown = [this, hold] {
            _progress = 1;
            place();
            emit toastShown(current());
            _hold->start(hold);
        };
        if (_animationMs <= 0) {
            shown();
            return;
        }
        _slide->stop();
        // Each run connects its own handler, so the previous one has to go first, or a slide-in
        // would also run the hiding steps.
        disconnect(_slide, &QVariantAnimation::finished, this, nullptr);
        _slide->setDirection(QAbstractAnimation::Forward);
        _slide->setEasingCurve(QEasingCurve::OutCubic);
        _slide->setDuration(_animationMs);
        connect(_slide, &QVariantAnimation::finished, this, shown);
        _slide->start();
    }
}

void ToastQueue::hideCurrent() {
    if (!_bar)
        return;
    const auto gone = [this] {
        // _bar is cleared before the signal, so a slot that calls show() starts the next notice at
        // once, and the showNext() below then finds a bar and does nothing.
        ToastBar* bar = _bar;
        _bar = nullptr;
        bar->hide();
        emit toastHidden(bar->content());
        bar->deleteLater();
        showNext();
    };
    if (_animationMs <= 0) {
        gone();
        return;
    }
    _slide->stop();
    disconnect(_slide, &QVariantAnimation::finished, this, nullptr);
    // Played backwards the ease-out starts gently and leaves quickly.
    _slide->setDirection(QAbstractAnimation::Backward);
    connect(_slide, &QVariantAnimation::finished, this, gone);
    _slide->start();
}

void ToastQueue::place() {
    if (!_bar || !_host)
        return;
    const int w = _host->width();
    // Content whose height does not depend on its width gives -1 here, and the size hint decides.
    const int h = _bar->heightForWidth(w) > 0 ? _bar->heightForWidth(w) : _bar->sizeHint().height();
    // With a host 600 high and a bar 48 high, the top edge goes from 600 at progress 0 through 576
    // at 0.5 to 552 at 1.
    _bar->setGeometry(0, _host->height() - qRound(h * _progress), w, h);
}

bool ToastQueue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _host && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace qb
