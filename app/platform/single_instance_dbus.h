#pragma once

#include "single_instance.h"

#include <QDBusConnection>

namespace qb {

// The program's name on a session bus. The first instance owns the bus name (the program's
// reverse-DNS id) and exports one object under the matching path ("/com/example/App") with the
// standard org.freedesktop.Application interface; a later start calls its Activate method.
// Further interfaces for outside control are added as adaptors of that object (see the .cpp).
class DBusSingleInstance final : public SingleInstance {
    Q_OBJECT
public:
    DBusSingleInstance(QDBusConnection bus, QString appId, QObject* parent = nullptr);
    ~DBusSingleInstance() override;

    bool claim() override;
    bool activateRunning(const QString& activationToken) override;

    // The exported object's path for an id: dots become slashes, other characters that a path
    // may not hold become underscores.
    static QString objectPath(const QString& appId);

private:
    QDBusConnection _bus;
    QString _appId;
    QObject* _exported = nullptr; // carries the adaptors; owned by this object
    bool _owner = false;
};

} // namespace qb
