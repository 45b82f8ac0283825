// The native plug-ins that the application module's platform services rely on.
#ifndef QUIBORA_HOST_PLUGIN_REGISTRANT_H
#define QUIBORA_HOST_PLUGIN_REGISTRANT_H

#include "quibora_embed.h"

namespace qb {

// Registers audio, display enumerator, URL opener and window manager, in that order.
void RegisterPlugins(const QbEmbedApi& api, QbEngine* engine);

} // namespace qb

#endif // QUIBORA_HOST_PLUGIN_REGISTRANT_H
