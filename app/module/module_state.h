#pragma once

// What the module keeps for the host between calls: the engine (the application and the root)
// and the view (the window and what it drives). The embedding interface names both types.

#include "module/tray_indicator.h"
#include "platform/clock.h"
#include "platform/display_enumerator.h"
#include "platform/logger.h"
#include "platform/single_instance.h"
#include "platform/window_manager.h"
#include "quibora_embed.h"
#include "root/quibora_app.h"
#include "root/startup_trace.h"
#include "screens/app_root.h"
#include "screens/main_window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QWindow>

#ifdef Q_OS_WIN
#include "platform/host_window_win.h"
#endif

struct QbPluginRegistrar {
    std::string name;
    bool registered = false;
};

struct QbEngine {
    // First, so that the module's own start is its first step.
    qb::StartupTrace trace;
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
    // Where the program lies, for its icon.
    QString programDir;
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
