#include "notifier_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace qb {

namespace {
const QString kNotifierService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifierPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallTimeoutMs = 5000;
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
    const QVariantMap hints{{QStringLiteral("desktop-entry"), _appId},
                            {QStringLiteral("category"), QStringLiteral("presence")}};
    call << _appName << _lastId << _appId << notice.title << notice.body << actions << hints
         << qint32(-1);
    // Never wait on the bus: the id of the new notification arrives when it arrives.
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid())
            _lastId = reply.value();
        watcher->deleteLater();
    });
}

void DBusNotifier::onActionInvoked(uint id, const QString& key) {
    if (id != 0 && id == _lastId &&
        (key == QLatin1String("start") || key == QLatin1String("default")))
        emit actionInvoked();
}

std::unique_ptr<Notifier> createPlatformNotifier(const QString& appName, const QString& appId) {
    return std::make_unique<DBusNotifier>(QDBusConnection::sessionBus(), appName, appId);
}

} // namespace qb
