// A real window watched by WindowSight, with the screen lock read from the session bus, where
// the probe also serves a stand-in screen saver on a second connection. Prints "seen 1" or
// "seen 0" at every change (the first once the window has been shown). Commands on standard
// input, one per line:
//   lock | unlock   -> the stand-in screen saver emits ActiveChanged(true | false)
//   quit
// With the argument "cover" it only shows a plain window over the whole screen (no watching).
#include "platform/screen_lock_dbus.h"
#include "platform/window_sight.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class StandInScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    bool GetActive() { return false; }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("sight probe"));
    window.setStyleSheet(QStringLiteral("background: #334"));
    if (argc > 1 && QByteArray(argv[1]) == "cover") {
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.show();
        say("ready");
        return QApplication::exec();
    }
    window.resize(400, 300);
    window.show();

    // The stand-in screen saver on a connection of its own.
    StandInScreenSaver saver;
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "saver");
    service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                           QDBusConnection::ExportAllSlots);
    service.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));

    qb::DBusScreenLock lock([] { return QDBusConnection::sessionBus(); },
                            [] { return QDBusConnection(QString()); });
    lock.start();
    std::unique_ptr<qb::WindowSight> sight;
    QTimer::singleShot(0, &app, [&] {
        sight = std::make_unique<qb::WindowSight>(*window.windowHandle(), lock);
        QObject::connect(sight.get(), &qb::WindowSight::seenChanged, &app,
                         [](bool seen) { say(seen ? "seen 1" : "seen 0"); });
        say("ready");
        say(sight->isSeen() ? "seen 1" : "seen 0");
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        if (!std::fgets(buf, sizeof buf, stdin)) {
            QApplication::quit();
            return;
        }
        const QByteArray cmd = QByteArray(buf).trimmed();
        if (cmd == "lock" || cmd == "unlock") {
            QDBusMessage msg = QDBusMessage::createSignal(
                QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
            msg << (cmd == "lock");
            service.send(msg);
        } else if (cmd == "quit") {
            QApplication::quit();
        }
    });
    return QApplication::exec();
}

#include "sight_probe.moc"
