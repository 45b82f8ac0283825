/*
 * Supplies the program's texts by language and grammatical number. The QB_CATALOG macro list
 * generates one method of S per key; each reads its text from the language's table, picks a plural
 * form where a count matters and fills in the placeholders. The free functions turn a locale, a
 * code or a list of preferred languages into a supported code, and that code into a catalog.
 * kLanguages is the single table behind both the list of codes and the creation of catalogs.
 */
#include "l10n/app_localizations.h"

#include "l10n/catalog_texts.h"
#include "l10n/plural_rules.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace qb {

namespace {

QString fromUtf8(const CatalogText& text) {
    return QString::fromUtf8(text.utf8);
}

// Replaces each "{name}" with its number in plain decimal (QString::number never localizes).
QString fill(QString result, std::initializer_list<std::pair<const char16_t*, int>> params) {
    // The values are inserted one after another, which is harmless because a decimal number never
    // contains a brace and so cannot form a new placeholder.
    for (const auto& [name, value] : params) {
        const QString placeholder = QLatin1Char('{') + QString::fromUtf16(name) + QLatin1Char('}');
        result.replace(placeholder, QString::number(value));
    }
    return result;
}

// Pairs a code with a function that builds its catalog, so the table can be constexpr and no
// catalog exists until one is asked for.
struct LanguageEntry {
    const char* code;
    std::unique_ptr<S> (*make)();
};

template <typename Catalog> std::unique_ptr<S> make() {
    return std::make_unique<Catalog>();
}

// In the order in which codes are compared and languages are listed.
constexpr LanguageEntry kLanguages[] = {
    {"ar", make<SAr>}, {"de", make<SDe>}, {"en", make<SEn>}, {"es", make<SEs>}, {"fr", make<SFr>},
    {"hi", make<SHi>}, {"it", make<SIt>}, {"ja", make<SJa>}, {"ko", make<SKo>}, {"nl", make<SNl>},
    {"pl", make<SPl>}, {"pt", make<SPt>}, {"ru", make<SRu>}, {"tr", make<STr>}, {"zh", make<SZh>},
};

// "de-DE", "zh_Hans_CN" and "de" all name the language "de".
QString languageOfTag(const QString& tag) {
    // Takes the leading letters only: "zh_Hans_CN" stops at the underscore and gives "zh". A tag
    // that starts with anything else gives an empty code, which is not supported.
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetter())
        ++end;
    return tag.left(end).toLower();
}

// A count for which every language uses its ordinary plural ("5 days", "5 дней", "5 أيام").
constexpr qint64 kGeneralCount = 5;

} // namespace

PluralForms splitPluralForms(const QString& text) {
    if (!text.startsWith(u'['))
        return {{QStringLiteral("other")}, {text}};
    PluralForms result;
    qsizetype at = 0;
    while (at < text.size()) {
        // In "[one]{n} session[other]{n} sessions" the first round finds close at 4 and the next
        // bracket at 16, so the form is the 11 characters from 5, "{n} session". The second round
        // starts at 16 and runs to the end of the text.
        const qsizetype close = text.indexOf(u']', at);
        if (text[at] != u'[' || close < 0)
            return {};
        const QString name = text.mid(at + 1, close - at - 1);
        if (!pluralCategoryFromName(name) || result.categories.contains(name))
            return {};
        // Any opening bracket starts the next category, so a form cannot contain one itself.
        qsizetype next = text.indexOf(u'[', close + 1);
        if (next < 0)
            next = text.size();
        result.categories.append(name);
        result.forms.append(text.mid(close + 1, next - close - 1));
        at = next;
    }
    // form falls back to "other" when a language's category is not written out, so a text without
    // it is refused.
    if (!result.categories.contains(QStringLiteral("other")))
        return {};
    return result;
}

QString S::form(const CatalogText& text, qint64 count) const {
    const PluralForms forms = splitPluralForms(fromUtf8(text));
    const QString wanted =
        pluralCategoryName(pluralCategory(QString::fromLatin1(_language), count));
    // A category that the text does not list uses "other". A malformed text has no forms at all
    // and gives an empty string.
    qsizetype index = forms.categories.indexOf(wanted);
    if (index < 0)
        index = forms.categories.indexOf(QStringLiteral("other"));
    return index < 0 ? QString() : forms.forms[index];
}

