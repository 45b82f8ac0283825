// Prints the balloons (tooltip windows) shown on the Windows desktop, one a line:
// "X Y TEXT", the centre of the balloon in screen pixels and its text. Under Wine a tray icon's
// balloon is such a window, whose text the system hands to any process that asks for it.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintBalloon(HWND window, LPARAM) {
    wchar_t name[64];
    if (!IsWindowVisible(window) || GetClassNameW(window, name, 64) == 0 ||
        lstrcmpiW(name, L"tooltips_class32") != 0)
        return TRUE;
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &copied) ||
        text[0] == 0)
        return TRUE;
    RECT r{};
    GetWindowRect(window, &r);
    char utf8[2048];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%ld %ld %s\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2, utf8);
    return TRUE;
}

} // namespace

int main() {
    EnumWindows(PrintBalloon, 0);
    std::fflush(stdout);
    return 0;
}
