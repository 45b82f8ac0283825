#include "idle_monitor_dbus.h"

#include "idle_monitor_x11.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qb {

namespace {
const QString kMutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kMutterInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
constexpr int kTimeoutMs = 5000;

// Never starts a service that is not running: one that is not there tells nothing.
QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method) {
    QDBusMessage msg = QDBusMessage::createMethodCall(service, path, interface, method);
    msg.setAutoStartService(false);
    return msg;
}

template <typename Reply, typename Then, typename Otherwise>
void answer(QDBusConnection& bus, const QDBusMessage& msg, QObject* context, Then then,
            Otherwise otherwise) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, kTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then, otherwise](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<Reply> reply = *w;
                         if (reply.isError())
                             otherwise();
                         else
                             then(reply.value());
                     });
}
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
    answer<quint64>(
        _bus, call(kMutterService, kMutterPath, kMutterInterface, QStringLiteral("GetIdletime")),
        this, [this](quint64) { settle(Way::mutter); }, [this] { tryScreenSaver(); });
}

void DBusIdleMonitor::tryScreenSaver() {
    answer<uint>(
        _bus, call(kSaverService, kSaverPath, kSaverService, QStringLiteral("GetSessionIdleTime")),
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
        answer<quint64>(
            _bus,
            call(kMutterService, kMutterPath, kMutterInterface, QStringLiteral("GetIdletime")),
            this, [this](quint64 ms) { emit idleTime(qint64(ms)); }, [] {});
        break;
    case Way::screenSaver:
        // In milliseconds, as KDE's screen locker answers (the idle time it reads itself).
        answer<uint>(
            _bus,
            call(kSaverService, kSaverPath, kSaverService, QStringLiteral("GetSessionIdleTime")),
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
    answer<uint>(
        _bus,
        call(kMutterService, kMutterPath, kMutterInterface, QStringLiteral("AddUserActiveWatch")),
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
