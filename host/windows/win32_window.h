// The top-level window of the host: creation at the monitor's scale, the title-bar theme, the
// child window that shows the engine's content, and the messages every window handles alike.
#ifndef QUIBORA_HOST_WIN32_WINDOW_H
#define QUIBORA_HOST_WIN32_WINDOW_H

#include <windows.h>

#include <cstdint>
#include <string>

namespace qb {

class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };
    // Dots per inch of a monitor, as the engine sees it.
    using DpiForMonitor = uint32_t (*)(uintptr_t monitor);

    explicit Win32Window(DpiForMonitor dpiForMonitor);
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at origin and size in logical pixels scaled to the DPI of the
    // monitor nearest to origin. Returns false when the window or OnCreated fails.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);
    // Shows the window in its normal state.
    bool Show();
    // Makes content a child of this window, fills the client area with it and focuses it.
    void EmbedChild(HWND content);
    // When set, destroying the window ends the message loop.
    void SetQuitWhenClosed(bool quitWhenClosed);
    // The class name of the program's windows, by which a later start finds the running one.
    static const wchar_t* ClassName();
    RECT ClientArea() const;

protected:
    // The window procedure of this object.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Called at the end of Create; false makes Create fail.
    virtual bool OnCreated();
    // Called when the window is destroyed.
    virtual void OnDestroyed();

    // Runs OnDestroyed, destroys the native window if it still exists and, once no window
    // object is left, unregisters the window class.
    void Destroy();

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;
    static Win32Window* FromHandle(HWND window);
    static const wchar_t* RegisterWindowClass();
    static void UnregisterWindowClass();

    DpiForMonitor dpiForMonitor_;
    HWND window_ = nullptr;
    HWND child_ = nullptr;
    bool quitWhenClosed_ = false;

    static int liveWindows_;
    static bool classRegistered_;
};

} // namespace qb

#endif // QUIBORA_HOST_WIN32_WINDOW_H
