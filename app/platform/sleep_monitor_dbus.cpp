/*
 * Turns logind's sleep signal on the system bus into resumed(). Nothing is watched until start()
 * has subscribed.
 */
#include "sleep_monitor_dbus.h"

namespace qb {

DBusSleepMonitor::DBusSleepMonitor(QDBusConnection systemBus, QObject* parent)
    : SleepMonitor(parent), _bus(std::move(systemBus)) {}

void DBusSleepMonitor::start() {
    // A repeated start() would otherwise deliver each wake twice. _started stays false when
    // subscribing fails, so a later call can try again.
    if (_started || !_bus.isConnected())
        return;
    _started = _bus.connect(QStringLiteral("org.freedesktop.login1"),
                            QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager"),
                            QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void DBusSleepMonitor::onPrepareForSleep(bool sleeping) {
    // True announces the coming suspend and is ignored here.
    if (!sleeping)
        emit resumed();
}

std::unique_ptr<SleepMonitor> createPlatformSleepMonitor() {
    return std::make_unique<DBusSleepMonitor>(QDBusConnection::systemBus());
}

} // namespace qb
