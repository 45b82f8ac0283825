// A stand-in for the application module, for the host's tests under Wine. It serves the
// embedding interface without any engine behind it and writes every call the host makes, and
// a few system calls the host makes, to a log that the test reads afterwards.
//
// Environment:
//   QB_STANDIN_LOG     the log file; one event a line: "name key=value ...", values with
//                      bytes outside printable ASCII (and '%') written as %XX
//   QB_STANDIN_FAIL    "api" (no interface table), "engine" or "view": refuse that step
//   QB_STANDIN_CLAIM   comma-separated message numbers the view claims, answering 42
//   QB_STANDIN_SCRIPT  comma-separated steps, run in order once the first frame has been
//                      shown (default "close"): close, wait, resize, activate, dpichanged,
//                      fontchange, theme-dark, theme-light, closebutton
//
// The system calls are watched by redirecting the program's own import table entries, so the
// program under test carries no test code.
#include "quibora_embed.h"

#include <objbase.h>
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// The log

FILE* gLog = nullptr;

// Keeps a value free of spaces and line breaks, so a log line splits cleanly at its spaces: "a b%"
// becomes "a%20b%25". Bytes of a UTF-8 sequence are escaped one by one, so U+00E9 becomes
// "%C3%A9".
std::string Encode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The unsigned loop variable matters here: a signed char above 0x7F would give a
            // negative index.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Utf8(const wchar_t* text) {
    if (text == nullptr || *text == 0)
        return {};
    // The length -1 makes the count include the terminating zero, so n is at least 1 on success.
    // On failure the buffer is still one zero character and the result ends up empty.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    // Drops the terminating zero that the conversion wrote into the string.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The inverse of Utf8, with the same two passes: measure, convert, then cut at the terminating
// zero.
std::wstring Wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

using Fields = std::initializer_list<std::pair<const char*, std::string>>;

// Writes one line per event and does nothing while no log is open. The field list lives only as
// long as the call, so it is used here and not kept.
void Log(const char* event, Fields fields = {}) {
    if (gLog == nullptr)
        return;
    std::string line = event;
    for (const auto& [key, value] : fields) {
        line += ' ';
        line += key;
        line += '=';
        line += Encode(value);
    }
    line += '\n';
    std::fputs(line.c_str(), gLog);
    // Flushed after each event, so the lines written so far survive if the program ends abruptly.
    std::fflush(gLog);
}

std::string Num(long long value) {
    return std::to_string(value);
}

// Writes left, top, width and height, not the right and bottom edges: {100, 120, 1211, 786}
// becomes "100,120,1111,666".
std::string Rect(const RECT& r) {
    return Num(r.left) + "," + Num(r.top) + "," + Num(r.right - r.left) + "," +
           Num(r.bottom - r.top);
}

// An unset variable and an empty one both give an empty text, so callers need a single test.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Empty parts are dropped: "resize,,close," gives "resize" and "close", and an empty text gives no
// parts.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// ---------------------------------------------------------------------------------------------
// State of the one engine and view

struct Registrar {
    // Compared with the name the host asks for, and read back when the host registers the plug-in.
    std::string name;
};

// Shared by the interface functions and the view's window procedure. The claims and the script are
// filled when the interface is requested, the windows when the view is created, and the callback
// when the host sets it.
struct State {
    HWND host = nullptr;
    HWND view = nullptr;
    // Holds at most one pending callback; it is cleared as the frame is delivered.
    QbFrameCallback frameCallback = nullptr;
    void* frameUserData = nullptr;
    std::set<unsigned> claimed;
    std::vector<std::string> script;
    // Index of the next script step. It only grows, so a later step message carries on where the
    // script stopped.
    size_t nextStep = 0;
    Registrar registrars[4] = {{QB_PLUGIN_AUDIO},
                               {QB_PLUGIN_DISPLAY_ENUMERATOR},
                               {QB_PLUGIN_URL_OPENER},
                               {QB_PLUGIN_WINDOW_MANAGER}};
};

State gState;
// Only the addresses of these two tokens are used: they give the host distinct, non-null handles,
// and the values behind them are not read.
int gEngineToken = 0;
int gViewToken = 0;

