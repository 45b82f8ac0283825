#pragma once

#include <functional>

#include <QWidget>

namespace qb {

// The program's only top-level window: no system title bar, yet movable by dragging its empty
// background and resizable at its edges. Reports its first drawn frame once.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResizeMargin = 6;

    explicit MainWindow(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    // Runs once, after the first frame has been painted.
    void setFirstFrameCallback(std::function<void()> callback);
    // Shows the window centred at 800 x 600, then maximises it 100 ms later.
    void showWithStartOptions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& pos) const;
    // The resize cursor for the edge or corner under a point, or none.
    void updateEdgeCursor(QPoint pos);
    bool startMoveOrResize(const QPoint& pos);

    QWidget* _content = nullptr;
    std::function<void()> _firstFrame;
    bool _firstFrameDone = false;
};

} // namespace qb
