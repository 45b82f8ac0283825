#include "l10n/language_names.h"

namespace qb {

namespace {

struct LanguageName {
    const char* code;
    const char* nativeName; // UTF-8
    const char* englishName;
    const char* flagLetters; // region whose flag stands for the language
};

constexpr LanguageName kNames[] = {
    {"ar", "العربية", "Arabic", "SA"},   {"de", "Deutsch", "German", "DE"},
    {"en", "English", "English", "US"},  {"es", "Español", "Spanish", "ES"},
    {"fr", "Français", "French", "FR"},  {"hi", "हिन्दी", "Hindi", "IN"},
    {"it", "Italiano", "Italian", "IT"}, {"ja", "日本語", "Japanese", "JP"},
    {"ko", "한국어", "Korean", "KR"},    {"nl", "Nederlands", "Dutch", "NL"},
    {"pl", "Polski", "Polish", "PL"},    {"pt", "Português", "Portuguese", "BR"},
    {"ru", "Русский", "Russian", "RU"},  {"tr", "Türkçe", "Turkish", "TR"},
    {"zh", "中文", "Chinese", "CN"},
};

const LanguageName* find(const QString& code) {
    for (const auto& entry : kNames) {
        if (code == QLatin1String(entry.code))
            return &entry;
    }
    return nullptr;
}

// Two regional-indicator symbols (U+1F1E6 is "A") that emoji fonts draw as the region's flag.
QString regionalIndicators(const char* letters) {
    constexpr char32_t kIndicatorA = 0x1F1E6;
    const char32_t pair[] = {kIndicatorA + static_cast<char32_t>(letters[0] - 'A'),
                             kIndicatorA + static_cast<char32_t>(letters[1] - 'A')};
    return QString::fromUcs4(pair, 2);
}

} // namespace

QString languageNativeName(const QString& code) {
    const LanguageName* entry = find(code);
    return entry ? QString::fromUtf8(entry->nativeName) : code;
}

QString languageEnglishName(const QString& code) {
    const LanguageName* entry = find(code);
    return entry ? QString::fromLatin1(entry->englishName) : code;
}

QString languageFlag(const QString& code) {
    const LanguageName* entry = find(code);
    if (!entry)
        return QStringLiteral(u"\U0001F3F3\uFE0F"); // white flag
    return regionalIndicators(entry->flagLetters);
}

} // namespace qb
