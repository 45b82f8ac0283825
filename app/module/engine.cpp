// The functions of the embedding interface's table: each creates, runs or ends what the module
// keeps for the host (module_state.h); the services, the tray, commands and the host's native
// window have their own files beside this one.
#include "module/engine.h"

#include "build_info.h"
#include "module/command_start.h"
#include "module/display_platform.h"
#include "module/host_glue.h"
#include "module/module_state.h"
#include "module/services.h"
#include "module/tray_notifier.h"
#include "module/tray_wiring.h"
#include "providers/preference_store.h"
#include "root/command_line.h"

#include <memory>
#include <string>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTimer>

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

QbEngine* engineCreate(const QbProjectDescription* project) {
    if (!project || project->struct_size < sizeof(QbProjectDescription))
        return nullptr;
    auto engine = std::make_unique<QbEngine>();
    engine->trace.mark("module loaded");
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
        qb::runCommandWithoutWindow(*engine, command);
        return engine.release();
    }
    qb::choosePlatform();
    engine->application = std::make_unique<QApplication>(engine->argc, engine->argv.data());
    qb::endPlatformWatch();
    engine->trace.mark("application created (display connection)");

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
    engine->trace.mark("single instance claimed (D-Bus)");

    const QDir programDir(QString::fromUtf8(project->program_dir ? project->program_dir : "."));
    engine->programDir = programDir.path();
    qb::AppEnvironment env = qb::composeServices(
        programDir, QString::fromUtf8(project->assets_path ? project->assets_path : ""),
        engine->logger, engine->clock, *engine->instance);
    env.startupTrace = &engine->trace;
    engine->trace.mark("services created");
    engine->root = std::make_unique<qb::QuiboraApp>(std::move(env));
    engine->trace.mark("root created");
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
    engine->trace.mark("native window created");
    qb::createWindowManager(*view);
    view->displays = std::make_unique<qb::QtDisplayEnumerator>();
    engine->trace.mark("window manager and displays");
    view->rootView = new qb::AppRoot(*engine->root, *view->windowManager, *view->displays);
    view->window->setContent(view->rootView);
    engine->trace.mark("root view built");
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
        engine->trace.mark("first frame painted");
        engine->trace.memory("at the first frame");
        // The icon theme's first lookup takes milliseconds; the desktop takes the icon up when
        // it changes.
        QApplication::setWindowIcon(programIcon(QDir(engine->programDir)));
        engine->trace.mark("window icon");
        rootView->afterFirstFrame();
        engine->trace.mark("after the first frame: sounds, watchers, checks");
        qb::followTrayOption(*controller);
        engine->trace.mark("tray");
        if (engine->trace.enabled())
            QTimer::singleShot(3000, controller->window.get(),
                               [engine] { engine->trace.memory("3 s after the first frame"); });
        if (engine->frameCallback) {
            auto cb = engine->frameCallback;
            engine->frameCallback = nullptr;
            cb(engine->frameUserData);
        }
    });
    // Where notices are the tray's balloons, they come from the tray's icon while it exists.
    if (auto* notifier = qobject_cast<qb::TrayNotifier*>(&engine->root->notifier()))
        notifier->trayIcon = [controller] {
            return controller->tray ? controller->tray->icon() : nullptr;
        };
    qb::MainWindow* window = view->window.get();
    QObject::connect(engine->instance.get(), &qb::SingleInstance::activateRequested, window,
                     [window](const QString& token) { window->bringToFront(token); });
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
    if (qb::showInsideHost(*view))
        return;
    // Showing the window produces the first frame; the start options apply here.
    if (!view->window->isVisible()) {
        view->window->showWithStartOptions();
        view->engine->trace.mark("window shown");
    } else {
        view->window->update();
    }
}

// The host's top-level window's messages. Qt's own windows get theirs from Qt.
bool handleMessage(QbViewController* view, uintptr_t, uint32_t message, uintptr_t wparam,
                   intptr_t lparam, intptr_t* result) {
    return qb::handleHostMessage(view, message, wparam, lparam, result);
}

void reloadFonts(QbEngine* engine) {
    if (!engine || !qobject_cast<QApplication*>(engine->application.get()))
        return;
    qb::rereadSystemFonts();
    // Text is measured and laid out again with the fonts as they are now: each widget resolves
    // its font anew, as QApplication::setFont makes it do.
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent changed(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

uint32_t dpiForMonitor(uintptr_t monitor) {
    return qb::monitorDpi(monitor);
}

// The host attached a console and reopened the C streams on it; the C++ streams of this module
// may have failed on the old ones and would stay silent.
void resyncStreams() {
    qb::resyncCppStreams();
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

const QbEmbedApi& qb::moduleApi() {
    return kApi;
}
