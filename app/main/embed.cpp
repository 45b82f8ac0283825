// The module's side of the embedding interface: creates the Qt application, the root object
// and the window, and runs the event loop when the host asks.
#include "quibora_embed.h"

#include "build_info.h"
#include "main/app_root.h"
#include "main/command_line.h"
#include "main/main_window.h"
#include "main/quibora_app.h"
#include "platform/display_enumerator.h"
#include "platform/notifier.h"
#include "platform/single_instance.h"
#include "platform/sleep_monitor.h"
#include "platform/window_manager.h"
#include "providers/preference_store.h"
#include "screens/file_picker_dialog.h"
#include "screens/tray_indicator.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#ifdef Q_OS_WIN
#include "platform/host_window_win.h"

// Qt 6.4 has no public call that reads the system's font list again.
#include <QtGui/private/qfontdatabase_p.h>

#include <iostream>

#include <windows.h>
#endif

struct QbPluginRegistrar {
    std::string name;
    bool registered = false;
};

struct QbEngine {
    int argc = 1;
    std::vector<std::string> argStorage;
    std::vector<char*> argv;
    // A QApplication for the window; a plain QCoreApplication for a command that opens none.
    std::unique_ptr<QCoreApplication> application;
    qb::StdoutLogger logger;
    qb::SystemClock clock;
    std::unique_ptr<qb::SingleInstance> instance;
    // Another instance runs and was asked to show itself: this one opens no window and ends.
    bool handedOver = false;
    // A command given on the command line was carried out: its exit code.
    std::optional<int> commandExit;
    std::unique_ptr<qb::QuiboraApp> root;
    std::vector<std::unique_ptr<QbPluginRegistrar>> registrars;
    QbFrameCallback frameCallback = nullptr;
    void* frameUserData = nullptr;
    QbViewController* view = nullptr;
};

struct QbViewController {
    QbEngine* engine = nullptr;
    // Declared before the window: the screen inside it uses them until it is gone.
    std::unique_ptr<qb::WindowManager> windowManager;
#ifdef Q_OS_WIN
    // The host's top-level window, which the window commands drive (the same object as
    // windowManager), and Qt's stand-in for it as the parent of the program's window.
    qb::HostWindowManager* host = nullptr;
    std::unique_ptr<QWindow> hostWindow;
    // The tray's Quit asked for the close: it ends the program even where closing would hide.
    bool quitting = false;
#endif
    std::unique_ptr<qb::QtDisplayEnumerator> displays;
    std::unique_ptr<qb::MainWindow> window;
    qb::AppRoot* rootView = nullptr;
    std::unique_ptr<qb::TrayIndicator> tray;
};

