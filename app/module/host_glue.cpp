#include "module/host_glue.h"

#include "module/module_state.h"

#include <cstdio>
#include <utility>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#ifdef Q_OS_WIN
// Qt 6.4 has no public call that reads the system's font list again.
#include <QtGui/private/qfontdatabase_p.h>

#include <iostream>

#include <windows.h>
#endif

namespace qb {

void createWindowManager(QbViewController& view) {
#ifdef Q_OS_WIN
    auto host = std::make_unique<HostWindowManager>(view.window->windowHandle());
    HostWindowManager* h = host.get();
    view.host = h;
    view.windowManager = std::move(host);
    view.window->setHostFrame(MainWindow::HostFrame{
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
#else
    view.windowManager = std::make_unique<QtWindowManager>(view.window->windowHandle());
#endif
}

bool showInsideHost([[maybe_unused]] QbViewController& view) {
#ifdef Q_OS_WIN
    // The host has made the window its child by now: Qt is told, so that the window takes a
    // child's style and place. The host's window stays hidden until the first frame, and a
    // child of a hidden window is never exposed: the frame is reported once the content is laid
    // out and painted into its buffer.
    if (view.host && !view.hostWindow && view.host->topLevel()) {
        view.hostWindow.reset(QWindow::fromWinId(WId(view.host->topLevel())));
        view.window->windowHandle()->setParent(view.hostWindow.get());
        view.window->showWithStartOptions();
        view.window->repaint();
        QbEngine* engine = view.engine;
        QTimer::singleShot(0, view.window.get(), [engine] {
            if (auto cb = std::exchange(engine->frameCallback, nullptr))
                cb(engine->frameUserData);
        });
        return true;
    }
#endif
    return false;
}

bool handleHostMessage([[maybe_unused]] QbViewController* view, [[maybe_unused]] uint32_t message,
                       [[maybe_unused]] uintptr_t wparam, [[maybe_unused]] intptr_t lparam,
                       [[maybe_unused]] intptr_t* result) {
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

void rereadSystemFonts() {
#ifdef Q_OS_WIN
    // A font installed or removed while the program runs is used at once. (Qt on Linux follows
    // fontconfig itself.)
    QFontDatabasePrivate::instance()->invalidate();
#endif
}

uint32_t monitorDpi([[maybe_unused]] uintptr_t monitor) {
#ifdef Q_OS_WIN
    return HostWindowManager::dpiOfMonitor(monitor);
#else
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<uint32_t>(screen->logicalDotsPerInch()) : 96u;
#endif
}

void resyncCppStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef Q_OS_WIN
    std::cout.clear();
    std::cerr.clear();
    std::ios::sync_with_stdio(true);
#endif
}

void endAfterCommand([[maybe_unused]] int exitCode) {
#ifdef Q_OS_WIN
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(UINT(exitCode));
#endif
}

} // namespace qb