// Both messages are posted to the view's own window, so frames and script steps run from the
// host's message loop and not inside the call that asked for them.
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kStepMessage = WM_APP + 2;
constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Recognises the host by being a top-level window with exactly the title that the program passes
// to Create. A null window leaves the title empty and gives false.
bool IsHost(HWND window) {
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    return window != nullptr && window == GetAncestor(window, GA_ROOT) &&
           std::wcscmp(title, L"Quibora") == 0;
}

BOOL CALLBACK FindHost(HWND window, LPARAM found) {
    if (IsHost(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        // FALSE ends the enumeration at the first match; TRUE below moves on to the next window.
        return FALSE;
    }
    return TRUE;
}

// Searches only the windows of the calling thread, so it has to be called on the thread that
// created the host window. Gives null when none matches.
HWND HostWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindHost, reinterpret_cast<LPARAM>(&found));
    return found;
}

RECT ClientOf(HWND window) {
    // Starts at zero, so a null window is logged as "0,0,0,0".
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

RECT WindowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The view's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child) {
    RECT r = WindowRectOf(child);
    // A null source window means screen coordinates. The count 2 converts the rectangle as its two
    // corner points.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Writes the current user's setting directly, creating the key if it is absent. It sends no
// message; the caller does that afterwards.
void SetLightTheme(DWORD light) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &light,
                    sizeof(light));
}

// Finds the close button in the host's caption by asking the window itself.
void LogCloseButton(HWND host) {
    // WM_NCHITTEST takes screen coordinates, so the scan starts from the window rectangle. It
    // covers the top 60 rows and the 119 columns next to the right edge, row by row from the
    // right.
    const RECT frame = WindowRectOf(host);
    for (int y = frame.top; y < frame.top + 60; ++y) {
        for (int x = frame.right - 1; x > frame.right - 120; --x) {
            const LRESULT hit = SendMessageW(host, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit != HTCLOSE)
                continue;
            // The first hit lies in the topmost row that answers HTCLOSE, at that row's rightmost
            // such pixel. From there the scan walks left, so right ends on the leftmost column,
            // and then down to the last row.
            int right = x;
            while (SendMessageW(host, WM_NCHITTEST, 0, MAKELPARAM(right - 1, y)) == HTCLOSE)
                --right;
            int bottom = y;
            while (SendMessageW(host, WM_NCHITTEST, 0, MAKELPARAM(x, bottom + 1)) == HTCLOSE)
                ++bottom;
            // Logs the middle of the button in screen coordinates: columns 1160 to 1199 give 1179,
            // rows 10 to 29 give 19.
            Log("close_button", {{"x", Num((x + right) / 2)}, {"y", Num((y + bottom) / 2)}});
            return;
        }
    }
    Log("close_button_missing");
}

