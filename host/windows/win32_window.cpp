/*
 * Wraps one native window in an object and routes the window's messages to it. Create passes the
 * object's pointer through CreateWindowExW; WndProc stores it in the window on WM_NCCREATE, and
 * later messages find the object there and go to its virtual HandleMessage. Closing can start from
 * either side, from Destroy or from the system's WM_DESTROY, and window_ is cleared first in both
 * so that the native window is destroyed once. The window class is shared: it is registered on the
 * first Create and dropped when no object is left.
 */
#include "win32_window.h"

#include "single_instance.h"

#include "resources/resource.h"

#include <dwmapi.h>

namespace qb {

namespace {

constexpr wchar_t kWindowClassName[] = L"QUIBORA_HOST_WINDOW";

// Not in every SDK's headers; the value is fixed by the system.
constexpr DWORD kUseImmersiveDarkMode = 20;

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

int Scale(unsigned int logical, double scale) {
    // Cut, not rounded: 10 at 125 % is 12, not 13.
    return static_cast<int>(logical * scale);
}

// Non-client areas (title bar, frame) follow the monitor's scale only when asked; the call
// exists from Windows 10 1607 on, so it is looked up rather than linked.
void EnableFullDpiSupportIfAvailable(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (user32 == nullptr)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    // Null on a system without the function; the frame then keeps the system's own scaling.
    const auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr)
        enable(window);
    FreeLibrary(user32);
}

// A dark title bar while the user's apps are dark; without a readable setting the system's
// default stays.
void UpdateTheme(HWND window) {
    DWORD light = 0;
    DWORD size = sizeof(light);
    // The type filter accepts a DWORD alone, so a value of another type counts as a failure and
    // the title bar is left as it is.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace

// Counts objects, not native windows: an object whose Create has not run yet also keeps the class
// registered.
int Win32Window::liveWindows_ = 0;
bool Win32Window::classRegistered_ = false;

Win32Window::Win32Window(DpiForMonitor dpiForMonitor) : dpiForMonitor_(dpiForMonitor) {
    ++liveWindows_;
}

Win32Window::~Win32Window() {
    // Counted down before Destroy, which unregisters the class only when it sees 0.
    --liveWindows_;
    // In this destructor the virtual OnDestroyed is the empty one of this class, so an override in
    // a derived class is no longer reached from here.
    Destroy();
}

const wchar_t* Win32Window::ClassName() {
    return kWindowClassName;
}

const wchar_t* Win32Window::RegisterWindowClass() {
    if (!classRegistered_) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WndProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClassName;
        // Stays false when the registration fails, so the next Create tries again.
        classRegistered_ = RegisterClassExW(&windowClass) != 0;
    }
    return kWindowClassName;
}

void Win32Window::UnregisterWindowClass() {
    // Fails while a window of the class still exists; the last Destroy tries again.
    if (classRegistered_ && UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr)))
        classRegistered_ = false;
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
    // One object holds at most one window: a second Create first closes the earlier one.
    // OnDestroyed therefore also runs before the very first creation.
    Destroy();

    const wchar_t* windowClass = RegisterWindowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is a scale of 1. At 144 DPI the scale is 1.5, and a logical width of 800 becomes 1200
    // pixels.
    const uint32_t dpi = dpiForMonitor_(reinterpret_cast<uintptr_t>(monitor));
    const double scale = dpi / 96.0;

    // WndProc already runs inside this call and sets window_ there, so OnCreated can use the
    // handle. The style has no WS_VISIBLE, which keeps the window hidden until Show.
    HWND window =
        CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                        Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr)
        return false;

    UpdateTheme(window);
    return OnCreated();
}

bool Win32Window::Show() {
    // The result tells whether the window was visible before, not whether showing worked: the
    // first Show of a hidden window returns false.
    return ShowWindow(window_, SW_SHOWNORMAL);
}

void Win32Window::EmbedChild(HWND content) {
    child_ = content;
    SetParent(content, window_);
    const RECT frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    SetFocus(child_);
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) {
    quitWhenClosed_ = quitWhenClosed;
}

RECT Win32Window::ClientArea() const {
    RECT frame{};
    GetClientRect(window_, &frame);
    return frame;
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // The system is already destroying this window, so the handle is cleared to keep Destroy
        // from calling DestroyWindow on it again.
        window_ = nullptr;
        Destroy();
        if (quitWhenClosed_)
            PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // The suggested rectangle is already in pixels for the new DPI and must not be scaled
        // again. The change of size brings a WM_SIZE, which fits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        // Sizes can arrive before EmbedChild, while there is no child yet.
        if (child_ != nullptr) {
            const RECT frame = ClientArea();
            MoveWindow(child_, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    }

    case WM_ACTIVATE:
        if (child_ != nullptr)
            SetFocus(child_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        UpdateTheme(window);
        return 0;
    }
    // Another start of the program asked this window to come forward.
    if (message == ActivateMessage()) {
        // SetForegroundWindow does not restore a minimised window, so that comes first.
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::OnCreated() {
    return true;
}

void Win32Window::OnDestroyed() {}

void Win32Window::Destroy() {
    // Can run more than once for one window: DestroyWindow below sends WM_DESTROY, whose handler
    // calls Destroy again. Overrides must bear repeated calls.
    OnDestroyed();
    if (window_ != nullptr) {
        HWND window = window_;
        window_ = nullptr;
        DestroyWindow(window);
    }
    if (liveWindows_ == 0)
        UnregisterWindowClass();
}

Win32Window* Win32Window::FromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept {
    // The first message that carries the object's pointer. It still goes on to DefWindowProcW,
    // whose result lets the creation continue. Messages that come even earlier find no object and
    // get the default handling.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* that = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        EnableFullDpiSupportIfAvailable(window);
        that->window_ = window;
    } else if (Win32Window* that = FromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace qb
