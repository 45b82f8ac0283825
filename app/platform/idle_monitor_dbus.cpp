#include "idle_monitor_dbus.h"

#include "dbus_calls.h"
#include "idle_monitor_x11.h"

namespace qb {

namespace {
const QString kMutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kMutterInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
} // namespace

DBusIdleMonitor::DBusIdleMonitor(BusGetter sessionBus, std::unique_ptr<IdleMonitor> fallback,
                                 QObject* parent)
    : IdleMonitor(parent), _sessionBus(std::move(sessionBus)), _fallback(std::move(fallback)) {
    if (_fallback) {
        connect(_fallback.get(), &IdleMonitor::idleTime, this, &IdleMonitor::idleTime);
        connect(_fallback.get(), &IdleMonitor::userActive, this, &IdleMonitor::userActive);
        connect(_fallback.get(), &IdleMonitor::watchFailed, this, &IdleMonitor::watchFailed);
    }
}

void DBusIdleMonitor::start() {
    if (_started)
        return;
    _started = true;
    if (_sessionBus)
        _bus = _sessionBus();
    if (!_bus.isConnected()) {
        tryFallback();
        return;
    }
    dbus::whenAnswered<quint64>(
        _bus,
        dbus::callWithoutStarting(kMutterService, kMutterPath, kMutterInterface,
                                  QStringLiteral("GetIdletime")),
        this, [this](quint64) { settle(Way::mutter); }, [this] { tryScreenSaver(); });
}

void DBusIdleMonitor::tryScreenSaver() {
    dbus::whenAnswered<uint>(
        _bus,
        dbus::callWithoutStarting(dbus::kScreenSaverService, dbus::kScreenSaverPath,
                                  dbus::kScreenSaverService, QStringLiteral("GetSessionIdleTime")),
        this, [this](uint) { settle(Way::screenSaver); }, [this] { tryFallback(); });
}

void DBusIdleMonitor::tryFallback() {
    if (!_fallback) {
        settle(Way::none);
        return;
    }
    connect(_fallback.get(), &IdleMonitor::ready, this,
            [this] { settle(_fallback->available() ? Way::fallback : Way::none); });
    _fallback->start();
}

void DBusIdleMonitor::settle(Way way) {
    if (_way != Way::unknown)
        return;
    _way = way;
    emit ready();
}

void DBusIdleMonitor::query() {
    switch (_way) {
    case Way::mutter:
        dbus::whenAnswered<quint64>(
            _bus,
            dbus::callWithoutStarting(kMutterService, kMutterPath, kMutterInterface,
                                      QStringLiteral("GetIdletime")),
            this, [this](quint64 ms) { emit idleTime(qint64(ms)); }, [] {});
        break;
    case Way::screenSaver:
        // In milliseconds, as KDE's screen locker answers (the idle time it reads itself).
        dbus::whenAnswered<uint>(
            _bus,
            dbus::callWithoutStarting(dbus::kScreenSaverService, dbus::kScreenSaverPath,
                                      dbus::kScreenSaverService,
                                      QStringLiteral("GetSessionIdleTime")),
            this, [this](uint ms) { emit idleTime(qint64(ms)); }, [] {});
        break;
    case Way::fallback:
        _fallback->query();
        break;
    default:
        break;
    }
}

bool DBusIdleMonitor::watchNextInput() {
    if (_way == Way::fallback)
        return _fallback->watchNextInput();
    if (_way != Way::mutter || _watchRefused)
        return false;
    if (!_watching)
        _watching = _bus.connect(QString(), kMutterPath, kMutterInterface,
                                 QStringLiteral("WatchFired"), this, SLOT(onWatchFired(uint)));
    if (!_watching)
        return false;
    if (_activeWatch != 0 || _adding)
        return true;
    // The watch fires once, at the next input, and is gone then.
    _adding = true;
    dbus::whenAnswered<uint>(
        _bus,
        dbus::callWithoutStarting(kMutterService, kMutterPath, kMutterInterface,
                                  QStringLiteral("AddUserActiveWatch")),
        this,
        [this](uint id) {
            _adding = false;
            // An input right after the call may fire the watch before its id came back.
            if (id != 0 && id == _firedEarly)
                emit userActive();
            else
                _activeWatch = id;
            _firedEarly = 0;
        },
        [this] {
            _adding = false;
            _watchRefused = true;
            emit watchFailed();
        });
    return true;
}

void DBusIdleMonitor::onWatchFired(uint id) {
    if (id == 0)
        return;
    if (id != _activeWatch) {
        _firedEarly = id;
        return;
    }
    _activeWatch = 0;
    emit userActive();
}

std::unique_ptr<IdleMonitor> createPlatformIdleMonitor() {
    return std::make_unique<DBusIdleMonitor>([] { return QDBusConnection::sessionBus(); },
                                             std::make_unique<X11IdleMonitor>());
}

} // namespace qb
