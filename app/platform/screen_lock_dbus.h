#pragma once

#include "screen_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace qb {

// Locked while the session's screen saver is active (org.freedesktop.ScreenSaver's GetActive and
// ActiveChanged on the session bus) or logind marks the session locked (LockedHint of the
// session of this process, org.freedesktop.login1 on the system bus). Either service may be
// missing; what does not answer counts as unlocked. Every call is asynchronous.
class DBusScreenLock final : public ScreenLock {
    Q_OBJECT
public:
    using BusGetter = std::function<QDBusConnection()>;
    // The buses are asked for when watching starts.
    DBusScreenLock(BusGetter sessionBus, BusGetter systemBus, QObject* parent = nullptr);

    bool isLocked() const override { return _saverActive || _lockedHint; }
    void start() override;

private slots:
    void onActiveChanged(bool active);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private:
    void watchScreenSaver();
    void watchLogind();
    void watchSession(const QString& path);
    void readLockedHint();
    void update(bool saverActive, bool lockedHint);

    BusGetter _sessionBus;
    BusGetter _systemBus;
    QDBusConnection _session{QString()};
    QDBusConnection _system{QString()};
    QString _sessionPath;
    bool _saverActive = false;
    bool _lockedHint = false;
};

} // namespace qb