namespace {

// The launcher's token for this start, which lets the window that comes forward take the focus.
QString activationToken() {
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

// The icon from the desktop's icon theme; where the program is not installed in the theme's
// folders, from the share/icons of its own prefix (<prefix>/libexec/quibora/../../share).
QIcon programIcon(const QDir& programDir) {
    const QString id = QString::fromUtf8(qb::build::kAppId);
    QIcon icon = QIcon::fromTheme(id);
    if (!icon.isNull())
        return icon;
    const QDir hicolor(programDir.filePath(QStringLiteral("../../share/icons/hicolor")));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path =
            hicolor.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(id));
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

void showWindow(QbViewController& view) {
    QApplication::setQuitOnLastWindowClosed(true);
    view.window->bringToFront();
}

// The tray's Quit: ends the program even where closing only hides the window.
void quitProgram([[maybe_unused]] QbViewController& view) {
#ifdef Q_OS_WIN
    // The host's message loop runs the program: it ends when the host's window is destroyed,
    // which destroys this module's objects. So the close is posted, not done from inside this
    // call, which a Qt menu is running.
    if (view.host && view.host->topLevel()) {
        view.quitting = true;
        PostMessageW(reinterpret_cast<HWND>(view.host->topLevel()), WM_CLOSE, 0, 0);
        return;
    }
#endif
    QCoreApplication::quit();
}

// The tray icon exists while the user wants it and the desktop has a tray.
void followTrayOption(QbViewController& view) {
    qb::QuiboraApp& root = *view.engine->root;
    const auto apply = [&view, &root] {
        const bool wanted = root.desktopOptions().trayIcon() && qb::TrayIndicator::available();
        if (wanted == bool(view.tray))
            return;
        if (!wanted) {
            view.tray.reset();
            if (!view.window->isVisible())
                showWindow(view);
            return;
        }
        qb::MainWindow* window = view.window.get();
        view.tray = std::make_unique<qb::TrayIndicator>(
            root.appearance(), root.timer(), root.desktopOptions(), root.remoteControl(),
            qb::TrayIndicator::WindowActions{[&view, window] {
                                                 if (window->isShownOnDesktop()) {
                                                     QApplication::setQuitOnLastWindowClosed(false);
                                                     window->hideFromDesktop();
                                                 } else {
                                                     showWindow(view);
                                                 }
                                             },
                                             [&view] { showWindow(view); },
                                             [&view] { quitProgram(view); }});
    };
    QObject::connect(&root.desktopOptions(), &qb::DesktopOptions::changed, view.window.get(),
                     apply);
    apply();
}

QbEngine* engineCreate(const QbProjectDescription* project) {
    if (!project || project->struct_size < sizeof(QbProjectDescription))
        return nullptr;
    auto engine = std::make_unique<QbEngine>();
    // Qt keeps references to argc/argv for the application's lifetime. The arguments are the
    // program's own (see command_line.h); Qt gets only the program name.
    engine->argStorage.emplace_back("quibora");
    engine->argv.push_back(engine->argStorage.back().data());
    engine->argv.push_back(nullptr);
    QStringList args;
    for (int i = 0; i < project->argc && project->argv; ++i)
        args << QString::fromUtf8(project->argv[i] ? project->argv[i] : "");
    const qb::CommandLine command = qb::parseCommandLine(args);
    // The face animates small areas many times a second; through X shared memory every one of
    // those updates waits for a server round trip, a plain image upload does not.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication::setApplicationName(QStringLiteral("Quibora"));
    QApplication::setOrganizationName(QString::fromUtf8(qb::DataLocation::kCompanyName));
    // The desktop entry's name: the desktop matches the window to its entry and icon by it.
    QApplication::setDesktopFileName(QString::fromUtf8(qb::build::kAppId));
    if (!command.opensWindow()) {
        // No window, and no display needed: from a keyboard shortcut, a script or a terminal.
        engine->application = std::make_unique<QCoreApplication>(engine->argc, engine->argv.data());
        engine->instance = qb::createPlatformSingleInstance(QString::fromUtf8(qb::build::kAppId));
        const QString prefsPath = QDir(qb::DataLocation::applicationSupportDir())
                                      .filePath(QString::fromLatin1(qb::DataLocation::kFileName));
        engine->commandExit = qb::runCommand(command, *engine->instance, prefsPath, stdout, stderr);
#ifdef Q_OS_WIN
        // The Windows host ends only through its window's message loop, and a command has no
        // window: the process ends here, with the command's exit code.
        std::fflush(stdout);
        std::fflush(stderr);
        ExitProcess(UINT(*engine->commandExit));
#endif
        return engine.release();
    }
    engine->application = std::make_unique<QApplication>(engine->argc, engine->argv.data());

    // Before anything reads the preference file: a second start only brings the first forward.
    engine->instance = qb::createPlatformSingleInstance(QString::fromUtf8(qb::build::kAppId));
    if (!engine->instance->claim()) {
        engine->handedOver = true;
        const bool answered = engine->instance->activateRunning(activationToken());
        engine->logger.line(answered
                                ? QStringLiteral("Quibora is already running: showing its window")
                                : QStringLiteral("Quibora is already running but did not answer"));
        return engine.release();
    }

    qb::AppEnvironment env;
    env.logger = &engine->logger;
    env.clock = &engine->clock;
    env.appSupportDir = qb::DataLocation::applicationSupportDir();
    // Relative paths are relative to the program's folder, not the working directory.
    const QDir programDir(QString::fromUtf8(project->program_dir ? project->program_dir : "."));
    QApplication::setWindowIcon(programIcon(programDir));
    env.assetsDir = QDir::cleanPath(
        programDir.filePath(QString::fromUtf8(project->assets_path ? project->assets_path : "")));
    env.keepAwake = qb::createPlatformKeepAwake();
    env.filePicker = std::make_unique<qb::FileDialogPicker>();
    env.screenLock = qb::createPlatformScreenLock();
    env.desktopMotion = qb::createPlatformDesktopMotion();
    env.notifier =
        qb::createPlatformNotifier(QStringLiteral("Quibora"), QString::fromUtf8(qb::build::kAppId));
    env.sleepMonitor = qb::createPlatformSleepMonitor();
    env.instance = engine->instance.get();
    engine->root = std::make_unique<qb::QuiboraApp>(std::move(env));
    return engine.release();
}

QbViewController* viewCreate(QbEngine* engine, int, int) {
    if (!engine || engine->view)
        return nullptr;
    auto view = std::make_unique<QbViewController>();
    view->engine = engine;
    // A start that handed over to the running instance, or ran a command, has a view without a
    // window.
    if (engine->handedOver || engine->commandExit) {
        engine->view = view.get();
        return view.release();
    }
    view->window = std::make_unique<qb::MainWindow>();
    // The window manager drives the native window, so that must exist first.
    view->window->winId();
#ifdef Q_OS_WIN
    {
        auto host = std::make_unique<qb::HostWindowManager>(view->window->windowHandle());
        qb::HostWindowManager* h = host.get();
        view->host = h;
        view->windowManager = std::move(host);
        view->window->setHostFrame(qb::MainWindow::HostFrame{
            [h] { return h->isMaximized(); }, [h] { return h->isFullScreen(); },
            [h] { h->startMove(); },
            [h] {
                if (h->isMaximized())
                    h->restore();
                else
                    h->maximize();
            },
            [h] {
                h->applyStartOptions();
                QTimer::singleShot(100, h, [h] { h->maximize(); });
            },
            [h] { h->bringToFront(); }, [h] { return h->isVisible(); }, [h] { h->hide(); }});
    }
#else
    view->windowManager = std::make_unique<qb::QtWindowManager>(view->window->windowHandle());
#endif
    view->displays = std::make_unique<qb::QtDisplayEnumerator>();
    view->rootView = new qb::AppRoot(*engine->root, *view->windowManager, *view->displays);
    view->window->setContent(view->rootView);
    qb::AppRoot* rootView = view->rootView;
    QbViewController* controller = view.get();
    view->window->closeToTray = [controller] {
        if (!controller->tray || !controller->tray->available() ||
            !controller->engine->root->desktopOptions().keepRunningInTray())
            return false;
        // Hidden in the tray, the program ends only by the tray's Quit (a tray menu closing
        // must not count as the last window closing).
        QApplication::setQuitOnLastWindowClosed(false);
        return true;
    };
    view->window->setFirstFrameCallback([engine, rootView, controller] {
        rootView->afterFirstFrame();
        followTrayOption(*controller);
        if (engine->frameCallback) {
            auto cb = engine->frameCallback;
            engine->frameCallback = nullptr;
            cb(engine->frameUserData);
        }
    });
    qb::MainWindow* window = view->window.get();
    QObject::connect(engine->instance.get(), &qb::SingleInstance::activateRequested, window,
                     [window](const QString&) { window->bringToFront(); });
    engine->view = view.get();
    return view.release();
}

uintptr_t viewNativeWindow(QbViewController* view) {
    return view && view->window ? static_cast<uintptr_t>(view->window->winId()) : 0;
}

QbPluginRegistrar* getRegistrar(QbEngine* engine, const char* name) {
    if (!engine || !name)
        return nullptr;
    const std::string n(name);
    if (n != QB_PLUGIN_AUDIO && n != QB_PLUGIN_DISPLAY_ENUMERATOR && n != QB_PLUGIN_URL_OPENER &&
        n != QB_PLUGIN_WINDOW_MANAGER)
        return nullptr;
    engine->registrars.push_back(std::make_unique<QbPluginRegistrar>(QbPluginRegistrar{n}));
    return engine->registrars.back().get();
}

// The platform services behind these names are part of the module and are created with the
// root; registering only records that the host asked for them.
void pluginRegister(QbPluginRegistrar* registrar) {
    if (registrar)
        registrar->registered = true;
}

void setNextFrameCallback(QbEngine* engine, QbFrameCallback cb, void* user) {
    if (!engine)
        return;
    engine->frameCallback = cb;
    engine->frameUserData = user;
}

void forceRedraw(QbViewController* view) {
    if (!view || !view->window)
        return;
#ifdef Q_OS_WIN
    // The host has made the window its child by now: Qt is told, so that the window takes a
    // child's style and place. The host's window stays hidden until the first frame, and a
    // child of a hidden window is never exposed: the frame is reported once the content is laid
    // out and painted into its buffer.
    if (view->host && !view->hostWindow && view->host->topLevel()) {
        view->hostWindow.reset(QWindow::fromWinId(WId(view->host->topLevel())));
        view->window->windowHandle()->setParent(view->hostWindow.get());
        view->window->showWithStartOptions();
        view->window->repaint();
        QbEngine* engine = view->engine;
        QTimer::singleShot(0, view->window.get(), [engine] {
            if (auto cb = std::exchange(engine->frameCallback, nullptr))
                cb(engine->frameUserData);
        });
        return;
    }
#endif
    // Showing the window produces the first frame; the start options apply here.
    if (!view->window->isVisible())
        view->window->showWithStartOptions();
    else
        view->window->update();
}

// The host's top-level window's messages. Qt's own windows get theirs from Qt.
bool handleMessage([[maybe_unused]] QbViewController* view, uintptr_t,
                   [[maybe_unused]] uint32_t message, [[maybe_unused]] uintptr_t wparam,
                   [[maybe_unused]] intptr_t lparam, [[maybe_unused]] intptr_t* result) {
#ifdef Q_OS_WIN
    if (!view || !view->host || !view->window || !result)
        return false;
    if (message == WM_CLOSE) {
        // Closing asks the window first: it may hide in the tray instead. Closed, the host
        // destroys its window and its message loop ends.
        if (view->quitting || view->window->close())
            return false;
        *result = 0;
        return true;
    }
    if (const std::optional<intptr_t> handled =
            view->host->handleMessage(message, wparam, lparam)) {
        *result = *handled;
        return true;
    }
#endif
    return false;
}

void reloadFonts(QbEngine* engine) {
    if (!engine || !qobject_cast<QApplication*>(engine->application.get()))
        return;
#ifdef Q_OS_WIN
    // The system's font list is read again: a font installed or removed while the program runs
    // is used at once. (Qt on Linux follows fontconfig itself.)
    QFontDatabasePrivate::instance()->invalidate();
#endif
    // Text is measured and laid out again with the fonts as they are now: each widget resolves
    // its font anew, as QApplication::setFont makes it do.
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent changed(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

uint32_t dpiForMonitor([[maybe_unused]] uintptr_t monitor) {
#ifdef Q_OS_WIN
    return qb::HostWindowManager::dpiOfMonitor(monitor);
#else
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<uint32_t>(screen->logicalDotsPerInch()) : 96u;
#endif
}

// The host attached a console and reopened the C streams on it; the C++ streams of this module
// may have failed on the old ones and would stay silent.
void resyncStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef Q_OS_WIN
    std::cout.clear();
    std::cerr.clear();
    std::ios::sync_with_stdio(true);
#endif
}

int engineRun(QbEngine* engine) {
    if (!engine || !engine->application)
        return 1;
    if (engine->commandExit)
        return *engine->commandExit;
    if (engine->handedOver)
        return 0;
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

void destroyEngine(QbEngine* engine) {
    if (!engine)
        return;
    engine->root.reset();
    engine->instance.reset();
    engine->application.reset();
    delete engine;
}

void viewDestroy(QbViewController* view) {
    if (!view)
        return;
    QbEngine* engine = view->engine;
    view->tray.reset();
    view->window.reset();
    delete view;
    if (engine) {
        engine->view = nullptr;
        destroyEngine(engine);
    }
}

const QbEmbedApi kApi = {
    QB_EMBED_API_VERSION, sizeof(QbEmbedApi), engineCreate,   viewCreate,
    viewNativeWindow,     getRegistrar,       pluginRegister, setNextFrameCallback,
    forceRedraw,          handleMessage,      reloadFonts,    dpiForMonitor,
    resyncStreams,        engineRun,          viewDestroy,    destroyEngine,
};

} // namespace

extern "C" QB_EMBED_EXPORT const QbEmbedApi* qb_embed_api(uint32_t version) {
    return version == QB_EMBED_API_VERSION ? &kApi : nullptr;
}
