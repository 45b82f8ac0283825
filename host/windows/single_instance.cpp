#include "single_instance.h"

#include "build_info.h"
#include "win32_window.h"

#include <string>

namespace qb {

namespace {

std::wstring FromAscii(const char* text) {
    std::wstring wide;
    for (; *text; ++text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    return wide;
}

} // namespace

SingleInstance::SingleInstance() {
    // "Local\": one per user session, as the preference file is one per user.
    const std::wstring name = L"Local\\" + FromAscii(build::kAppId);
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    first_ = mutex_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (mutex_ != nullptr)
        CloseHandle(mutex_);
}

UINT ActivateMessage() {
    static const UINT message =
        RegisterWindowMessageW((FromAscii(build::kAppId) + L".Activate").c_str());
    return message;
}

bool ActivateRunningInstance(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (HWND running = FindWindowW(Win32Window::ClassName(), nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(running, &process);
            // Only the process that the user just started may hand the foreground on.
            AllowSetForegroundWindow(process);
            return PostMessageW(running, ActivateMessage(), 0, 0) != 0;
        }
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(100);
    }
}

} // namespace qb
