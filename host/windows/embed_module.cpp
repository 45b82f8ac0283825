#include "embed_module.h"

#include "utils.h"

#include <windows.h>

#include <cstdio>

namespace qb {

namespace {

void LogFailure(const std::wstring& path, const char* reason) {
    std::printf("Could not load the application module: %s: %s\n", Utf8FromUtf16(path).c_str(),
                reason);
    std::fflush(stdout);
}

} // namespace

const QbEmbedApi* LoadEmbedModule(const std::wstring& programDir) {
    const std::wstring path = programDir + L"\\data\\app.so";
    // An absolute path: the working directory plays no part in finding the module.
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        char reason[32];
        std::snprintf(reason, sizeof(reason), "error %lu", GetLastError());
        LogFailure(path, reason);
        return nullptr;
    }
    // The cast through a plain function pointer type keeps the compiler's function-cast check
    // quiet: the export's real type is known from the header.
    const auto entry = reinterpret_cast<QbEmbedApiFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, QB_EMBED_ENTRY_POINT)));
    const QbEmbedApi* api = entry != nullptr ? entry(QB_EMBED_API_VERSION) : nullptr;
    if (api == nullptr || api->version != QB_EMBED_API_VERSION ||
        api->struct_size < sizeof(QbEmbedApi)) {
        LogFailure(path, "no usable entry point");
        return nullptr;
    }
    return api;
}

} // namespace qb
