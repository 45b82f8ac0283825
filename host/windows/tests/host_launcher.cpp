// Starts a program the way the host's tests need, waits for it and exits with its exit code.
//
//   host_launcher [--console | --no-console] [--debug] PROGRAM [ARGUMENT...]
//
//   --console     give the launcher a console of its own first, for the program to attach to
//   --no-console  let go of any console first, so the program has no parent console
//   --debug       run the program under this launcher as its debugger
//
// An ARGUMENT "<lone-surrogate>" is passed as "a", U+D800 alone, "b": a UTF-16 text that has
// no UTF-8 form, which no shell can type.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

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
