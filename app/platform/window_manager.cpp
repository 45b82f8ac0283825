#include "window_manager.h"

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
    if (_window)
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
    if (_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        _window->showNormal();
    _window->setGeometry(logical);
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
