#pragma once

#include "single_instance.h"

#include <QDBusConnection>

namespace qb {

// The program's name on a session bus. The first instance owns the bus name (the program's
// reverse-DNS id) and exports one object under the matching path ("/com/example/App") with the
// standard org.freedesktop.Application interface; a later start calls its Activate method.
// The timer's control interface is a second adaptor of that object (see the .cpp).
class DBusSingleInstance final : public SingleInstance {
    Q_OBJECT
public:
    DBusSingleInstance(QDBusConnection bus, QString appId, QObject* parent = nullptr);
    ~DBusSingleInstance() override;

    bool claim() override;
    bool activateRunning(const QString& activationToken) override;
    bool isRunningElsewhere() override;
    bool sendCommand(RemoteCommand command) override;
    std::optional<RemoteStatus> queryStatus() override;
    std::optional<QString> sendExtend(int minutes) override;
    void publishStatus(const RemoteStatus& status) override;

    // The control interface on the exported object: methods Toggle, Reset, Skip and
    // Extend(minutes), which a refusal answers with the error kExtendRefused; properties
    // State, Kind, SecondsLeft and TodayCount, announced by PropertiesChanged.
    static constexpr const char* kTimerInterface = "com.quiboralabs.Quibora.Timer";
    static constexpr const char* kExtendRefused = "com.quiboralabs.Quibora.Timer.Error.Refused";
    const RemoteStatus& status() const { return _status; }

    // The exported object's path for an id: dots become slashes, other characters that a path
    // may not hold become underscores.
    static QString objectPath(const QString& appId);

private:
    friend class TimerAdaptor;
    QDBusConnection _bus;
    QString _appId;
    QObject* _exported = nullptr; // carries the adaptors; owned by this object
    bool _owner = false;
    RemoteStatus _status{QStringLiteral("ready"), QStringLiteral("focus"), 0, 0};
};

} // namespace qb
