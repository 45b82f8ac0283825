#include "l10n/language_fonts.h"

namespace qb {

namespace {

QFont withFamiliesFirst(const QFont& base, const QStringList& first) {
    if (first.isEmpty())
        return base;
    QStringList families = first;
    const QStringList own =
        base.families().isEmpty() ? QStringList{base.family()} : base.families();
    for (const QString& family : own) {
        if (!families.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    QFont font = base;
    font.setFamilies(families);
    return font;
}

} // namespace

QStringList preferredFontFamilies(const QString& languageCode) {
    if (languageCode == QLatin1String("ar"))
        return {QStringLiteral("Noto Sans Arabic")};
    if (languageCode == QLatin1String("hi"))
        return {QStringLiteral("Noto Sans Devanagari")};
    if (languageCode == QLatin1String("ja"))
        return {QStringLiteral("Noto Sans CJK JP")};
    if (languageCode == QLatin1String("ko"))
        return {QStringLiteral("Noto Sans CJK KR")};
    if (languageCode == QLatin1String("zh"))
        return {QStringLiteral("Noto Sans CJK SC")};
    return {};
}

QFont fontForLanguage(const QFont& base, const QString& languageCode) {
    return withFamiliesFirst(base, preferredFontFamilies(languageCode));
}

QFont emojiFont(const QFont& base) {
    return withFamiliesFirst(base, {QStringLiteral("Noto Color Emoji")});
}

} // namespace qb
