#pragma once

// The table behind every language's catalog; used only by the language files and tests.

#include "l10n/catalog_list.h"

namespace qb {

// One catalog text as UTF-8. Having no default constructor makes a language table that leaves
// out a key fail to compile.
struct CatalogText {
    consteval CatalogText(const char* text) : utf8(text) {}
    const char* utf8;
};

// One field per catalog key, in the order of the list. Parametrised texts name their parameters
// in braces ("{n}", "{max}", "{name}": the list gives each key's).
struct CatalogTexts {
#define QB_CATALOG_FIELD(key, ...) CatalogText key;
    QB_CATALOG(QB_CATALOG_FIELD, QB_CATALOG_FIELD, QB_CATALOG_FIELD, QB_CATALOG_FIELD,
               QB_CATALOG_FIELD, QB_CATALOG_FIELD)
#undef QB_CATALOG_FIELD
};

} // namespace qb
