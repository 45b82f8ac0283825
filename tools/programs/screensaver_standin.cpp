// A stand-in for the session's screen saver (org.freedesktop.ScreenSaver on the session bus of
// DBUS_SESSION_BUS_ADDRESS), for measuring programs on a locked screen. It answers GetActive,
// Inhibit and UnInhibit, prints "ready" once it owns the name, and reads commands on standard
// input, one per line: "lock" or "unlock" (emits ActiveChanged), "quit".
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool active = false;
public slots:
    bool GetActive() { return active; }
    uint Inhibit(const QString&, const QString&) { return ++_cookie; }
    void UnInhibit(uint) {}

private:
    uint _cookie = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScreenSaver saver;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.ScreenSaver\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        if (!std::fgets(buf, sizeof buf, stdin)) {
            QCoreApplication::quit();
            return;
        }
        const QByteArray cmd = QByteArray(buf).trimmed();
        if (cmd == "lock" || cmd == "unlock") {
            saver.active = cmd == "lock";
            QDBusMessage msg = QDBusMessage::createSignal(
                QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
            msg << saver.active;
            bus.send(msg);
        } else if (cmd == "quit") {
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

#include "screensaver_standin.moc"