// Runs one step of the script; returns false when the script stops here.
bool RunStep(const std::string& step) {
    HWND host = gState.host;
    if (step == "close") {
        // Posted, not sent, so the step returns before the host starts closing and the request
        // passes through the program's own message loop.
        PostMessageW(host, WM_CLOSE, 0, 0);
        return false;
    }
    if (step == "wait")
        return false;
    if (step == "minimize") {
        ShowWindow(host, SW_MINIMIZE);
        // The comparison turns the BOOL, which may be any non-zero number, into 0 or 1 for the
        // log.
        Log("minimized", {{"iconic", Num(IsIconic(host) != FALSE)}});
        return true;
    }
    if (step == "closebutton") {
        LogCloseButton(host);
        // Ends the script here, leaving the window open with the button's position in the log.
        return false;
    }
    if (step == "resize") {
        // Sets the outer size to 1000 × 600. SetWindowPos delivers the size messages before it
        // returns, so the rectangles logged next show what the host did in response.
        SetWindowPos(host, nullptr, 0, 0, 1000, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Log("resized",
            {{"host_client", Rect(ClientOf(host))}, {"view_rect", Rect(ChildRect(gState.view))}});
    } else if (step == "activate") {
        // Moves the focus to the host first. The "before" value then tells a focus that
        // WM_ACTIVATE brought to the view from one that was already there.
        SetFocus(host);
        const bool before = GetFocus() == gState.view;
        const LRESULT result = SendMessageW(host, WM_ACTIVATE, WA_ACTIVE, 0);
        Log("activated", {{"focus_on_view_before", Num(before)},
                          {"focus_on_view", Num(GetFocus() == gState.view)},
                          {"result", Num(result)}});
    } else if (step == "dpichanged") {
        // An odd position and size that no other step uses: a host that adopts the suggestion is
        // logged as "100,120,1111,666". The DPI of 120 is 125% of the usual 96.
        RECT suggested{100, 120, 100 + 1111, 120 + 666};
        const LRESULT result = SendMessageW(host, WM_DPICHANGED, MAKEWPARAM(120, 120),
                                            reinterpret_cast<LPARAM>(&suggested));
        Log("dpi_changed", {{"host_rect", Rect(WindowRectOf(host))}, {"result", Num(result)}});
    } else if (step == "fontchange") {
        const LRESULT result = SendMessageW(host, WM_FONTCHANGE, 0, 0);
        Log("font_changed", {{"result", Num(result)}});
    } else if (step == "theme-dark" || step == "theme-light") {
        // The setting is written before the message is sent, so a host that reads it while
        // handling the message finds the new value. Calls it makes in response are logged ahead of
        // theme_changed.
        SetLightTheme(step == "theme-light" ? 1 : 0);
        const LRESULT result = SendMessageW(host, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        Log("theme_changed", {{"light", Num(step == "theme-light")}, {"result", Num(result)}});
    } else {
        Log("unknown_step", {{"step", step}});
    }
    return true;
}

// Drives the whole test run: a frame message delivers the pending callback and posts the first
// step message, and each step that returns true posts the next. A frame message without a pending
// callback falls through to the default handling.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kFrameMessage && gState.frameCallback != nullptr) {
        // Visibility is logged before and after the callback, which shows whether the callback
        // itself made the host visible.
        Log("frame", {{"host_visible", Num(IsWindowVisible(gState.host))}});
        const QbFrameCallback callback = gState.frameCallback;
        // Cleared before the call, so the callback runs once and may set a new one without it
        // being wiped afterwards.
        gState.frameCallback = nullptr;
        callback(gState.frameUserData);
        Log("frame_done", {{"host_visible", Num(IsWindowVisible(gState.host))},
                           {"host_rect", Rect(WindowRectOf(gState.host))}});
        PostMessageW(window, kStepMessage, 0, 0);
        return 0;
    }
    if (message == kStepMessage) {
        // The index moves on before the step runs, so a step message handled during a step would
        // not repeat it. With "resize,close" the first message runs resize and posts another; the
        // second runs close and posts nothing.
        if (gState.nextStep < gState.script.size() && RunStep(gState.script[gState.nextStep++]))
            PostMessageW(window, kStepMessage, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// ---------------------------------------------------------------------------------------------
// Watching the program's calls into the system

template <typename F> F AsFunction(FARPROC proc) {
    // The detour through void (*)() avoids the warning that GCC gives for a direct cast between
    // unlike function types.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

// Points the program's import of `name` (from any library) at `replacement`; returns the
// original address or null when the program does not import it.
void* RedirectImport(const char* name, void* replacement) {
    // A null name means the program's executable, not this module. Calls that this module makes
    // itself use its own import table and stay out of the log.
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0)
        return nullptr;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         desc->Name != 0; ++desc) {
        // The name table is needed for the search, because the loader has overwritten the
        // FirstThunk entries with addresses. A library without a separate name table is passed
        // over.
        if (desc->OriginalFirstThunk == 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        // Both tables run in parallel: entry n of names describes the function whose address is in
        // entry n of slots, so they must advance together, also on continue.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name to compare, and its value is not an offset to one.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            DWORD protection = 0;
            // The page with the slots may be read-only, so it is made writable for the exchange
            // and then given its former protection back.
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &protection);
            void* original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(void*), protection, &protection);
            // Stops at the first match; the caller needs this address to pass calls on to the real
            // function.
            return original;
        }
    }
    return nullptr;
}

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using RegisterClassExWFn = ATOM(WINAPI*)(const WNDCLASSEXW*);
using UnregisterClassWFn = BOOL(WINAPI*)(LPCWSTR, HINSTANCE);
using ShowWindowFn = BOOL(WINAPI*)(HWND, int);
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
using MonitorFromPointFn = HMONITOR(WINAPI*)(POINT, DWORD);
using CoUninitializeFn = void(WINAPI*)();

