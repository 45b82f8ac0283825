#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qb {

// A version number by the semantic-versioning rules: MAJOR.MINOR.PATCH, an optional pre-release
// ("-beta.2") and optional build metadata ("+12"). The numbers are kept as digit strings, so a
// feed cannot overflow them.
struct SemVer {
    QString major;
    QString minor;
    QString patch;
    QStringList preRelease; // empty for a release
    QString build;          // kept for display; never compared

    // Strict: no leading zeros in numbers, no empty identifiers, nothing around the text.
    static std::optional<SemVer> parse(QStringView text);

    // Precedence: numbers numerically, a pre-release below its release, pre-release identifiers
    // one by one (numeric ones numerically and below alphanumeric ones, which compare as ASCII),
    // a longer list above its prefix. Build metadata is ignored.
    static int compare(const SemVer& a, const SemVer& b);

    friend bool operator<(const SemVer& a, const SemVer& b) { return compare(a, b) < 0; }
    friend bool operator>(const SemVer& a, const SemVer& b) { return compare(a, b) > 0; }
    // Equal precedence, which ignores the build metadata.
    bool samePrecedence(const SemVer& other) const { return compare(*this, other) == 0; }
};

} // namespace qb
