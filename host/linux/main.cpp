// The Linux host: finds data/ beside its own executable, loads the application module at run
// time and lets it run. All program logic lives in the module.
#include "quibora_embed.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string programDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

int fail(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = programDir();
    const std::string dataDir = dir + "/data";
    const std::string modulePath = dataDir + "/app.so";

    // Functions bind at their first call, as for any program's own libraries: binding all of
    // the module's and its libraries' at once would cost milliseconds before the first frame.
    // A missing library still fails here.
    void* module = dlopen(modulePath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* err = dlerror();
        return fail("Could not load the application module: " + std::string(err ? err : "?"));
    }
    auto entry = reinterpret_cast<QbEmbedApiFunction>(dlsym(module, QB_EMBED_ENTRY_POINT));
    const QbEmbedApi* api = entry ? entry(QB_EMBED_API_VERSION) : nullptr;
    if (!api)
        return fail("Could not load the application module: " + modulePath +
                    " has no usable entry point");

    const std::string assets = dataDir + "/assets";
    const std::string dataFile = dataDir + "/icudtl.dat";
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);

    QbProjectDescription project{};
    project.struct_size = sizeof(project);
    project.assets_path = assets.c_str();
    project.data_file_path = dataFile.c_str();
    project.module_path = modulePath.c_str();
    project.program_dir = dir.c_str();
    project.argc = static_cast<int>(args.size());
    project.argv = args.data();

    QbEngine* engine = api->engine_create(&project);
    if (!engine)
        return fail("The application module refused to start: no engine");
    QbViewController* view = api->view_controller_create(engine, 1280, 720);
    if (!view) {
        api->engine_destroy(engine);
        return fail("The application module refused to start: no view");
    }
    for (const char* name : {QB_PLUGIN_AUDIO, QB_PLUGIN_DISPLAY_ENUMERATOR, QB_PLUGIN_URL_OPENER,
                             QB_PLUGIN_WINDOW_MANAGER}) {
        if (QbPluginRegistrar* registrar = api->engine_get_registrar(engine, name))
            api->plugin_register(registrar);
    }
    // On Linux the module's view is a top-level window that shows itself; nothing to do here.
    api->engine_set_next_frame_callback(
        engine, [](void*) {}, nullptr);
    api->view_force_redraw(view);

    const int rc = api->engine_run(engine);
    api->view_controller_destroy(view);
    // The module stays loaded: Qt registers exit handlers that still point into it.
    return rc == 0 ? 0 : 1;
}