// The real functions behind the watchers. A null one means that the import was not found, so no
// slot leads to its watcher. The watchers therefore call through these without a check.
DwmSetWindowAttributeFn gDwmSetWindowAttribute = nullptr;
RegisterClassExWFn gRegisterClassExW = nullptr;
UnregisterClassWFn gUnregisterClassW = nullptr;
ShowWindowFn gShowWindow = nullptr;
GetProcAddressFn gGetProcAddress = nullptr;
// Filled by WatchGetProcAddress, not by WatchProgram, when the program looks this function up at
// run time.
EnableNonClientDpiScalingFn gEnableNonClientDpiScaling = nullptr;
MonitorFromPointFn gMonitorFromPoint = nullptr;
CoUninitializeFn gCoUninitialize = nullptr;

HRESULT WINAPI WatchDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    // The value is read only when its size is that of a BOOL; -1 marks every other size.
    const long long number = size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1;
    Log("dwm_set_attribute", {{"attribute", Num(attribute)},
                              {"value", Num(number)},
                              {"size", Num(size)},
                              {"host", Num(IsHost(window))}});
    return gDwmSetWindowAttribute(window, attribute, value, size);
}

ATOM WINAPI WatchRegisterClassExW(const WNDCLASSEXW* windowClass) {
    HINSTANCE program = GetModuleHandleW(nullptr);
    // LoadIconW and LoadCursorW return the same shared handle for the same resource, so comparing
    // handles tells whether the class uses icon 101, the program's IDI_APP_ICON, and the system
    // arrow.
    const HICON programIcon = LoadIconW(program, MAKEINTRESOURCEW(101));
    Log("register_class",
        {{"name", Utf8(windowClass->lpszClassName)},
         {"style", Num(windowClass->style)},
         {"icon_101", Num(windowClass->hIcon != nullptr && windowClass->hIcon == programIcon)},
         {"arrow", Num(windowClass->hCursor == LoadCursorW(nullptr, IDC_ARROW))},
         {"instance", Num(windowClass->hInstance == program)}});
    return gRegisterClassExW(windowClass);
}

BOOL WINAPI WatchUnregisterClassW(LPCWSTR name, HINSTANCE instance) {
    // The real call goes first, because its result is part of the log line.
    const BOOL ok = gUnregisterClassW(name, instance);
    // The name may be a class atom packed into the pointer, which must not be read as a text.
    Log("unregister_class",
        {{"name", IS_INTRESOURCE(name) ? "#atom" : Utf8(name)}, {"ok", Num(ok)}});
    return ok;
}

BOOL WINAPI WatchShowWindow(HWND window, int command) {
    // Logged before the call, so this line precedes the events that showing the window sets off.
    Log("show_window", {{"command", Num(command)}, {"host", Num(IsHost(window))}});
    return gShowWindow(window, command);
}

BOOL WINAPI WatchEnableNonClientDpiScaling(HWND window) {
    wchar_t className[128] = {};
    GetClassNameW(window, className, 128);
    Log("enable_non_client_dpi_scaling", {{"class", Utf8(className)}});
    return gEnableNonClientDpiScaling(window);
}

