#pragma once

#include "sleep_monitor.h"

#include <QDBusConnection>

namespace qb {

// org.freedesktop.login1.Manager's PrepareForSleep(false), sent when the system has resumed.
class DBusSleepMonitor final : public SleepMonitor {
    Q_OBJECT
public:
    explicit DBusSleepMonitor(QDBusConnection systemBus, QObject* parent = nullptr);
    void start() override;

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    QDBusConnection _bus;
    bool _started = false;
};

} // namespace qb
