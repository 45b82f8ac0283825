#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QString>

// The desktop watchers' way of asking a D-Bus service: asynchronously, bounded, and never
// starting a service that is not running (one that is not there has nothing to say).
namespace qb::dbus {

inline constexpr int kCallTimeoutMs = 5000;
inline const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
inline const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

inline QDBusMessage callWithoutStarting(const QString& service, const QString& path,
                                        const QString& interface, const QString& method) {
    QDBusMessage msg = QDBusMessage::createMethodCall(service, path, interface, method);
    msg.setAutoStartService(false);
    return msg;
}

// `then` gets the reply's value, `otherwise` runs when the call fails; neither runs once
// `context` is gone.
template <typename Reply, typename Then, typename Otherwise>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& msg, QObject* context, Then then,
                  Otherwise otherwise) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, kCallTimeoutMs), context);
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

template <typename Reply, typename Then>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& msg, QObject* context,
                  Then then) {
    whenAnswered<Reply>(bus, msg, context, then, [] {});
}

} // namespace qb::dbus
