#pragma once

#include "notifier.h"

#include <QDBusConnection>

namespace qb {

// Notifications through org.freedesktop.Notifications: each one replaces the previous one by
// its id, and the action's key "start" (or "default", a click on the notification) comes back
// as actionInvoked, the second action's key "more" as secondActionInvoked, the third's key
// "third" as thirdActionInvoked. The bus is watched
// from the first notification on.
class DBusNotifier final : public Notifier {
    Q_OBJECT
public:
    DBusNotifier(QDBusConnection bus, QString appName, QString appId, QObject* parent = nullptr);

    void show(const Notice& notice) override;
    // The id the service gave the notification shown last (0 before any).
    uint lastId() const { return _lastId; }

private slots:
    void onActionInvoked(uint id, const QString& key);

private:
    void announce(int action); // 1, 2 or 3

    QDBusConnection _bus;
    QString _appName;
    QString _appId;
    uint _lastId = 0;
    int _awaitingIds = 0;
    uint _earlyActionId = 0;
    int _earlyAction = 1; // which action the early one was
    bool _watching = false;
};

} // namespace qb
