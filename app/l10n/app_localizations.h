#pragma once

#include "l10n/catalog_list.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace qb {

struct CatalogText;
struct CatalogTexts;

// The string catalog: one text per key (l10n/catalog_list.h), read from a language's constant
// table of UTF-8 texts (one subclass per language). Views ask for their texts
// when they are built, so switching the catalog redraws every text. Numbers are written in plain
// Western digits without grouping. A text that goes with a count takes the grammatical number
// the language's plural rules give for it ("1 session", "2 sessions"; "1 сессия", "5 сессий").
class S {
public:
    virtual ~S() = default;

#define QB_DECLARE_PLAIN(key) QString key() const;
#define QB_DECLARE_COUNTED(key) QString key(int n) const;
#define QB_DECLARE_GENERAL(key)                                                                    \
    QString key() const;                                                                           \
    QString key(qint64 count) const;
#define QB_DECLARE_NUMBER(key, a) QString key(int a) const;
#define QB_DECLARE_NUMBERS(key, a, b) QString key(int a, int b) const;
#define QB_DECLARE_NAMED(key, a) QString key(const QString& a) const;
    QB_CATALOG(QB_DECLARE_PLAIN, QB_DECLARE_COUNTED, QB_DECLARE_GENERAL, QB_DECLARE_NUMBER,
               QB_DECLARE_NUMBERS, QB_DECLARE_NAMED)
#undef QB_DECLARE_PLAIN
#undef QB_DECLARE_COUNTED
#undef QB_DECLARE_GENERAL
#undef QB_DECLARE_NUMBER
#undef QB_DECLARE_NUMBERS
#undef QB_DECLARE_NAMED

    // The language whose plural rules choose the forms, and the table itself (for tests).
    const char* languageCode() const {
        return _language;
    }
    const CatalogTexts& texts() const {
        return _texts;
    }

protected:
    S(const CatalogTexts& texts, const char* languageCode)
        : _texts(texts), _language(languageCode) {}

private:
    QString form(const CatalogText& text, qint64 count) const;
    QString general(const CatalogText& text) const;

    const CatalogTexts& _texts;
    const char* _language;
};

class SAr final : public S {
public:
    SAr();
};
class SDe final : public S {
public:
    SDe();
};
class SEn final : public S {
public:
    SEn();
};
class SEs final : public S {
public:
    SEs();
};
class SFr final : public S {
public:
    SFr();
};
class SHi final : public S {
public:
    SHi();
};
class SIt final : public S {
public:
    SIt();
};
class SJa final : public S {
public:
    SJa();
};
class SKo final : public S {
public:
    SKo();
};
class SNl final : public S {
public:
    SNl();
};
class SPl final : public S {
public:
    SPl();
};
class SPt final : public S {
public:
    SPt();
};
class SRu final : public S {
public:
    SRu();
};
class STr final : public S {
public:
    STr();
};
class SZh final : public S {
public:
    SZh();
};

// The forms a catalog text holds by plural category, "[one]{n} session[other]{n} sessions";
// a text without forms is its only, "other", form. Empty when the text is malformed (a form
// before the first category, an unknown category, one named twice, or no "other").
struct PluralForms {
    QStringList categories; // names, in the order written
    QStringList forms;
};
PluralForms splitPluralForms(const QString& text);

// The supported language codes, in the order of every language list of the program.
const QStringList& supportedLanguageCodes();
bool isSupportedLanguage(const QString& languageCode);

// The language code of a locale; region and script never count.
QString languageCodeOf(const QLocale& locale);

class UnsupportedLocaleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A new catalog for one of the supported language codes; any other code throws
// UnsupportedLocaleError.
std::unique_ptr<S> lookupS(const QString& languageCode);

// The one shared catalog of a language, made at its first use and kept until the program ends,
// so a reference to it never dangles; an unsupported code gives the English one.
const S& catalogFor(const QString& languageCode);

// The language to use while none is chosen: the first of the system's preferred languages
// (e.g. QLocale::system().uiLanguages()) whose language code is supported, else "en".
QString resolvePreferredLanguage(const QStringList& preferredLanguages);

} // namespace qb
