#pragma once

// The table of functions the module gives the host (host/embed/quibora_embed.h).

#include "quibora_embed.h"

namespace qb {

const QbEmbedApi& moduleApi();

} // namespace qb
