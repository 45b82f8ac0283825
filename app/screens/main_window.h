#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

namespace qb {

class ClientSideDecoration;

// The program's only top-level window: no system title bar, yet movable by dragging its empty
// background (while neither maximised nor full screen), maximised and restored by a double click
// on it, and resizable at its edges. Reports its first drawn frame once.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResizeMargin = 6;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setContent(QWidget* content);
    // Runs once, after the first frame has been painted.
    void setFirstFrameCallback(std::function<void()> callback);
    // Asked when the user closes the window: true hides it instead (the timer runs on in the
    // tray). Unset, closing ends the program.
    std::function<bool()> closeToTray;
    // Shows the window centred at 800 x 600, then maximises it 100 ms later.
    void showWithStartOptions();
    // Un-minimises, raises and activates the window (another start of the program asked, with
    // its launcher's activation token if any).
    void bringToFront(const QString& activationToken = QString());
    // Shown on the desktop and not minimised (reported or not); hidden (running on in the tray).
    bool isShownOnDesktop() const;
    void hideFromDesktop();

    // Where this window is the child of a native host window (Windows), the host's top-level
    // window has the frame: it moves, maximises, comes forward and hides in place of this one,
    // and its frame resizes it.
    struct HostFrame {
        std::function<bool()> isMaximized;
        std::function<bool()> isFullScreen;
        std::function<void()> startMove;
        std::function<void()> toggleMaximized;
        std::function<void()> showWithStartOptions;
        std::function<void()> bringToFront;
        std::function<bool()> isShown;
        std::function<void()> hide;
    };
    void setHostFrame(HostFrame frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& pos) const;
    // The resize cursor for the edge or corner under a point, or none.
    void updateEdgeCursor(QPoint pos);
    // A press, move, release or double click on the background (a point of this window); true
    // when it was taken.
    bool backgroundMouse(QMouseEvent* event, QPoint pos);

    // Maximised or full screen: the window neither moves nor resizes by hand.
    bool sizeLocked() const;
    // Where the compositor would decorate it (Wayland), the window draws its own caption.
    void askClientSideDecoration();

    QWidget* _content = nullptr;
    std::optional<HostFrame> _host;
    std::unique_ptr<ClientSideDecoration> _decoration;
    std::function<void()> _firstFrame;
    bool _firstFrameDone = false;
    // A press on the background that becomes a move once the pointer has travelled far enough,
    // so that a double click still reaches the window.
    bool _movePending = false;
    QPointF _pressAt;
};

} // namespace qb
