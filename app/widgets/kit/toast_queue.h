#pragma once

#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <deque>

class QTimer;
class QVariantAnimation;

namespace qb {

class ToastBar;

// Short notices along the bottom edge of a host widget, one at a time: a notice shows for its
// duration, then slides away, and only then does the next queued one appear. Notices take no
// input and no focus.
class ToastQueue final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 3000;

    explicit ToastQueue(QWidget* host);
    ~ToastQueue() override;

    // Queues a notice holding the content (owned from now on) on the given colour, shown for
    // durationMs once it has slid in.
    void show(QWidget* content, QRgb background, int durationMs = kDefaultDurationMs);

    // Slide-in and slide-out time (default 250 ms).
    void setAnimationDuration(int ms) { _animationMs = ms; }

    // The content of the notice on screen, or null.
    QWidget* current() const;
    // Notices waiting behind the current one.
    int pendingCount() const { return int(_pending.size()); }

signals:
    // The notice has slid in fully.
    void toastShown(QWidget* content);
    // The notice has gone; its content is deleted right after.
    void toastHidden(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pending {
        QPointer<QWidget> content;
        QRgb background;
        int durationMs;
    };

    void showNext();
    void hideCurrent();
    void place();

    QPointer<QWidget> _host;
    std::deque<Pending> _pending;
    ToastBar* _bar = nullptr;
    QTimer* _hold;
    QVariantAnimation* _slide;
    int _animationMs = 250;
    qreal _progress = 0;
};

} // namespace qb
