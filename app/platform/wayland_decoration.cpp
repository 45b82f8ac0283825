#include "wayland_decoration.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>

#ifdef QB_XDG_DECORATION
#include <qpa/qplatformnativeinterface.h>

#include "xdg-decoration-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#endif

namespace qb {

#ifdef QB_XDG_DECORATION
namespace {

// The compositor's decoration manager, bound once on a queue of its own, so that the round trip
// that finds it dispatches none of Qt's events; null where the compositor has none.
zxdg_decoration_manager_v1* decorationManager(wl_display* display) {
    static zxdg_decoration_manager_v1* manager = nullptr;
    static bool looked = false;
    if (looked)
        return manager;
    looked = true;
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* reg, uint32_t name, const char* interface, uint32_t) {
            if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
                *static_cast<zxdg_decoration_manager_v1**>(data) =
                    static_cast<zxdg_decoration_manager_v1*>(
                        wl_registry_bind(reg, name, &zxdg_decoration_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &manager);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    // The manager's events (it has none) and requests go on the display's default queue.
    if (manager)
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), nullptr);
    wl_proxy_wrapper_destroy(wrapped);
    wl_event_queue_destroy(queue);
    return manager;
}

} // namespace
#endif

ClientSideDecoration::ClientSideDecoration(QWindow& window) : _window(&window) {
    // Before the platform takes the window down: its toplevel must outlive the decoration.
    connect(&window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            release();
    });
    window.installEventFilter(this);
}

ClientSideDecoration::~ClientSideDecoration() {
    release();
}

bool ClientSideDecoration::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        release();
    return QObject::eventFilter(watched, event);
}

void ClientSideDecoration::ask() {
#ifdef QB_XDG_DECORATION
    if (!_window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    auto* display = static_cast<wl_display*>(
        native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
    void* toplevel = native->nativeResourceForWindow(QByteArrayLiteral("xdg_toplevel"), _window);
    if (!display || !toplevel || toplevel == _toplevel)
        return;
    release();
    zxdg_decoration_manager_v1* manager = decorationManager(display);
    if (!manager)
        return;
    auto* decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(
        manager, static_cast<xdg_toplevel*>(toplevel));
    zxdg_toplevel_decoration_v1_set_mode(decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    _decoration = decoration;
    _toplevel = toplevel;
#endif
}

void ClientSideDecoration::release() {
#ifdef QB_XDG_DECORATION
    if (_decoration)
        zxdg_toplevel_decoration_v1_destroy(static_cast<zxdg_toplevel_decoration_v1*>(_decoration));
#endif
    _decoration = nullptr;
    _toplevel = nullptr;
}

} // namespace qb
