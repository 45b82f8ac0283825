/*
 * Points the standard streams at a console, converts UTF-16 text to UTF-8 and finds the folder of
 * the running program. Output that was already redirected at the start is left alone, even when
 * the parent's console can be attached. A failed conversion gives an empty string rather than an
 * error, and the argument list is built on that.
 */
#include "utils.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace qb {

namespace {

// True when the handle leads somewhere: a console, a file or a pipe the parent gave us.
bool IsConnected(DWORD stdHandle) {
    const HANDLE handle = GetStdHandle(stdHandle);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void ReopenOnConsole() {
    FILE* unused = nullptr;
    freopen_s(&unused, "CONOUT$", "w", stdout);
    freopen_s(&unused, "CONOUT$", "w", stderr);
    std::ios::sync_with_stdio();
}

} // namespace

bool AttachOrCreateConsole() {
    // A program started with its output redirected keeps that redirection.
    const bool redirected = IsConnected(STD_OUTPUT_HANDLE);
    // Redirection is looked up before this call, so the answer describes the handles the program
    // was started with.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (redirected)
            return false;
        ReopenOnConsole();
        return true;
    }
    // Without a parent console, a new one is opened only under a debugger; an ordinary start from
    // the desktop gets none.
    if (!IsDebuggerPresent() || !AllocConsole())
        return false;
    ReopenOnConsole();
    return true;
}

std::string Utf8FromUtf16(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int sourceLength = static_cast<int>(utf16.size());
    // With no target buffer the call just counts bytes. The length is explicit, so no terminator
    // is counted: L"€" is 1 unit and gives 3.
    const int targetLength = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(),
                                                 sourceLength, nullptr, 0, nullptr, nullptr);
    if (targetLength <= 0)
        return {};
    std::string utf8(static_cast<size_t>(targetLength), '\0');
    const int written =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), sourceLength, utf8.data(),
                            targetLength, nullptr, nullptr);
    return written == targetLength ? utf8 : std::string();
}

std::vector<std::string> GetCommandLineArguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr)
        return {};
    std::vector<std::string> arguments;
    // The first one is the program itself.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8FromUtf16(argv[i]));
    // The array and its strings share one block, so it is freed after the last conversion.
    LocalFree(argv);
    return arguments;
}

std::wstring ProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return L".";
        // A path that was cut returns the whole buffer size: 260 out of 260 means too small, so
        // the loop retries with 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

} // namespace qb
