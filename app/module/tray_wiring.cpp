#include "module/tray_wiring.h"

#include "module/module_state.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace qb {

namespace {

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

} // namespace

void showWindow(QbViewController& view) {
    QApplication::setQuitOnLastWindowClosed(true);
    view.window->bringToFront();
}

void followTrayOption(QbViewController& view) {
    QuiboraApp& root = *view.engine->root;
    const auto apply = [&view, &root] {
        const bool wanted = root.desktopOptions().trayIcon() && TrayIndicator::available();
        if (wanted == bool(view.tray))
            return;
        if (!wanted) {
            view.tray.reset();
            if (!view.window->isVisible())
                showWindow(view);
            return;
        }
        MainWindow* window = view.window.get();
        view.tray = std::make_unique<TrayIndicator>(
            root.appearance(), root.timer(), root.desktopOptions(), root.remoteControl(),
            TrayIndicator::WindowActions{[&view, window] {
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
    QObject::connect(&root.desktopOptions(), &DesktopOptions::changed, view.window.get(), apply);
    apply();
}

} // namespace qb
