#include "window_sight.h"

#include <QCoreApplication>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace qb {

UnreportedMinimize& UnreportedMinimize::of(QWindow& window) {
    if (auto* own = window.findChild<UnreportedMinimize*>(QString(), Qt::FindDirectChildrenOnly))
        return *own;
    return *new UnreportedMinimize(
        window, QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

UnreportedMinimize::UnreportedMinimize(QWindow& window, bool applies)
    : QObject(&window), _window(window), _applies(applies) {
    if (!_applies)
        return;
    // Qt reports the asked state at once, before the platform's answer takes it back.
    connect(&window, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
        if (_window.windowStates() & Qt::WindowMinimized)
            setHidden(true);
    });
    connect(&window, &QWindow::activeChanged, this, [this] {
        if (_window.isActive())
            setHidden(false);
    });
    connect(&window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            setHidden(false);
    });
    window.installEventFilter(this);
}

bool UnreportedMinimize::eventFilter(QObject* watched, QEvent* event) {
    if (_hidden && watched == &_window) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::Enter:
            // Only a window that shows takes the user's input.
            setHidden(false);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void UnreportedMinimize::setHidden(bool hidden) {
    if (hidden == _hidden)
        return;
    _hidden = hidden;
    emit hiddenChanged(hidden);
}

WindowSight::WindowSight(QWindow& window, ScreenLock& lock, QObject* parent)
    : QObject(parent), _window(&window), _lock(lock) {
    window.installEventFilter(this);
    connect(&window, &QWindow::visibilityChanged, this, &WindowSight::update);
    connect(&window, &QWindow::windowStateChanged, this, &WindowSight::update);
    connect(&_lock, &ScreenLock::lockedChanged, this, &WindowSight::update);
    _minimize = &UnreportedMinimize::of(window);
    connect(_minimize, &UnreportedMinimize::hiddenChanged, this, &WindowSight::update);
    selectX11Visibility();
    _seen = false;
    update();
}

WindowSight::~WindowSight() {
    if (_x11)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowSight::selectX11Visibility() {
#if QT_CONFIG(xcb)
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t id = xcb_window_t(_window->winId());
    // Add to the events Qt selected, never replace them.
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (!attrs)
        return;
    const uint32_t mask = attrs->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    free(attrs);
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
    _x11 = true;
#endif
}

bool WindowSight::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if QT_CONFIG(xcb)
    if (!_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto* vis = reinterpret_cast<const xcb_visibility_notify_event_t*>(ev);
    if (vis->window != xcb_window_t(_window->winId()))
        return false;
    _covered = vis->state == XCB_VISIBILITY_FULLY_OBSCURED;
    update();
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}

bool WindowSight::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Expose) {
        // The window system asks for something of the window to be drawn, so something of it
        // shows: never stay covered on a missed visibility event.
        if (_window->isExposed())
            _covered = false;
        update();
    }
    return QObject::eventFilter(watched, event);
}

void WindowSight::update() {
    const bool seen = _window && _window->isVisible() && _window->isExposed() &&
                      !(_window->windowStates() & Qt::WindowMinimized) && !_minimize->isHidden() &&
                      !_covered && !_lock.isLocked();
    if (seen == _seen)
        return;
    _seen = seen;
    emit seenChanged(seen);
}

} // namespace qb
