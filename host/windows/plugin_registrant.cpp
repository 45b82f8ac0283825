/*
 * Asks the engine for a registrar by each plug-in name and registers through every one it gets; a
 * name that yields null is skipped.
 */
#include "plugin_registrant.h"

namespace qb {

void RegisterPlugins(const QbEmbedApi& api, QbEngine* engine) {
    static constexpr const char* kPlugins[] = {
        QB_PLUGIN_AUDIO,
        QB_PLUGIN_DISPLAY_ENUMERATOR,
        QB_PLUGIN_URL_OPENER,
        QB_PLUGIN_WINDOW_MANAGER,
    };
    for (const char* name : kPlugins) {
        if (QbPluginRegistrar* registrar = api.engine_get_registrar(engine, name))
            api.plugin_register(registrar);
    }
}

} // namespace qb
