#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace qb {

// The grammatical number a count takes in a language (the cardinal categories of the Unicode
// plural rules). A language uses only some of them; "other" is the one every language has.
enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// The category of a whole count in one of the supported languages; the sign is ignored, and a
// language without rules of its own (any unsupported code) uses "other" for every count.
PluralCategory pluralCategory(QStringView languageCode, qint64 count);

// Whether the language's rules can ever give the category.
bool languageUsesCategory(QStringView languageCode, PluralCategory category);

// "zero", "one", "two", "few", "many", "other", and back.
QString pluralCategoryName(PluralCategory category);
std::optional<PluralCategory> pluralCategoryFromName(QStringView name);

} // namespace qb
