#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace qb {

// Commands to the program's top-level window and the events it reports back.
class WindowManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowManager() override = default;

    virtual void enterFullScreen() = 0;
    virtual void leaveFullScreen() = 0;
    virtual void maximize() = 0;
    // From maximised back to the normal size and place.
    virtual void restore() = 0;
    virtual void minimize() = 0;
    // Moves and resizes the window to a rectangle in logical pixels, at once. A maximised or
    // full-screen window is made normal first, so that it can move and a later maximize()
    // acts on the display it moved to.
    virtual void setBounds(const QRect& logical) = 0;
    // Where setBounds leaves the window full screen on the display under the bounds (the
    // window system places windows itself and names only outputs: Wayland) instead of moving
    // it there in its state.
    virtual bool placesByOutput() const { return false; }
    virtual void close() = 0;
    virtual bool isFullScreen() const = 0;
    virtual bool isMaximized() const = 0;

signals:
    void enteredFullScreen();
    void leftFullScreen();
    // The window came back from being minimised.
    void restored();
    // The window became the active one.
    void focused();
    // The window was maximised, or left that state.
    void maximizedChanged(bool maximized);
};

// Drives a QWindow (for a widget window: its windowHandle()).
class QtWindowManager final : public WindowManager {
    Q_OBJECT
public:
    // Places the window by output where the platform has no window positions (Wayland).
    explicit QtWindowManager(QWindow* window, QObject* parent = nullptr);
    // `placesByOutput`: setBounds picks the output under the bounds and puts the window full
    // screen there, instead of moving it.
    QtWindowManager(QWindow* window, bool placesByOutput, QObject* parent = nullptr);

    void enterFullScreen() override;
    void leaveFullScreen() override;
    void maximize() override;
    void restore() override;
    void minimize() override;
    void setBounds(const QRect& logical) override;
    void close() override;
    bool isFullScreen() const override;
    bool isMaximized() const override;
    bool placesByOutput() const override { return _placesByOutput; }

    // How long a move to other bounds may take the window system before the window is
    // maximised where it stands.
    static constexpr int kSettleMs = 5000;
    static constexpr int kRefullMs = 1000;

private:
    void onStatesChanged();
    void followTarget();
    void finishMove();
    QScreen* screenFor(const QRect& logical) const;
    void placeOnOutput(const QRect& logical);
    void enterFullScreenOnOutput();

    QPointer<QWindow> _window;
    Qt::WindowStates _last;
    // A move under way: the bounds asked for, whether a maximise waits for its end, and the
    // bound on how long it may take.
    std::optional<QRect> _target;
    bool _maximizeAfterMove = false;
    QTimer _settle;
    bool _placesByOutput = false;
    // Full screen again, on this output, once the compositor has taken the state off (or at
    // the bound).
    QPointer<QScreen> _fullScreenOn;
    QTimer _refull;
};

// For tests: records the commands, keeps a full-screen flag, and lets the test raise events.
class FakeWindowManager final : public WindowManager {
    Q_OBJECT
public:
    using WindowManager::WindowManager;

    void enterFullScreen() override {
        calls << QStringLiteral("enterFullScreen");
        fullScreen = true;
    }
    void leaveFullScreen() override {
        calls << QStringLiteral("leaveFullScreen");
        fullScreen = false;
    }
    void maximize() override {
        calls << QStringLiteral("maximize");
        setMaximized(true);
    }
    void restore() override {
        calls << QStringLiteral("restore");
        setMaximized(false);
    }
    void minimize() override { calls << QStringLiteral("minimize"); }
    void setBounds(const QRect& logical) override {
        calls << QStringLiteral("setBounds %1,%2 %3x%4")
                     .arg(logical.x())
                     .arg(logical.y())
                     .arg(logical.width())
                     .arg(logical.height());
        bounds = logical;
    }
    void close() override { calls << QStringLiteral("close"); }
    bool isFullScreen() const override { return fullScreen; }
    bool isMaximized() const override { return maximized; }
    void setMaximized(bool value) {
        if (value == maximized)
            return;
        maximized = value;
        emit maximizedChanged(value);
    }

    QStringList calls;
    bool fullScreen = false;
    bool maximized = false;
    QRect bounds;
};

} // namespace qb
