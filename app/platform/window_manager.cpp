#include "window_manager.h"

#include <QScreen>

#include <utility>

namespace qb {

QtWindowManager::QtWindowManager(QWindow* window, QObject* parent)
    : WindowManager(parent), _window(window), _last(window->windowStates()) {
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
    if (_window)
        _window->showMinimized();
}

void QtWindowManager::setBounds(const QRect& logical) {
    if (!_window)
        return;
    _target = logical;
    _settle.start();
    if (_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        _window->showNormal();
    _window->setGeometry(logical);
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
