#pragma once

#include "platform/window_manager.h"

#include <cstdint>
#include <optional>

namespace qb {

// Windows: the program's window is a child of the host program's native top-level window, which
// has the frame, the place on the desktop and the window states. This drives that top-level
// window, and reads its messages (offered by the host) for the events.
class HostWindowManager final : public WindowManager {
    Q_OBJECT
public:
    // `child`: the program's own native window, made a child of the host's.
    explicit HostWindowManager(QWindow* child, QObject* parent = nullptr);

    void enterFullScreen() override;
    void leaveFullScreen() override;
    void maximize() override;
    void restore() override;
    void minimize() override;
    void setBounds(const QRect& logical) override;
    void close() override;
    bool isFullScreen() const override;
    bool isMaximized() const override;

    // The window options of a start: no system title bar, 800 x 600 centred on its monitor, and
    // not smaller than 400 x 500 (all in logical pixels). The window stays hidden.
    void applyStartOptions();
    // Un-minimises, shows, raises and activates the top-level window.
    void bringToFront();
    // Hides it (the program runs on in the tray).
    void hide();
    bool isVisible() const;
    // Starts moving the top-level window with the mouse, as a drag on a title bar does.
    void startMove();
    // A message of the top-level window, offered before the host handles it; a value when it was
    // handled here and the host must return it.
    std::optional<std::intptr_t> handleMessage(std::uint32_t message, std::uintptr_t wparam,
                                               std::intptr_t lparam);
    // The host's top-level window (an HWND), or 0 before the child was embedded.
    std::uintptr_t topLevel() const;
    // Dots per inch of a monitor (an HMONITOR; 0: the primary one).
    static std::uint32_t dpiOfMonitor(std::uintptr_t monitor);

private:
    double scale() const;

    QWindow* _child;
    bool _fullScreen = false;
    bool _maximized = false;
    bool _minimized = false;
    // The style and placement to return to from full screen.
    std::intptr_t _savedStyle = 0;
    bool _savedMaximized = false;
    QRect _savedRect;
};

} // namespace qb
