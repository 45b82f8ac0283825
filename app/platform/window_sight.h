#pragma once

#include "platform/screen_lock.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace qb {

// A minimise that the window system never confirms. Wayland has a request to minimise and no
// event that says a window is minimised or back: Qt reports the window minimised for a moment,
// then shown again, while the compositor has hidden it. This remembers the minimise until
// something shows that the window is back: it becomes the active window again, the user's input
// reaches it, or the program shows it anew (clear()). Where the window system reports the
// state (X11, Windows) it never holds. One per window, found with of().
class UnreportedMinimize final : public QObject {
    Q_OBJECT
public:
    // The window's own, created at the first call, for the platform the application runs on.
    static UnreportedMinimize& of(QWindow& window);
    // `applies`: whether this window system leaves minimising unreported (for tests).
    UnreportedMinimize(QWindow& window, bool applies);

    bool isHidden() const { return _hidden; }
    // The program showed the window again itself.
    void clear() { setHidden(false); }

signals:
    void hiddenChanged(bool hidden);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHidden(bool hidden);

    QWindow& _window;
    bool _applies;
    bool _hidden = false;
};

// Whether any part of a window can be seen: the window is shown and exposed (not minimised, not
// on another workspace, not minimised unreported: UnreportedMinimize), not fully covered where the
// window system reports it (X11 visibility events, which come without a compositor), and the screen
// is neither locked nor blanked.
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
    UnreportedMinimize* _minimize = nullptr;
    bool _covered = false;
    bool _seen = false;
    bool _x11 = false;
};

} // namespace qb
