// Starts a program the way the host's tests need, waits for it and exits with its exit code.
//
//   host_launcher [OPTION...] PROGRAM [ARGUMENT...]
//
//   --console           give the launcher a console of its own first, for the program to
//                       attach to
//   --no-console        let go of any console first, so the program has no parent console
//   --debug             run the program under this launcher as its debugger
//   --reg-dword PATH N  set the current user's registry value PATH ("Key\Name") to the
//                       32-bit number N first
//   --reg-sz PATH TEXT  set it to a text
//   --reg-delete PATH   remove it
//
// The registry options spare the tests a separate "wine reg" start for each case.
//
// An ARGUMENT "<lone-surrogate>" is passed as "a", U+D800 alone, "b": a UTF-16 text that has
// no UTF-8 form, which no shell can type.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// Splits "Key\Name" at its last separator.
bool SplitValuePath(const std::wstring& path, std::wstring& key, std::wstring& name) {
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos)
        return false;
    key = path.substr(0, slash);
    name = path.substr(slash + 1);
    return true;
}

bool SetRegistry(const std::wstring& option, const std::wstring& path, const wchar_t* data) {
    std::wstring key;
    std::wstring name;
    if (!SplitValuePath(path, key, name))
        return false;
    if (option == L"--reg-delete") {
        const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str());
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    if (option == L"--reg-dword") {
        const DWORD number = static_cast<DWORD>(std::wcstoul(data, nullptr, 10));
        return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_DWORD, &number,
                               sizeof(number)) == ERROR_SUCCESS;
    }
    const DWORD bytes = static_cast<DWORD>((std::wcslen(data) + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ, data, bytes) ==
           ERROR_SUCCESS;
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring Quote(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

DWORD RunUnderDebugger(const PROCESS_INFORMATION& process) {
    DWORD exitCode = 1;
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, INFINITE))
            return 1;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile != nullptr)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The loader's breakpoint is ours to swallow; anything else is the program's.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            exitCode = event.u.ExitProcess.dwExitCode;
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
            if (event.dwProcessId == process.dwProcessId)
                return exitCode;
            continue;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    bool debug = false;
    int i = 1;
    for (; i < argc && argv[i][0] == L'-' && argv[i][1] == L'-'; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--console") {
            FreeConsole();
            AllocConsole();
        } else if (option == L"--no-console") {
            FreeConsole();
        } else if (option == L"--debug") {
            debug = true;
        } else if (option == L"--reg-delete" && i + 1 < argc) {
            if (!SetRegistry(option, argv[i + 1], nullptr))
                return 2;
            i += 1;
        } else if ((option == L"--reg-dword" || option == L"--reg-sz") && i + 2 < argc) {
            if (!SetRegistry(option, argv[i + 1], argv[i + 2]))
                return 2;
            i += 2;
        } else {
            std::fprintf(stderr, "unknown option\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: host_launcher [options] PROGRAM [ARGUMENT...]\n");
        return 2;
    }

    std::wstring commandLine = Quote(argv[i]);
    for (int k = i + 1; k < argc; ++k) {
        std::wstring argument = argv[k];
        if (argument == L"<lone-surrogate>")
            argument = std::wstring(L"a") + wchar_t(0xD800) + L"b";
        commandLine += L" " + Quote(argument);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const DWORD flags = debug ? DEBUG_ONLY_THIS_PROCESS : 0;
    if (!CreateProcessW(argv[i], commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &startup, &process)) {
        std::fprintf(stderr, "could not start the program: error %lu\n", GetLastError());
        return 2;
    }
    DWORD exitCode = 1;
    if (debug) {
        exitCode = RunUnderDebugger(process);
    } else {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
