#pragma once

#include "idle_monitor.h"

#include <QDBusConnection>

#include <functional>

namespace qb {

// GNOME's org.gnome.Mutter.IdleMonitor (GetIdletime, and AddUserActiveWatch for the next input;
// it answers on X11 and Wayland alike), else org.freedesktop.ScreenSaver's GetSessionIdleTime
// (KDE and others), else the fallback (the X server's extension); the first that answers is
// kept.
class DBusIdleMonitor final : public IdleMonitor {
    Q_OBJECT
public:
    using BusGetter = std::function<QDBusConnection()>;
    // The bus is asked for when start() looks for a way; the fallback may be null.
    DBusIdleMonitor(BusGetter sessionBus, std::unique_ptr<IdleMonitor> fallback,
                    QObject* parent = nullptr);

    void start() override;
    bool available() const override { return _way != Way::none; }
    void query() override;
    bool watchNextInput() override;

    enum class Way { unknown, mutter, screenSaver, fallback, none };
    Way way() const { return _way; }

private slots:
    void onWatchFired(uint id);

private:
    void tryScreenSaver();
    void tryFallback();
    void settle(Way way);

    BusGetter _sessionBus;
    QDBusConnection _bus{QString()};
    std::unique_ptr<IdleMonitor> _fallback;
    Way _way = Way::unknown;
    bool _started = false;
    bool _watching = false; // WatchFired is connected
    uint _activeWatch = 0;  // the pending "next input" watch's id, 0 when none
    uint _firedEarly = 0;   // a watch that fired before its id was known
    bool _adding = false;   // a watch is asked for and its id not yet known
    bool _watchRefused = false;
};

} // namespace qb