QString S::general(const CatalogText& text) const {
    return form(text, kGeneralCount);
}

// These macros have to match the declaring macros in the header in order and signature, because
// both sets are passed to the same QB_CATALOG list.
#define QB_DEFINE_PLAIN(key)                                                                       \
    QString S::key() const {                                                                       \
        return fromUtf8(_texts.key);                                                               \
    }
// The same n chooses the form and replaces "{n}". A text without categories also works, as its
// whole is the "other" form.
#define QB_DEFINE_COUNTED(key)                                                                     \
    QString S::key(int n) const {                                                                  \
        return fill(form(_texts.key, n), {{u"n", n}});                                             \
    }
// Two overloads: without a count the ordinary plural is used, with one the matching form. Neither
// fills in a number, so a placeholder in such a text would stay visible.
#define QB_DEFINE_GENERAL(key)                                                                     \
    QString S::key() const {                                                                       \
        return general(_texts.key);                                                                \
    }                                                                                              \
    QString S::key(qint64 count) const {                                                           \
        return form(_texts.key, count);                                                            \
    }
// The parameter's name is also the placeholder's name: #a turns it into a string, and the empty
// u"" before it makes that a UTF-16 literal. Renaming a parameter in the catalog list therefore
// requires the same change in every language's text.
#define QB_DEFINE_NUMBER(key, a)                                                                   \
    QString S::key(int a) const {                                                                  \
        return fill(fromUtf8(_texts.key), {{u"" #a, a}});                                          \
    }
#define QB_DEFINE_NUMBERS(key, a, b)                                                               \
    QString S::key(int a, int b) const {                                                           \
        return fill(fromUtf8(_texts.key), {{u"" #a, a}, {u"" #b, b}});                             \
    }
// The inserted text is not scanned again, so a name that itself contains braces appears as it is.
#define QB_DEFINE_NAMED(key, a)                                                                    \
    QString S::key(const QString& a) const {                                                       \
        return fromUtf8(_texts.key).replace(QStringLiteral("{" #a "}"), a);                        \
    }
QB_CATALOG(QB_DEFINE_PLAIN, QB_DEFINE_COUNTED, QB_DEFINE_GENERAL, QB_DEFINE_NUMBER,
           QB_DEFINE_NUMBERS, QB_DEFINE_NAMED)

const QStringList& supportedLanguageCodes() {
    static const QStringList codes = [] {
        QStringList list;
        for (const auto& entry : kLanguages)
            list.append(QString::fromLatin1(entry.code));
        return list;
    }();
    return codes;
}

bool isSupportedLanguage(const QString& languageCode) {
    // The match is exact and case-sensitive: "de" is supported, "DE" and "de-DE" are not.
    // resolvePreferredLanguage reduces its tags first.
    return supportedLanguageCodes().contains(languageCode);
}

QString languageCodeOf(const QLocale& locale) {
    return QLocale::languageToCode(locale.language());
}

std::unique_ptr<S> lookupS(const QString& languageCode) {
    for (const auto& entry : kLanguages) {
        if (languageCode == QLatin1String(entry.code))
            return entry.make();
    }
    throw UnsupportedLocaleError(
        QStringLiteral("S.delegate failed to load unsupported locale \"%1\".")
            .arg(languageCode)
            .toStdString());
}

const S& catalogFor(const QString& languageCode) {
    // Everything runs on the user-interface thread; the catalogs are small and few.
    static std::map<QString, std::unique_ptr<S>> catalogs;
    // Mapped to "en" before the lookup, so unsupported codes share the English catalog instead of
    // adding entries, and lookupS below is not given a code it would throw on.
    const QString code = isSupportedLanguage(languageCode) ? languageCode : QStringLiteral("en");
    // Indexing creates an empty slot on first use, and the reference lets the new catalog be
    // stored in it directly.
    std::unique_ptr<S>& slot = catalogs[code];
    if (!slot)
        slot = lookupS(code);
    return *slot;
}

QString resolvePreferredLanguage(const QStringList& preferredLanguages) {
    // The user's order decides, not the table's: "gl-ES", "pt-BR", "en" gives "pt", since "gl" has
    // no catalog and "pt" comes before "en".
    for (const QString& tag : preferredLanguages) {
        const QString code = languageOfTag(tag);
        if (isSupportedLanguage(code))
            return code;
    }
    return QStringLiteral("en");
}

} // namespace qb
