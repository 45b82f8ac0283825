#include "idle_monitor_x11.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace qb {

X11IdleMonitor::~X11IdleMonitor() {
#if QT_CONFIG(xcb)
    if (_display)
        XCloseDisplay(static_cast<Display*>(_display));
#endif
}

void X11IdleMonitor::start() {
#if QT_CONFIG(xcb)
    // A connection of its own, used from this thread only: the toolkit's reads its events on
    // another thread, which Xlib calls must not meet.
    if (!_display && qGuiApp &&
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr) {
        Display* display = XOpenDisplay(nullptr);
        int event = 0;
        int error = 0;
        if (display && XScreenSaverQueryExtension(display, &event, &error))
            _display = display;
        else if (display)
            XCloseDisplay(display);
    }
#endif
    emit ready();
}

void X11IdleMonitor::query() {
#if QT_CONFIG(xcb)
    if (!_display)
        return;
    auto* display = static_cast<Display*>(_display);
    XScreenSaverInfo info{};
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info))
        emit idleTime(qint64(info.idle));
#endif
}

} // namespace qb
