#include "notifier_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace qb {

namespace {
const QString kNotifierService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifierPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QString appName, QString appId, QObject* parent)
    : Notifier(parent), _bus(std::move(bus)), _appName(std::move(appName)),
      _appId(std::move(appId)) {}

void DBusNotifier::show(const Notice& notice) {
    if (!_bus.isConnected())
        return;
    if (!_watching) {
        _watching = _bus.connect(kNotifierService, kNotifierPath, kNotifierService,
                                 QStringLiteral("ActionInvoked"), this,
                                 SLOT(onActionInvoked(uint, QString)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kNotifierService, kNotifierPath,
                                                       kNotifierService, QStringLiteral("Notify"));
    QStringList actions;
    if (!notice.actionLabel.isEmpty())
        actions << QStringLiteral("default") << notice.actionLabel << QStringLiteral("start")
                << notice.actionLabel;
    if (!notice.secondActionLabel.isEmpty())
        actions << QStringLiteral("more") << notice.secondActionLabel;
    if (!notice.thirdActionLabel.isEmpty())
        actions << QStringLiteral("third") << notice.thirdActionLabel;
    QVariantMap hints{{QStringLiteral("desktop-entry"), _appId},
                      {QStringLiteral("category"), QStringLiteral("presence")}};
    // Critical: GNOME and KDE show it while they hold back the rest.
    if (notice.urgent)
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    call << _appName << _lastId << _appId << notice.title << notice.body << actions << hints
         << qint32(-1);
    // Never wait on the bus: the id of the new notification arrives when it arrives.
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    ++_awaitingIds;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        --_awaitingIds;
        if (reply.isValid())
            _lastId = reply.value();
        const uint early = std::exchange(_earlyActionId, 0u);
        if (early != 0 && early == _lastId)
            announce(_earlyAction);
        watcher->deleteLater();
    });
}

void DBusNotifier::onActionInvoked(uint id, const QString& key) {
    const int action = key == QLatin1String("more")                                       ? 2
                       : key == QLatin1String("third")                                    ? 3
                       : key == QLatin1String("start") || key == QLatin1String("default") ? 1
                                                                                          : 0;
    if (id == 0 || action == 0)
        return;
    if (id == _lastId) {
        announce(action);
    } else if (_awaitingIds > 0) {
        // A quick click can overtake the reply that tells the new notification's id: decide
        // when the id is known.
        _earlyActionId = id;
        _earlyAction = action;
    }
}

void DBusNotifier::announce(int action) {
    if (action == 2)
        emit secondActionInvoked();
    else if (action == 3)
        emit thirdActionInvoked();
    else
        emit actionInvoked();
}

std::unique_ptr<Notifier> createPlatformNotifier(const QString& appName, const QString& appId) {
    return std::make_unique<DBusNotifier>(QDBusConnection::sessionBus(), appName, appId);
}

} // namespace qb
