// The Windows program: a native top-level window that hosts the user-interface engine of the
// application module data\app.so and runs the message loop until the window is closed.
#include "embed_module.h"
#include "engine_window.h"
#include "project_description.h"
#include "single_instance.h"
#include "utils.h"

#include <objbase.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    const bool consoleAttached = qb::AttachOrCreateConsole();

    // A second start brings the running window forward instead of opening another window that
    // would write the same preference file. Only a start without arguments opens a window: one
    // with arguments is a command (for the running program, over the module's own channel, or
    // answered by the module itself), so it neither holds nor heeds the mutex.
    const std::vector<std::string> arguments = qb::GetCommandLineArguments();
    std::optional<qb::SingleInstance> instance;
    if (arguments.empty()) {
        instance.emplace();
        if (!instance->IsFirst()) {
            qb::ActivateRunningInstance(5000);
            return EXIT_SUCCESS;
        }
    }

    const std::wstring programDir = qb::ProgramDirectory();
    const QbEmbedApi* engine = qb::LoadEmbedModule(programDir);
    if (engine == nullptr)
        return EXIT_FAILURE;
    if (consoleAttached)
        engine->resync_output_streams();

    // The engine and its plug-ins use COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    qb::ProjectDescription project(L"data", programDir);
    project.SetEntrypointArguments(arguments);

    qb::EngineWindow window(*engine, project);
    if (!window.Create(L"Quibora", {10, 10}, {1280, 720}))
        return EXIT_FAILURE;
    window.SetQuitWhenClosed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return EXIT_SUCCESS;
}