// A function found at run time has no import slot to redirect, so it is caught at its lookup: the
// program gets the watcher in place of the address. All other names get the real answer.
FARPROC WINAPI WatchGetProcAddress(HMODULE module, LPCSTR name) {
    FARPROC proc = gGetProcAddress(module, name);
    // The name may be an ordinal packed into the pointer; testing for that first keeps strcmp from
    // reading it as a text.
    if (!IS_INTRESOURCE(name) && std::strcmp(name, "EnableNonClientDpiScaling") == 0) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        const wchar_t* file = std::wcsrchr(path, L'\\');
        Log("lookup", {{"name", name}, {"module", Utf8(file != nullptr ? file + 1 : path)}});
        // A failed lookup is passed on as null, so the program still sees that the function is
        // absent.
        if (proc != nullptr) {
            gEnableNonClientDpiScaling = AsFunction<EnableNonClientDpiScalingFn>(proc);
            return reinterpret_cast<FARPROC>(
                reinterpret_cast<void (*)()>(&WatchEnableNonClientDpiScaling));
        }
    }
    return proc;
}

HMONITOR WINAPI WatchMonitorFromPoint(POINT point, DWORD flags) {
    Log("monitor_from_point", {{"x", Num(point.x)}, {"y", Num(point.y)}, {"flags", Num(flags)}});
    return gMonitorFromPoint(point, flags);
}

void WINAPI WatchCoUninitialize() {
    Log("co_uninitialize");
    gCoUninitialize();
}

// Both parameters deduce the same F, so a watcher whose signature differs from the type of its
// original does not compile.
template <typename F> void Watch(const char* name, F replacement, F& original) {
    original = reinterpret_cast<F>(RedirectImport(name, reinterpret_cast<void*>(replacement)));
    if (original == nullptr)
        Log("not_imported", {{"name", name}});
}

// Calls made before this runs are not logged. It must run once per process: a second pass would
// find the watchers in the slots, store them as the originals and make them call themselves.
void WatchProgram() {
    Watch("DwmSetWindowAttribute", &WatchDwmSetWindowAttribute, gDwmSetWindowAttribute);
    Watch("RegisterClassExW", &WatchRegisterClassExW, gRegisterClassExW);
    Watch("UnregisterClassW", &WatchUnregisterClassW, gUnregisterClassW);
    Watch("ShowWindow", &WatchShowWindow, gShowWindow);
    Watch("GetProcAddress", &WatchGetProcAddress, gGetProcAddress);
    Watch("MonitorFromPoint", &WatchMonitorFromPoint, gMonitorFromPoint);
    Watch("CoUninitialize", &WatchCoUninitialize, gCoUninitialize);
}

// ---------------------------------------------------------------------------------------------
// The embedding interface

// Where the program's standard output stream (shared with the host through the C runtime)
// writes to.
bool StdoutIsConsole() {
    const int fd = _fileno(stdout);
    // A negative descriptor means that the stream is connected to nothing, so there is no handle
    // to ask about.
    if (fd < 0)
        return false;
    // Console calls succeed on console handles only; a write-only one suffices for this one.
    DWORD written = 0;
    // Zero characters are written, so the probe leaves no trace on the console.
    return WriteConsoleW(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), L"", 0, &written, nullptr) !=
           0;
}

std::string Apartment() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // The query fails on a thread where COM has not been initialised, which is logged as "none".
    if (FAILED(CoGetApartmentType(&type, &qualifier)))
        return "none";
    switch (type) {
    // The first single-threaded apartment of a process is reported as the main one, so both count
    // as "sta".
    case APTTYPE_STA:
    case APTTYPE_MAINSTA:
        return "sta";
    case APTTYPE_MTA:
        return "mta";
    default:
        return "other";
    }
}

// The texts in project are borrowed, so everything needed is logged during the call. The log line
// comes before the refusal, so a refused start is described too.
QbEngine* EngineCreate(const QbProjectDescription* project) {
    const std::string programDir = project->program_dir != nullptr ? project->program_dir : "";
    // The module path is relative to the program directory: "C:\Quibora" and "data\app.so" give
    // "C:\Quibora\data\app.so", whose existence is logged as module_found.
    const std::wstring module = Wide(programDir + "\\" + project->module_path);
    Log("engine_create",
        {{"struct_size_ok", Num(project->struct_size == sizeof(QbProjectDescription))},
         {"assets", project->assets_path},
         {"data_file", project->data_file_path},
         {"module", project->module_path},
         {"program_dir", programDir},
         {"module_found", Num(GetFileAttributesW(module.c_str()) != INVALID_FILE_ATTRIBUTES)},
         {"argc", Num(project->argc)},
         {"apartment", Apartment()},
         {"stdout_console", Num(StdoutIsConsole())}});
    for (int i = 0; i < project->argc; ++i)
        Log("arg", {{"index", Num(i)}, {"value", project->argv[i]}});
    if (Env("QB_STANDIN_FAIL") == "engine")
        return nullptr;
    return reinterpret_cast<QbEngine*>(&gEngineToken);
}

