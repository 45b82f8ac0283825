#pragma once

#include "platform/screen_lock.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace qb {

// Whether any part of a window can be seen: the window is shown and exposed (not minimised, not
// on another workspace), not fully covered where the window system reports it (X11 visibility
// events, which come without a compositor), and the screen is neither locked nor blanked.
class WindowSight final : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Both must outlive the watcher.
    WindowSight(QWindow& window, ScreenLock& lock, QObject* parent = nullptr);
    ~WindowSight() override;

    bool isSeen() const { return _seen; }
    // The window system reported the window fully covered by others.
    bool isCovered() const { return _covered; }

signals:
    void seenChanged(bool seen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Asks the X server for the window's visibility events (Qt does not select them).
    void selectX11Visibility();
    void update();

    QPointer<QWindow> _window;
    ScreenLock& _lock;
    bool _covered = false;
    bool _seen = false;
    bool _x11 = false;
};

} // namespace qb
