#pragma once

#include <QString>

namespace qb {

// How the language lists show a language: fixed texts in every interface language, not from the
// catalog. A code outside the supported list shows as itself, under a white flag.
QString languageNativeName(const QString& code);
QString languageEnglishName(const QString& code);
QString languageFlag(const QString& code);

} // namespace qb
