// Loading the application module, which carries the user-interface engine.
#ifndef QUIBORA_HOST_EMBED_MODULE_H
#define QUIBORA_HOST_EMBED_MODULE_H

#include "quibora_embed.h"

#include <string>

namespace qb {

// Loads data\app.so from the program's folder and returns its interface table. On failure it
// writes one log line and returns null. The module stays loaded for the rest of the run.
const QbEmbedApi* LoadEmbedModule(const std::wstring& programDir);

} // namespace qb

#endif // QUIBORA_HOST_EMBED_MODULE_H
