// The real timer screen in the real window, with the Qt window manager and display enumerator,
// answering questions about it on standard output. Commands, one per line on standard input:
//   state       -> "displays <n> button <shown|hidden> fullscreen <0|1>"
//   chooser     -> presses M, then "title <text>", one "row <title>|<subtitle>" per display, "end"
//   choose <i>  -> clicks row i of the open chooser, waits for the window to settle, then
//                  "window <x>,<y> <w>x<h> maximized <0|1> screen <name> fullscreen <0|1>"
//   window      -> "window fullscreen <0|1> maximized <0|1> active <0|1> focus <class>
//                  running <0|1>", once the window has settled
//   quit
// It starts by printing "ready" once the window is shown and maximised.
#include "platform/clock.h"
#include "platform/display_enumerator.h"
#include "platform/logger.h"
#include "platform/window_manager.h"
#include "root/quibora_app.h"
#include "screens/app_root.h"
#include "screens/main_window.h"
#include "screens/monitor_picker.h"
#include "screens/timer_screen.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/modal_layer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the event loop run until the condition holds or the time is up.
bool settle(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        wait(20);
    return done();
}

QString focusName() {
    const QWidget* w = QApplication::focusWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("none");
}

qb::MonitorPicker* openChooser(QWidget* window) {
    qb::ModalLayer* layer = qb::ModalLayer::topmost(window);
    return layer ? qobject_cast<qb::MonitorPicker*>(layer->content()) : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir dir;
    qb::StdoutLogger log;
    qb::SystemClock clock;
    qb::AppEnvironment env;
    env.logger = &log;
    env.clock = &clock;
    env.appSupportDir = dir.path();
    env.syncTime = false;
    env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
    qb::QuiboraApp app(std::move(env));
    // Past the first-launch question, which is not what this probe looks at.
    app.prefs().setBool(QStringLiteral("isFirstLaunch"), false);

    qb::MainWindow window;
    window.winId();
    qb::QtWindowManager windowManager(window.windowHandle());
    qb::QtDisplayEnumerator displays;
    auto* root = new qb::AppRoot(app, windowManager, displays);
    window.setContent(root);
    window.setFirstFrameCallback([root] { root->afterFirstFrame(); });
    window.showWithStartOptions();
    settle([&] { return window.isMaximized() && window.isActiveWindow(); }, 5000);
    wait(200);
    qb::TimerScreen* screen = root->screen();
    say(QStringLiteral("ready"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer) - 1);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        for (const QString& raw :
             QString::fromUtf8(buffer, int(n)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList words = raw.trimmed().split(QLatin1Char(' '));
            const QString command = words.value(0);
            if (command == QLatin1String("state")) {
                say(QStringLiteral("displays %1 button %2 fullscreen %3")
                        .arg(screen->displayCount())
                        .arg(screen->monitorButton()->isVisible() ? QStringLiteral("shown")
                                                                  : QStringLiteral("hidden"))
                        .arg(int(screen->isFullscreen())));
            } else if (command == QLatin1String("chooser")) {
                // The M key as the user types it, to whatever holds the keyboard (the screen
                // where the compositor has no keyboard to give the window the focus).
                QWidget* target = QApplication::focusWidget();
                if (!target && qEnvironmentVariableIsSet("QB_PROBE_NO_KEYBOARD"))
                    target = screen;
                if (!target) {
                    say(QStringLiteral("no focus"));
                    continue;
                }
                QKeyEvent press(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
                QApplication::sendEvent(target, &press);
                settle([&] { return openChooser(&window) != nullptr; }, 2000);
                wait(400);
                qb::MonitorPicker* picker = openChooser(&window);
                if (!picker) {
                    say(QStringLiteral("no chooser"));
                    continue;
                }
                say(QStringLiteral("title ") + picker->title());
                for (const qb::ListTile* row : picker->rows())
                    say(QStringLiteral("row %1|%2").arg(row->title(), row->subtitle()));
                say(QStringLiteral("end"));
            } else if (command == QLatin1String("choose")) {
                qb::MonitorPicker* picker = openChooser(&window);
                const int index = words.value(1).toInt();
                if (!picker || index < 0 || index >= picker->rows().size()) {
                    say(QStringLiteral("no such row"));
                    continue;
                }
                qb::ListTile* row = picker->rows()[index];
                const QScreen* before = window.screen();
                row->click();
                wait(300);
                // Moved and maximised again; a sanitizer build under load takes its time.
                // Full screen there where the compositor places windows (Wayland).
                settle(
                    [&] {
                        return (window.isMaximized() || window.isFullScreen()) &&
                               window.screen() != before;
                    },
                    15000);
                wait(500); // the window manager's last configure
                const QRect g = window.frameGeometry();
                const QScreen* on = window.screen();
                say(QStringLiteral("window %1,%2 %3x%4 maximized %5 screen %6 fullscreen %7")
                        .arg(g.x())
                        .arg(g.y())
                        .arg(g.width())
                        .arg(g.height())
                        .arg(int(window.isMaximized()))
                        .arg(on ? on->name() : QStringLiteral("-"))
                        .arg(int(screen->isFullscreen())));
            } else if (command == QLatin1String("window")) {
                wait(1000);
                say(QStringLiteral(
                        "window fullscreen %1 maximized %2 active %3 focus %4 running %5")
                        .arg(int(window.isFullScreen()))
                        .arg(int(window.isMaximized()))
                        .arg(int(window.isActiveWindow()))
                        .arg(focusName())
                        .arg(int(app.timer().isRunning())));
            } else if (command == QLatin1String("quit")) {
                QCoreApplication::quit();
            } else {
                say(QStringLiteral("unknown ") + command);
            }
        }
    });
    return QApplication::exec();
}
