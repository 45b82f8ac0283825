/*
 * Drives the native top-level window around the program's child window through Win32 calls. The
 * commands look that window up afresh from the child's handle and do nothing while the child is
 * not embedded. Window states come back through handleMessage, which turns size and activation
 * messages into signals. Full screen is the exception: a flag here tracks it, and the style,
 * rectangle and maximised state saved on entry are used again on leaving. Logical sizes are turned
 * into native pixels by the monitor's DPI or, for setBounds, by Qt's ratio for the screen.
 */
#include "platform/host_window_win.h"

#include <QGuiApplication>
#include <QScreen>

#include <windows.h>

namespace qb {

namespace {

constexpr int kStartWidth = 800;
constexpr int kStartHeight = 600;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 500;

// The frame without a caption: resizable at its edges, with the system menu and the minimise and
// maximise commands (also for the taskbar), but no system title bar.
constexpr LONG_PTR kFramelessStyle =
    WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

// Cuts off the fraction instead of rounding: 333 at a scale of 1.5 is 499.5 and gives 499.
int scaled(int logical, double scale) {
    return int(logical * scale);
}

} // namespace

HostWindowManager::HostWindowManager(QWindow* child, QObject* parent)
    : WindowManager(parent), _child(child) {}

// GA_ROOT yields the window itself when it has no parent, so a root equal to the child means that
// it is not embedded yet, and the answer is 0.
std::uintptr_t HostWindowManager::topLevel() const {
    HWND own = reinterpret_cast<HWND>(_child->winId());
    HWND root = GetAncestor(own, GA_ROOT);
    return root && root != own ? reinterpret_cast<std::uintptr_t>(root) : 0;
}

// Tries three sources in turn: the monitor's own effective DPI, the DPI of the screen's device
// context, and finally 96, so the result is never 0 and can be divided or multiplied by freely.
std::uint32_t HostWindowManager::dpiOfMonitor(std::uintptr_t monitor) {
    HMONITOR m = monitor ? reinterpret_cast<HMONITOR>(monitor)
                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // Looked up at run time: Windows 8.1 and later have it, and Wine.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // Resolved once, on the first call. The library is not unloaded again, so the function pointer
    // stays valid.
    static const auto getDpi = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void (*)()>(
                            GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0, y = 0;
    if (getDpi && SUCCEEDED(getDpi(m, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0)
        return x;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? std::uint32_t(dpi) : 96u;
}

// 96 DPI counts as a scale of 1, so a monitor at 144 DPI gives 1.5.
double HostWindowManager::scale() const {
    HWND host = reinterpret_cast<HWND>(topLevel());
    HMONITOR monitor = MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST);
    return dpiOfMonitor(reinterpret_cast<std::uintptr_t>(monitor)) / 96.0;
}

void HostWindowManager::applyStartOptions() {
    HWND host = reinterpret_cast<HWND>(topLevel());
    if (!host)
        return;
    // Only the visible bit survives from the old style, so the change of frame neither shows nor
    // hides the window.
    SetWindowLongPtrW(host, GWL_STYLE,
                      (GetWindowLongPtrW(host, GWL_STYLE) & WS_VISIBLE) | kFramelessStyle);
    HMONITOR monitor = MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    const double s = scale();
    const RECT& work = info.rcWork;
    const int w = scaled(kStartWidth, s), h = scaled(kStartHeight, s);
    // Centred in the work area, which leaves out the taskbar: in 1920 x 1040 at scale 1 the window
    // starts at (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220. SWP_FRAMECHANGED makes Windows
    // apply the new style's frame, which it otherwise keeps cached.
    SetWindowPos(host, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void HostWindowManager::bringToFront() {
    HWND host = reinterpret_cast<HWND>(topLevel());
    if (!host)
        return;
    // SW_RESTORE is kept for the minimised case, because it would also take a maximised window
    // back to its normal size.
    ShowWindow(host, IsIconic(host) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(host);
    // Activation concerns the host's window; the keyboard focus has to be given to the child
    // separately.
    SetFocus(reinterpret_cast<HWND>(_child->winId()));
}

void HostWindowManager::hide() {
    if (HWND host = reinterpret_cast<HWND>(topLevel()))
        ShowWindow(host, SW_HIDE);
}

bool HostWindowManager::isVisible() const {
    HWND host = reinterpret_cast<HWND>(topLevel());
    return host && IsWindowVisible(host);
}

void HostWindowManager::startMove() {
    HWND host = reinterpret_cast<HWND>(topLevel());
    if (!host || isMaximized() || _fullScreen)
        return;
    // The system's own move loop, as for a press on a caption.
    ReleaseCapture();
    // Returns only when the move loop has ended, so the caller waits here for the length of the
    // drag.
    SendMessageW(host, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void HostWindowManager::enterFullScreen() {
    HWND host = reinterpret_cast<HWND>(topLevel());
    if (!host || _fullScreen)
        return;
    _savedStyle = GetWindowLongPtrW(host, GWL_STYLE);
    _savedMaximized = IsZoomed(host);
    RECT r{};
    GetWindowRect(host, &r);
    _savedRect = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST), &info);
    // Set before the window changes, because the calls below send messages synchronously and
    // whatever runs from them should already see full screen.
    _fullScreen = true;
    SetWindowLongPtrW(host, GWL_STYLE, (_savedStyle & ~(WS_THICKFRAME | WS_MAXIMIZE)) | WS_POPUP);
    // The whole monitor rather than the work area, so that the window also covers the taskbar.
    const RECT& m = info.rcMonitor;
    SetWindowPos(host, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    emit enteredFullScreen();
}

void HostWindowManager::leaveFullScreen() {
    HWND host = reinterpret_cast<HWND>(topLevel());
    if (!host || !_fullScreen)
        return;
    _fullScreen = false;
    // WS_MAXIMIZE is masked out because the maximised state is brought back by ShowWindow below,
    // not by setting the style bit.
    SetWindowLongPtrW(host, GWL_STYLE, _savedStyle & ~WS_MAXIMIZE);
    SetWindowPos(host, nullptr, _savedRect.x(), _savedRect.y(), _savedRect.width(),
                 _savedRect.height(), SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    if (_savedMaximized)
        ShowWindow(host, SW_MAXIMIZE);
    emit leftFullScreen();
}

void HostWindowManager::maximize() {
    if (HWND host = reinterpret_cast<HWND>(topLevel()))
        ShowWindow(host, SW_MAXIMIZE);
}

void HostWindowManager::restore() {
    if (HWND host = reinterpret_cast<HWND>(topLevel()))
        ShowWindow(host, SW_RESTORE);
}

void HostWindowManager::minimize() {
    if (HWND host = reinterpret_cast<HWND>(topLevel()))
        ShowWindow(host, SW_MINIMIZE);
}

void HostWindowManager::setBounds(const QRect& logical) {
    HWND host = reinterpret_cast<HWND>(topLevel());
    if (!host)
        return;
    // The order matters: leaving full screen can maximise the window again, so the check for a
    // maximised window has to come after it.
    if (_fullScreen)
        leaveFullScreen();
    if (IsZoomed(host))
        ShowWindow(host, SW_RESTORE);
    // Logical pixels are scaled by the monitor that receives the window. Qt places a screen at
    // its native origin and scales only what lies inside it.
    double s = 1.0;
    // When no screen contains the centre of the rectangle, the scale stays 1 and the origin 0, and
    // the bounds are used as given.
    QPoint origin;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(logical.center())) {
            s = screen->devicePixelRatio();
            origin = screen->geometry().topLeft();
            break;
        }
    }
    // With a screen at (1920, 0) and a ratio of 1.5, a logical corner of (2020, 100) lies 100 to
    // the right and 100 down, which becomes 150 and 150, so the native corner is (2070, 150).
    const QPoint at = origin + (logical.topLeft() - origin) * s;
    SetWindowPos(host, nullptr, at.x(), at.y(), scaled(logical.width(), s),
                 scaled(logical.height(), s), SWP_NOZORDER | SWP_NOACTIVATE);
}

void HostWindowManager::close() {
    // Posted, not sent: the call returns at once, and the host deals with the request in its own
    // message loop.
    if (HWND host = reinterpret_cast<HWND>(topLevel()))
        PostMessageW(host, WM_CLOSE, 0, 0);
}

bool HostWindowManager::isFullScreen() const {
    return _fullScreen;
}

// Asks Windows directly; _maximized only remembers the last state that was signalled.
bool HostWindowManager::isMaximized() const {
    HWND host = reinterpret_cast<HWND>(topLevel());
    return host && IsZoomed(host);
}

std::optional<std::intptr_t> HostWindowManager::handleMessage(std::uint32_t message,
                                                              std::uintptr_t wparam,
                                                              std::intptr_t lparam) {
    switch (message) {
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        // This message can arrive before the child is embedded, while there is no window to take a
        // scale from. At a scale of 1.5 the limits become 600 x 750.
        const double s = topLevel() ? scale() : 1.0;
        limits->ptMinTrackSize.x = scaled(kMinWidth, s);
        limits->ptMinTrackSize.y = scaled(kMinHeight, s);
        return 0;
    }
    case WM_SIZE: {
        const bool maximized = wparam == SIZE_MAXIMIZED;
        const bool minimized = wparam == SIZE_MINIMIZED;
        // Minimising leaves _maximized untouched, so a maximised window that is minimised and
        // brought back emits restored but no maximizedChanged.
        if (_minimized && !minimized)
            emit restored();
        _minimized = minimized;
        if (!minimized && maximized != _maximized) {
            _maximized = maximized;
            emit maximizedChanged(maximized);
        }
        return std::nullopt; // the host sizes the child
    }
    case WM_ACTIVATE:
        // Only the low word tells the kind of activation; the high word carries the minimised
        // state.
        if (LOWORD(wparam) != WA_INACTIVE)
            emit focused();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace qb
