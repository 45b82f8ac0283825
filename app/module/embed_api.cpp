// The module's one exported symbol: the host asks it for the table of the embedding interface.
// Kept to this so that the shared library compiles in a moment; the table lives in engine.cpp.
#include "module/engine.h"

extern "C" QB_EMBED_EXPORT const QbEmbedApi* qb_embed_api(uint32_t version) {
    return version == QB_EMBED_API_VERSION ? &qb::moduleApi() : nullptr;
}
