#include "screen_lock_dbus.h"

#include "dbus_calls.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <unistd.h>

namespace qb {

namespace {
const QString kSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

DBusScreenLock::DBusScreenLock(BusGetter sessionBus, BusGetter systemBus, QObject* parent)
    : ScreenLock(parent), _sessionBus(std::move(sessionBus)), _systemBus(std::move(systemBus)) {}

void DBusScreenLock::start() {
    if (!_sessionBus)
        return;
    _session = _sessionBus();
    _system = _systemBus();
    _sessionBus = nullptr;
    watchScreenSaver();
    watchLogind();
}

void DBusScreenLock::watchScreenSaver() {
    if (!_session.isConnected())
        return;
    // Matched by path and interface, not by the sender's name: a sender's name is looked up
    // asynchronously, and a change that came before the answer would be lost.
    _session.connect(QString(), dbus::kScreenSaverPath, kSaverInterface,
                     QStringLiteral("ActiveChanged"), this, SLOT(onActiveChanged(bool)));
    dbus::whenAnswered<bool>(_session,
                             dbus::callWithoutStarting(dbus::kScreenSaverService,
                                                       dbus::kScreenSaverPath, kSaverInterface,
                                                       QStringLiteral("GetActive")),
                             this, [this](bool active) { onActiveChanged(active); });
}

void DBusScreenLock::watchLogind() {
    if (!_system.isConnected())
        return;
    QDBusMessage msg = dbus::callWithoutStarting(kLogindService, kLogindPath, kLogindManager,
                                                 QStringLiteral("GetSessionByPID"));
    msg << uint(::getpid());
    dbus::whenAnswered<QDBusObjectPath>(
        _system, msg, this, [this](const QDBusObjectPath& path) { watchSession(path.path()); });
}

void DBusScreenLock::watchSession(const QString& path) {
    _sessionPath = path;
    _system.connect(QString(), path, kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readLockedHint();
}

void DBusScreenLock::readLockedHint() {
    QDBusMessage msg =
        dbus::callWithoutStarting(kLogindService, _sessionPath, kProperties, QStringLiteral("Get"));
    msg << kLogindSession << QStringLiteral("LockedHint");
    dbus::whenAnswered<QDBusVariant>(_system, msg, this, [this](const QDBusVariant& value) {
        update(_saverActive, value.variant().toBool());
    });
}

void DBusScreenLock::onActiveChanged(bool active) {
    update(active, _lockedHint);
}

void DBusScreenLock::onSessionPropertiesChanged(const QString& interface,
                                                const QVariantMap& changed,
                                                const QStringList& invalidated) {
    if (interface != kLogindSession)
        return;
    if (const auto it = changed.find(QStringLiteral("LockedHint")); it != changed.end())
        update(_saverActive, it->toBool());
    else if (invalidated.contains(QStringLiteral("LockedHint")))
        readLockedHint();
}

void DBusScreenLock::update(bool saverActive, bool lockedHint) {
    const bool before = isLocked();
    _saverActive = saverActive;
    _lockedHint = lockedHint;
    if (isLocked() != before)
        emit lockedChanged(isLocked());
}

std::unique_ptr<ScreenLock> createPlatformScreenLock() {
    return std::make_unique<DBusScreenLock>([] { return QDBusConnection::sessionBus(); },
                                            [] { return QDBusConnection::systemBus(); });
}

} // namespace qb
