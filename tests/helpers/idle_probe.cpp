// The program's own idle monitors on the display and session bus it is given: DBusIdleMonitor
// with the X server's extension as its fallback, as the program composes it. Prints
// "way mutter|saver|x11|none" once the way is known, then for each line "idle" on standard
// input the answer as "idle MS".
#include "platform/idle_monitor_dbus.h"
#include "platform/idle_monitor_x11.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    qb::DBusIdleMonitor monitor([] { return QDBusConnection::sessionBus(); },
                                std::make_unique<qb::X11IdleMonitor>());
    using Way = qb::DBusIdleMonitor::Way;
    QObject::connect(&monitor, &qb::IdleMonitor::ready, [&] {
        const Way way = monitor.way();
        std::printf("way %s\n", way == Way::mutter        ? "mutter"
                                : way == Way::screenSaver ? "saver"
                                : way == Way::fallback    ? "x11"
                                                          : "none");
        std::fflush(stdout);
    });
    QObject::connect(&monitor, &qb::IdleMonitor::idleTime, [](qint64 ms) {
        std::printf("idle %lld\n", static_cast<long long>(ms));
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        if (std::string(buffer, size_t(n)).find("idle") != std::string::npos)
            monitor.query();
    });
    monitor.start();
    return app.exec();
}
