#pragma once

// Every catalog key with a way to read its text, for tests that walk all keys of all languages.

#include "l10n/app_localizations.h"

#include <QString>

#include <iterator>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qbtest {

// Distinctive numbers for parametrised keys: each must appear once, in Western digits.
inline constexpr int kFirstParam = 7301;
inline constexpr int kSecondParam = 4219;

struct CatalogKey {
    const char* name;
    int paramCount; // parameters are kFirstParam, then kSecondParam
    QString (*text)(const qb::S&);
};

using qb::S;

#define QB_KEY_PLAIN(key) {#key, 0, [](const S& s) { return s.key(); }},
#define QB_KEY_NUMBER(key, ...) {#key, 1, [](const S& s) { return s.key(kFirstParam); }},
#define QB_KEY_NUMBERS(key, ...)                                                                   \
    {#key, 2, [](const S& s) { return s.key(kFirstParam, kSecondParam); }},
#define QB_KEY_NAMED(key, ...)                                                                     \
    {#key, 1, [](const S& s) { return s.key(QString::number(kFirstParam)); }},
inline const CatalogKey kCatalogKeys[] = {QB_CATALOG(QB_KEY_PLAIN, QB_KEY_NUMBER, QB_KEY_PLAIN,
                                                     QB_KEY_NUMBER, QB_KEY_NUMBERS, QB_KEY_NAMED)};
#undef QB_KEY_PLAIN
#undef QB_KEY_NUMBER
#undef QB_KEY_NUMBERS
#undef QB_KEY_NAMED

} // namespace qbtest
