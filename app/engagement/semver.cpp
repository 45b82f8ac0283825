/*
 * Parses version texts strictly and orders the results. parse accepts a text only when each part
 * of it passes its check, and keeps the parts as strings. compare depends on those checks: it
 * ranks numbers by length first, which is right only without leading zeros.
 */
#include "semver.h"

namespace qb {

namespace {

bool isDigits(QStringView s) {
    if (s.isEmpty())
        return false;
    // Only ASCII digits pass; digits of other scripts, which QChar::isDigit would accept, do not.
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isNumber(QStringView s) {
    // A lone "0" passes, while "01" does not.
    return isDigits(s) && (s.size() == 1 || s[0] != u'0');
}

bool isIdentifier(QStringView s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
                        (u >= u'A' && u <= u'Z') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

// Both are numbers without leading zeros, so the longer one is the larger.
int compareNumbers(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // At equal length, character order is numeric order: "19" is below "21". The length test has
    // already put "9" below "10".
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareIdentifiers(const QString& a, const QString& b) {
    const bool an = isDigits(a);
    const bool bn = isDigits(b);
    if (an && bn)
        return compareNumbers(a, b);
    if (an != bn)
        return an ? -1 : 1;
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

std::optional<SemVer> SemVer::parse(QStringView text) {
    // Longer texts are not versions; this also keeps a hostile feed from costing anything.
    if (text.isEmpty() || text.size() > 256)
        return std::nullopt;
    QStringView core = text;
    QStringView build;
    // Build metadata is cut off first because it may hold hyphens: "1.0.0+a-b" must give the build
    // "a-b", not a pre-release.
    const qsizetype plus = text.indexOf(u'+');
    if (plus >= 0) {
        core = text.left(plus);
        build = text.mid(plus + 1);
        const auto parts = build.split(u'.');
        for (const auto& p : parts)
            if (!isIdentifier(p))
                return std::nullopt;
    }
    QStringView pre;
    // Only the first hyphen separates, so "1.0.0-rc-1" has the single pre-release identifier
    // "rc-1".
    const qsizetype dash = core.indexOf(u'-');
    if (dash >= 0) {
        pre = core.mid(dash + 1);
        core = core.left(dash);
    }
    const auto numbers = core.split(u'.');
    if (numbers.size() != 3)
        return std::nullopt;
    for (const auto& n : numbers)
        if (!isNumber(n))
            return std::nullopt;

    SemVer v;
    v.major = numbers[0].toString();
    v.minor = numbers[1].toString();
    v.patch = numbers[2].toString();
    // Testing dash rather than the length of pre lets "1.0.0-" reach the loop, where its one empty
    // identifier refuses the text.
    if (dash >= 0) {
        for (const auto& id : pre.split(u'.')) {
            if (!isIdentifier(id) || (isDigits(id) && !isNumber(id)))
                return std::nullopt;
            v.preRelease.append(id.toString());
        }
    }
    v.build = build.toString();
    return v;
}

int SemVer::compare(const SemVer& a, const SemVer& b) {
    for (const auto& [x, y] : {std::pair{&a.major, &b.major}, std::pair{&a.minor, &b.minor},
                               std::pair{&a.patch, &b.patch}}) {
        if (const int c = compareNumbers(*x, *y))
            return c;
    }
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty()) {
        if (a.preRelease.isEmpty() == b.preRelease.isEmpty())
            return 0;
        return a.preRelease.isEmpty() ? 1 : -1;
    }
    const qsizetype n = std::min(a.preRelease.size(), b.preRelease.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int c = compareIdentifiers(a.preRelease[i], b.preRelease[i]))
            return c;
    if (a.preRelease.size() == b.preRelease.size())
        return 0;
    // The shared identifiers were equal, so the length decides: "beta" is below "beta.2".
    return a.preRelease.size() < b.preRelease.size() ? -1 : 1;
}

} // namespace qb
