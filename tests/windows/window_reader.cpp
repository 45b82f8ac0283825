// Prints what the Windows desktop shows that the tests read back, one item a line, with the
// centre of each in screen pixels:
//   balloon X Y TEXT             a tooltip window with text: under Wine a tray icon's balloon
//   control X Y CHECKED TEXT     a control of a window whose title starts with "Quibora " (the
//                                setup and the uninstaller), its text without "&" mnemonics and,
//                                for a check box, 1 when ticked
// The system hands a window's text (WM_GETTEXT) and a button's state to any process asking.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return {};
    std::wstring plain;
    for (const wchar_t* c = text; *c; ++c)
        if (*c != L'&')
            plain.push_back(*c);
    return plain;
}

std::string Utf8(const std::wstring& text) {
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

POINT CentreOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    if (!IsWindowVisible(control))
        return TRUE;
    const std::wstring text = TextOf(control);
    if (text.empty())
        return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    const bool button = lstrcmpiW(name, L"Button") == 0;
    const LRESULT checked = button ? SendMessageW(control, BM_GETCHECK, 0, 0) : 0;
    const POINT c = CentreOf(control);
    std::printf("control %ld %ld %d %s\n", c.x, c.y, checked == BST_CHECKED ? 1 : 0,
                Utf8(text).c_str());
    return TRUE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
    wchar_t name[64] = {};
    if (!IsWindowVisible(window) || GetClassNameW(window, name, 64) == 0)
        return TRUE;
    if (lstrcmpiW(name, L"tooltips_class32") == 0) {
        const std::wstring text = TextOf(window);
        if (!text.empty()) {
            const POINT c = CentreOf(window);
            std::printf("balloon %ld %ld %s\n", c.x, c.y, Utf8(text).c_str());
        }
        return TRUE;
    }
    if (TextOf(window).rfind(L"Quibora ", 0) == 0)
        EnumChildWindows(window, PrintControl, 0);
    return TRUE;
}

} // namespace

int main() {
    EnumWindows(PrintWindow, 0);
    std::fflush(stdout);
    return 0;
}
