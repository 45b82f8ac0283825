#include "idle_monitor_x11.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace qb {

void X11IdleMonitor::start() {
#if QT_CONFIG(xcb)
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    int event = 0;
    int error = 0;
    if (display && XScreenSaverQueryExtension(display, &event, &error))
        _display = display;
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