QbViewController* ViewControllerCreate(QbEngine*, int width, int height) {
    // The host window must already exist here. Its handle is kept for the frame handling, the
    // script steps and the check of offered messages.
    gState.host = HostWindow();
    Log("view_controller_create", {{"width", Num(width)},
                                   {"height", Num(height)},
                                   {"host_found", Num(gState.host != nullptr)},
                                   {"host_rect", Rect(WindowRectOf(gState.host))},
                                   {"host_client", Rect(ClientOf(gState.host))},
                                   {"host_visible", Num(IsWindowVisible(gState.host))},
                                   {"host_style", Num(GetWindowLongW(gState.host, GWL_STYLE))}});
    if (Env("QB_STANDIN_FAIL") == "view")
        return nullptr;

    // Registered through this module's own imports, so the view's class adds no register_class
    // line to the log.
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = ViewProc;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.lpszClassName = L"QbStandInView";
    RegisterClassW(&viewClass);
    // The view begins under the message-only parent and so is not on screen until the host gives
    // it a parent of its own.
    gState.view =
        CreateWindowExW(0, viewClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                        HWND_MESSAGE, nullptr, viewClass.hInstance, nullptr);
    return reinterpret_cast<QbViewController*>(&gViewToken);
}

uintptr_t ViewGetNativeWindow(QbViewController*) {
    Log("view_get_native_window");
    return reinterpret_cast<uintptr_t>(gState.view);
}

// Gives a pointer into gState, which stays valid until the process ends. An unknown name gives
// null, which RegisterPlugins skips: the log then has a get_registrar line without a
// plugin_register line.
QbPluginRegistrar* EngineGetRegistrar(QbEngine*, const char* name) {
    Log("get_registrar", {{"name", name}});
    for (Registrar& registrar : gState.registrars)
        if (registrar.name == name)
            return reinterpret_cast<QbPluginRegistrar*>(&registrar);
    return nullptr;
}

// The handle must come from EngineGetRegistrar, since it is cast back to a Registrar.
void PluginRegister(QbPluginRegistrar* registrar) {
    Log("plugin_register", {{"name", reinterpret_cast<Registrar*>(registrar)->name}});
}

// A second call before the frame replaces the first callback. Nothing runs until a frame message
// reaches the view.
void EngineSetNextFrameCallback(QbEngine*, QbFrameCallback callback, void* userData) {
    Log("set_next_frame_callback");
    gState.frameCallback = callback;
    gState.frameUserData = userData;
}

void ViewForceRedraw(QbViewController*) {
    Log("force_redraw");
    // Posted, so the callback runs from the message loop after this function has returned to the
    // host.
    PostMessageW(gState.view, kFrameMessage, 0, 0);
}

bool ViewHandleTopLevelMessage(QbViewController*, uintptr_t window, uint32_t message, uintptr_t,
                               intptr_t, intptr_t* result) {
    // Limits the log to the messages the tests look at. A claim works for any number, logged or
    // not.
    static const std::set<uint32_t> kWatched = {WM_SIZE,
                                                WM_ACTIVATE,
                                                WM_CLOSE,
                                                WM_DESTROY,
                                                WM_FONTCHANGE,
                                                WM_DPICHANGED,
                                                WM_DWMCOLORIZATIONCOLORCHANGED};
    const bool claim = gState.claimed.count(message) != 0;
    // Registered messages (0xC000 and up) too: the host's activation message is one.
    if (kWatched.count(message) != 0 || message >= 0xC000)
        Log("offered", {{"message", Num(message)},
                        {"host", Num(reinterpret_cast<HWND>(window) == gState.host)},
                        {"claimed", Num(claim)},
                        {"iconic", Num(IsIconic(gState.host) != FALSE)}});
    // An unclaimed message leaves *result untouched. With QB_STANDIN_CLAIM set to "29",
    // WM_FONTCHANGE (0x1D) is answered with true and 42.
    if (!claim)
        return false;
    *result = 42;
    return true;
}

