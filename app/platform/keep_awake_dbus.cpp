/*
 * Holds off the desktop's screen saver with asynchronous D-Bus calls. keepAwake and release record
 * in _wanted what the caller wants now, and the reply to Inhibit is judged by that: its cookie is
 * either kept or handed straight back. At most one Inhibit is pending or held at a time.
 */
#include "keep_awake_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qb {

namespace {
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

DBusKeepAwake::DBusKeepAwake(QDBusConnection bus, QObject* parent)
    : QObject(parent), _bus(std::move(bus)) {}

DBusKeepAwake::~DBusKeepAwake() {
    if (_cookie)
        sendUnInhibit(*_cookie);
}

void DBusKeepAwake::keepAwake() {
    _wanted = true;
    // While a call is pending, setting _wanted is enough: keep, release and keep again before the
    // reply send one Inhibit, and its cookie is kept.
    if (!_cookie && !_pending)
        sendInhibit();
}

void DBusKeepAwake::release() {
    _wanted = false;
    if (_cookie) {
        sendUnInhibit(*_cookie);
        _cookie.reset();
    }
    // A pending Inhibit is undone when its reply arrives.
}

void DBusKeepAwake::sendInhibit() {
    // _pending stays false here, so a later keepAwake tries again.
    if (!_bus.isConnected())
        return;
    auto msg = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kInterface,
                                              QStringLiteral("Inhibit"));
    msg << QStringLiteral("Quibora") << QStringLiteral("Focus session running");
    _pending = true;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(msg, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        _pending = false;
        QDBusPendingReply<uint> reply = *w;
        // No cookie is stored after an error, so the next keepAwake asks anew.
        if (reply.isError())
            return;
        // release may have been called since the request went out; only now is the cookie known
        // that UnInhibit needs.
        if (_wanted)
            _cookie = reply.value();
        else
            sendUnInhibit(reply.value());
    });
}

void DBusKeepAwake::sendUnInhibit(uint cookie) {
    if (!_bus.isConnected())
        return;
    auto msg = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kInterface,
                                              QStringLiteral("UnInhibit"));
    msg << cookie;
    _bus.asyncCall(msg, 5000);
}

std::unique_ptr<KeepAwake> createPlatformKeepAwake() {
    return std::make_unique<DBusKeepAwake>(QDBusConnection::sessionBus());
}

} // namespace qb
