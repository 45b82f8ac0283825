#include "l10n/plural_rules.h"

#include <array>

namespace qb {

namespace {

using Rule = PluralCategory (*)(quint64 n);

// Whole counts only: the rules' fraction operands are all zero here.

PluralCategory oneOther(quint64 n) {
    return n == 1 ? PluralCategory::One : PluralCategory::Other;
}

// Large round numbers ("1 000 000 de sessions") take their own form in these languages.
bool isMillionMultiple(quint64 n) {
    return n != 0 && n % 1000000 == 0;
}

PluralCategory oneManyOther(quint64 n) {
    if (n == 1)
        return PluralCategory::One;
    return isMillionMultiple(n) ? PluralCategory::Many : PluralCategory::Other;
}

// French and Portuguese count 0 with the singular.
PluralCategory zeroOneManyOther(quint64 n) {
    if (n == 0 || n == 1)
        return PluralCategory::One;
    return isMillionMultiple(n) ? PluralCategory::Many : PluralCategory::Other;
}

PluralCategory hindi(quint64 n) {
    return n <= 1 ? PluralCategory::One : PluralCategory::Other;
}

PluralCategory onlyOther(quint64) {
    return PluralCategory::Other;
}

PluralCategory arabic(quint64 n) {
    if (n == 0)
        return PluralCategory::Zero;
    if (n == 1)
        return PluralCategory::One;
    if (n == 2)
        return PluralCategory::Two;
    const quint64 lastTwo = n % 100;
    if (lastTwo >= 3 && lastTwo <= 10)
        return PluralCategory::Few;
    if (lastTwo >= 11)
        return PluralCategory::Many;
    return PluralCategory::Other;
}

bool endsInTwoToFourButNotTeen(quint64 n) {
    const quint64 last = n % 10;
    const quint64 lastTwo = n % 100;
    return last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
}

PluralCategory polish(quint64 n) {
    if (n == 1)
        return PluralCategory::One;
    return endsInTwoToFourButNotTeen(n) ? PluralCategory::Few : PluralCategory::Many;
}

PluralCategory russian(quint64 n) {
    if (n % 10 == 1 && n % 100 != 11)
        return PluralCategory::One;
    return endsInTwoToFourButNotTeen(n) ? PluralCategory::Few : PluralCategory::Many;
}

constexpr PluralCategory kAll[] = {PluralCategory::Zero, PluralCategory::One,
                                   PluralCategory::Two,  PluralCategory::Few,
                                   PluralCategory::Many, PluralCategory::Other};

struct LanguageRule {
    const char* code;
    Rule rule;
    // The categories the rule gives (fractions left aside: Polish and Russian use "other" for
    // them, so a text keeps an "other" form there as everywhere).
    std::array<bool, 6> uses;
};

constexpr std::array<bool, 6> uses(bool zero, bool one, bool two, bool few, bool many) {
    return {zero, one, two, few, many, true};
}

constexpr LanguageRule kRules[] = {
    {"ar", arabic, uses(true, true, true, true, true)},
    {"de", oneOther, uses(false, true, false, false, false)},
    {"en", oneOther, uses(false, true, false, false, false)},
    {"es", oneManyOther, uses(false, true, false, false, true)},
    {"fr", zeroOneManyOther, uses(false, true, false, false, true)},
    {"hi", hindi, uses(false, true, false, false, false)},
    {"it", oneManyOther, uses(false, true, false, false, true)},
    {"ja", onlyOther, uses(false, false, false, false, false)},
    {"ko", onlyOther, uses(false, false, false, false, false)},
    {"nl", oneOther, uses(false, true, false, false, false)},
    {"pl", polish, uses(false, true, false, true, true)},
    {"pt", zeroOneManyOther, uses(false, true, false, false, true)},
    {"ru", russian, uses(false, true, false, true, true)},
    {"tr", oneOther, uses(false, true, false, false, false)},
    {"zh", onlyOther, uses(false, false, false, false, false)},
};

const LanguageRule* find(QStringView code) {
    for (const auto& entry : kRules) {
        if (code == QLatin1String(entry.code))
            return &entry;
    }
    return nullptr;
}

const char* const kCategoryNames[] = {"zero", "one", "two", "few", "many", "other"};

} // namespace

PluralCategory pluralCategory(QStringView languageCode, qint64 count) {
    const LanguageRule* entry = find(languageCode);
    if (!entry)
        return PluralCategory::Other;
    // The magnitude, computed unsigned so that the lowest 64-bit value has one too.
    const quint64 n = count < 0 ? 0 - quint64(count) : quint64(count);
    return entry->rule(n);
}

bool languageUsesCategory(QStringView languageCode, PluralCategory category) {
    const LanguageRule* entry = find(languageCode);
    if (!entry)
        return category == PluralCategory::Other;
    return entry->uses[size_t(category)];
}

QString pluralCategoryName(PluralCategory category) {
    return QString::fromLatin1(kCategoryNames[size_t(category)]);
}

std::optional<PluralCategory> pluralCategoryFromName(QStringView name) {
    for (const PluralCategory c : kAll) {
        if (name == QLatin1String(kCategoryNames[size_t(c)]))
            return c;
    }
    return std::nullopt;
}

} // namespace qb
