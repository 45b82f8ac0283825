#include "main_window.h"

#include <QApplication>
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

void MainWindow::showWithStartOptions() {
    resize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(400, 300));
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    QTimer::singleShot(100, this, [this] { showMaximized(); });
}

void MainWindow::showEvent(QShowEvent* event) {
    // The content covers the whole window with opaque views, so this widget itself is never
    // painted; the first frame is the one drawn for the native window's first exposure.
    if (QWindow* native = windowHandle(); native && !_firstFrameDone)
        native->installEventFilter(this);
    QWidget::showEvent(event);
}

Qt::Edges MainWindow::edgesAt(const QPoint& pos) const {
    if (isMaximized() || isFullScreen())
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

bool MainWindow::startMoveOrResize(const QPoint& pos) {
    QWindow* win = windowHandle();
    if (!win)
        return false;
    if (const Qt::Edges edges = edgesAt(pos))
        return win->startSystemResize(edges);
    return win->startSystemMove();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && startMoveOrResize(event->position().toPoint()))
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    updateEdgeCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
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
    if (watched == windowHandle() && event->type() == QEvent::Expose && !_firstFrameDone &&
        windowHandle()->isExposed()) {
        _firstFrameDone = true;
        windowHandle()->removeEventFilter(this);
        // Queued: the exposure paints the window after this filter returns.
        QTimer::singleShot(0, this, [this] {
            if (_firstFrame)
                _firstFrame();
        });
        return false;
    }
    if (watched == _content) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Only presses on the content's own background: child controls take theirs first.
            if (me->button() == Qt::LeftButton && startMoveOrResize(me->position().toPoint()))
                return true;
        } else if (event->type() == QEvent::MouseMove) {
            updateEdgeCursor(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb
