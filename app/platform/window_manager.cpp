#include "window_manager.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace qb {

QtWindowManager::QtWindowManager(QWindow* window, QObject* parent)
    : QtWindowManager(window, QGuiApplication::platformName().startsWith(QLatin1String("wayland")),
                      parent) {}

QtWindowManager::QtWindowManager(QWindow* window, bool placesByOutput, QObject* parent)
    : WindowManager(parent), _window(window), _last(window->windowStates()),
      _placesByOutput(placesByOutput) {
    // QWindow reports a requested state at once and the platform's confirmation later; the
    // events below fire on real transitions only.
    connect(window, &QWindow::windowStateChanged, this, &QtWindowManager::onStatesChanged);
    connect(window, &QWindow::activeChanged, this, [this] {
        if (_window && _window->isActive())
            emit focused();
    });
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged})
        connect(window, changed, this, &QtWindowManager::followTarget);
    connect(window, &QWindow::screenChanged, this, &QtWindowManager::followTarget);
    if (_placesByOutput) {
        // The compositor's answer to leaving full screen is a configure of another size.
        for (auto changed : {&QWindow::widthChanged, &QWindow::heightChanged})
            connect(window, changed, this, [this] {
                if (_fullScreenOn)
                    enterFullScreenOnOutput();
            });
        _refull.setSingleShot(true);
        _refull.setInterval(kRefullMs);
        connect(&_refull, &QTimer::timeout, this, &QtWindowManager::enterFullScreenOnOutput);
    }
    _settle.setSingleShot(true);
    _settle.setInterval(kSettleMs);
    connect(&_settle, &QTimer::timeout, this, &QtWindowManager::finishMove);
}

void QtWindowManager::onStatesChanged() {
    if (!_window)
        return;
    const Qt::WindowStates now = _window->windowStates();
    const Qt::WindowStates before = _last;
    _last = now;
    const bool wasFull = before.testFlag(Qt::WindowFullScreen);
    const bool isFull = now.testFlag(Qt::WindowFullScreen);
    if (!wasFull && isFull)
        emit enteredFullScreen();
    else if (wasFull && !isFull)
        emit leftFullScreen();
    if (before.testFlag(Qt::WindowMinimized) && !now.testFlag(Qt::WindowMinimized))
        emit restored();
    if (before.testFlag(Qt::WindowMaximized) != now.testFlag(Qt::WindowMaximized))
        emit maximizedChanged(now.testFlag(Qt::WindowMaximized));
    followTarget();
}

void QtWindowManager::enterFullScreen() {
    if (_window)
        _window->showFullScreen();
}

void QtWindowManager::leaveFullScreen() {
    if (_window && isFullScreen())
        _window->showNormal();
}

void QtWindowManager::maximize() {
    if (!_window)
        return;
    // Maximised before it arrives, the window would fill the display it is leaving.
    if (_target) {
        _maximizeAfterMove = true;
        return;
    }
    _window->showMaximized();
}

void QtWindowManager::restore() {
    if (_window)
        _window->showNormal();
}

void QtWindowManager::minimize() {
    // Minimised with its other states kept, so that it comes back maximised or full screen
    // (QWindow::showMinimized drops them, and the window system takes them off).
    if (_window)
        _window->setWindowStates(_window->windowStates() | Qt::WindowMinimized);
}

void QtWindowManager::setBounds(const QRect& logical) {
    if (!_window)
        return;
    if (_placesByOutput) {
        placeOnOutput(logical);
        return;
    }
    _target = logical;
    _settle.start();
    if (_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        _window->showNormal();
    _window->setGeometry(logical);
}

QScreen* QtWindowManager::screenFor(const QRect& logical) const {
    QScreen* best = nullptr;
    int bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry() & logical;
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

void QtWindowManager::placeOnOutput(const QRect& logical) {
    // Where the compositor places windows (Wayland) a position means nothing, and a size that
    // it has not configured for the state it holds ends the connection. The one request that
    // names an output is full screen there, and the window stays so: taking it off, or
    // maximising, lets the compositor put the window back where it was.
    QScreen* screen = screenFor(logical);
    if (!screen)
        return;
    _window->setScreen(screen);
    if (!isFullScreen()) {
        _window->showFullScreen();
        return;
    }
    // Qt asks the compositor only for a state that differs from the one it confirmed: out of
    // full screen first, and in again on the new output once the compositor has answered. (The
    // window's screen cannot tell whether it is there already: it follows the outputs that the
    // surface entered, and some compositors never say that it left one.)
    _fullScreenOn = screen;
    _refull.start();
    _window->showNormal();
}

void QtWindowManager::enterFullScreenOnOutput() {
    _refull.stop();
    QScreen* screen = std::exchange(_fullScreenOn, nullptr);
    if (!_window || !screen)
        return;
    _window->setScreen(screen);
    _window->showFullScreen();
}

void QtWindowManager::followTarget() {
    if (!_window || !_target)
        return;
    if (_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the window system has not taken the state off yet
    // Arrived once the window system has put it inside the bounds. The window's geometry
    // follows what the window system reports; its screen already follows what was asked, so it
    // cannot tell (maximised then, the window would stay on the display it is leaving).
    if (_target->contains(_window->geometry().center())) {
        finishMove();
        return;
    }
    // Taking the maximised state off, the window system puts back the window's old normal
    // bounds, possibly after ours arrived: ask again, until the settle bound ends the move.
    _window->setGeometry(*_target);
}

void QtWindowManager::finishMove() {
    _settle.stop();
    _target.reset();
    if (std::exchange(_maximizeAfterMove, false) && _window)
        _window->showMaximized();
}

void QtWindowManager::close() {
    if (_window)
        _window->close();
}

bool QtWindowManager::isFullScreen() const {
    return _window && _window->windowStates().testFlag(Qt::WindowFullScreen);
}

bool QtWindowManager::isMaximized() const {
    return _window && _window->windowStates().testFlag(Qt::WindowMaximized);
}

} // namespace qb