void EngineReloadSystemFonts(QbEngine*) {
    Log("reload_system_fonts");
}

uint32_t GetDpiForMonitorOf(uintptr_t monitor) {
    // The same answer the real engine gives: the monitor's effective DPI where the system
    // reports one per monitor, the system DPI otherwise.
    uint32_t dpi = 0;
    // Looked up at run time, because older Windows versions have no such function; dpi then stays
    // 0 and the system DPI is used below.
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using Fn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
        if (auto query = AsFunction<Fn>(GetProcAddress(shcore, "GetDpiForMonitor"))) {
            UINT x = 0;
            UINT y = 0;
            if (SUCCEEDED(query(reinterpret_cast<HMONITOR>(monitor), 0, &x, &y)))
                dpi = x;
        }
    }
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = static_cast<uint32_t>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    // The point {10, 10} is the origin that the program passes to Create, so monitor_ok tells
    // whether the host asked about the monitor on which its window starts.
    const HMONITOR nearest = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST);
    Log("get_dpi_for_monitor",
        {{"monitor_ok", Num(reinterpret_cast<HMONITOR>(monitor) == nearest)}, {"dpi", Num(dpi)}});
    return dpi;
}

void ResyncOutputStreams() {
    Log("resync_output_streams");
}

int EngineRun(QbEngine*) {
    Log("engine_run");
    return 0;
}

void ViewControllerDestroy(QbViewController*) {
    // Destroying a parent window destroys its children too, so the view may be gone by now. The
    // log records which case it was, and only a living view is destroyed here.
    Log("view_controller_destroy", {{"view_alive", Num(IsWindow(gState.view))}});
    if (IsWindow(gState.view))
        DestroyWindow(gState.view);
    gState.view = nullptr;
}

void EngineDestroy(QbEngine*) {
    Log("engine_destroy");
}

// The entries are positional and must keep the order of the members of QbEmbedApi.
const QbEmbedApi kApi = {
    QB_EMBED_API_VERSION,
    sizeof(QbEmbedApi),
    EngineCreate,
    ViewControllerCreate,
    ViewGetNativeWindow,
    EngineGetRegistrar,
    PluginRegister,
    EngineSetNextFrameCallback,
    ViewForceRedraw,
    ViewHandleTopLevelMessage,
    EngineReloadSystemFonts,
    GetDpiForMonitorOf,
    ResyncOutputStreams,
    EngineRun,
    ViewControllerDestroy,
    EngineDestroy,
};

} // namespace

// The log is opened first, so that a refusal is recorded too. The imports are redirected last, so
// a refused request leaves the program's import table as it was.
extern "C" QB_EMBED_EXPORT const QbEmbedApi* qb_embed_api(uint32_t version) {
    const std::string logPath = Env("QB_STANDIN_LOG");
    // Appends, so several starts of the program can share one log, and binary mode keeps line ends
    // as a single line feed.
    if (gLog == nullptr && !logPath.empty())
        gLog = std::fopen(logPath.c_str(), "ab");
    Log("api", {{"version", Num(version)}});
    if (Env("QB_STANDIN_FAIL") == "api")
        return nullptr;
    // Each part must begin with a decimal number, as stoul throws otherwise; "16,29" claims
    // WM_CLOSE and WM_FONTCHANGE.
    for (const std::string& number : Split(Env("QB_STANDIN_CLAIM")))
        gState.claimed.insert(static_cast<unsigned>(std::stoul(number)));
    const std::string script = Env("QB_STANDIN_SCRIPT");
    // Without a script the only step is close, so the run ends by itself after the first frame.
    gState.script = Split(script.empty() ? "close" : script);
    WatchProgram();
    return &kApi;
}
