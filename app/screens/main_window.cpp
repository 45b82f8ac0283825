#include "main_window.h"

#include "platform/wayland_decoration.h"
#include "platform/window_sight.h"
#include "widgets/kit/window_drag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace qb {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Quibora"));
    setMinimumSize(400, 500);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Before the native window goes: the decoration must end ahead of its toplevel.
MainWindow::~MainWindow() {
    _decoration.reset();
}

void MainWindow::askClientSideDecoration() {
    QWindow* native = windowHandle();
    if (!native)
        return;
    if (!_decoration)
        _decoration = std::make_unique<ClientSideDecoration>(*native);
    _decoration->ask();
}

void MainWindow::setContent(QWidget* content) {
    _content = content;
    layout()->addWidget(content);
    // Presses that reach the content's empty background still move or resize the window.
    content->installEventFilter(this);
    content->setMouseTracking(true);
}

void MainWindow::setFirstFrameCallback(std::function<void()> callback) {
    _firstFrame = std::move(callback);
}

void MainWindow::setHostFrame(HostFrame frame) {
    _host = std::move(frame);
}

bool MainWindow::sizeLocked() const {
    return _host ? _host->isMaximized() || _host->isFullScreen() : isMaximized() || isFullScreen();
}

bool MainWindow::isShownOnDesktop() const {
    if (_host)
        return _host->isShown();
    QWindow* native = windowHandle();
    return isVisible() && !isMinimized() && !(native && UnreportedMinimize::of(*native).isHidden());
}

void MainWindow::hideFromDesktop() {
    if (_host)
        _host->hide();
    else
        hide();
}

void MainWindow::showWithStartOptions() {
    if (_host) {
        show();
        _host->showWithStartOptions();
        return;
    }
    resize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(400, 300));
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    askClientSideDecoration();
    raise();
    activateWindow();
    QTimer::singleShot(100, this, [this] {
        // Minimised by the user meanwhile, it stays so, and comes back maximised.
        if (isMinimized())
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            showMaximized();
    });
}

void MainWindow::bringToFront(const QString& activationToken) {
    if (_host) {
        show();
        _host->bringToFront();
        return;
    }
    if (QWindow* native = windowHandle(); native && UnreportedMinimize::of(*native).isHidden()) {
        // No request gives a minimised window back on Wayland: shown anew, it maps again in
        // the states it kept (maximised or full screen from its first frame).
        const Qt::WindowStates kept = windowState() & ~Qt::WindowMinimized;
        hide();
        setWindowState(kept);
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    askClientSideDecoration();
    raise();
    // Qt's Wayland platform raises the window through xdg-activation with the token it finds
    // here; X11 takes the focus its own way.
    if (!activationToken.isEmpty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeToTray && closeToTray()) {
        event->ignore();
        hideFromDesktop();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    // The content covers the whole window with opaque views, so this widget itself is never
    // painted; the first frame is the one drawn for the native window's first exposure. The
    // native window also sees every move of the pointer, before a control takes it: the edges'
    // cursors follow from there.
    if (QWindow* native = windowHandle())
        native->installEventFilter(this);
    QWidget::showEvent(event);
}

Qt::Edges MainWindow::edgesAt(const QPoint& pos) const {
    // A host's frame resizes at its own edges.
    if (_host || sizeLocked())
        return {};
    Qt::Edges edges;
    if (pos.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (!backgroundMouse(event, event->position().toPoint()))
        QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!backgroundMouse(event, event->position().toPoint()))
        QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!backgroundMouse(event, event->position().toPoint()))
        QWidget::mouseReleaseEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!backgroundMouse(event, event->position().toPoint()))
        QWidget::mouseDoubleClickEvent(event);
}

bool MainWindow::backgroundMouse(QMouseEvent* event, QPoint pos) {
    QWindow* win = windowHandle();
    if (!win)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (event->button() != Qt::LeftButton)
            return false;
        const QWidget* under = _content ? _content->childAt(_content->mapFrom(this, pos)) : nullptr;
        if (!pressMovesWindow(under, _content))
            return false;
        if (const Qt::Edges edges = edgesAt(pos))
            return win->startSystemResize(edges);
        if (sizeLocked())
            return false;
        _movePending = true;
        _pressAt = event->globalPosition();
        return true;
    }
    case QEvent::MouseMove:
        if (!_movePending || !(event->buttons() & Qt::LeftButton))
            return false;
        if ((event->globalPosition() - _pressAt).manhattanLength() <
            QApplication::startDragDistance())
            return true;
        _movePending = false;
        if (_host) {
            _host->startMove();
            return true;
        }
        return win->startSystemMove();
    case QEvent::MouseButtonRelease:
        if (!_movePending)
            return false;
        _movePending = false;
        return true;
    case QEvent::MouseButtonDblClick: {
        _movePending = false;
        if (event->button() != Qt::LeftButton || (_host ? _host->isFullScreen() : isFullScreen()))
            return false;
        const QWidget* under = _content ? _content->childAt(_content->mapFrom(this, pos)) : nullptr;
        if (!pressMovesWindow(under, _content) || edgesAt(pos))
            return false;
        if (_host)
            _host->toggleMaximized();
        else if (isMaximized())
            showNormal();
        else
            showMaximized();
        return true;
    }
    default:
        return false;
    }
}

void MainWindow::updateEdgeCursor(QPoint pos) {
    const Qt::Edges e = edgesAt(pos);
    if ((e & Qt::LeftEdge && e & Qt::TopEdge) || (e & Qt::RightEdge && e & Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if ((e & Qt::RightEdge && e & Qt::TopEdge) || (e & Qt::LeftEdge && e & Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (e & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (e & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::MouseMove)
        updateEdgeCursor(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (watched == windowHandle() && event->type() == QEvent::Expose && !_firstFrameDone &&
        windowHandle()->isExposed()) {
        _firstFrameDone = true;
        // Queued: the exposure paints the window after this filter returns.
        QTimer::singleShot(0, this, [this] {
            if (_firstFrame)
                _firstFrame();
        });
        return false;
    }
    if (watched == _content) {
        // Mouse events that no control of the content took: the content's background.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (backgroundMouse(me, _content->mapTo(this, me->position().toPoint())))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb
