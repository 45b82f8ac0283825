/*
 * Holds the value rules behind the pickers as plain functions without state: how durations are
 * labelled, how typed text becomes a number, and which language the first launch starts on. The
 * first-launch functions build on each other: the system's language tag is cut to a bare code, the
 * code is checked against the supported ones, and the row of the chosen code gives the scroll
 * offset.
 */
#include "picker_rules.h"

#include <limits>

namespace qb {

const QList<int>& DurationChoices::defaultMinutes() {
    static const QList<int> minutes = {5, 10, 15, 20, 25, 30, 45, 60};
    return minutes;
}

DurationChoices DurationChoices::minutes(int maxValue) {
    return {defaultMinutes(), true, maxValue};
}

DurationChoices DurationChoices::numbers(QList<int> options, int maxValue) {
    return {std::move(options), false, maxValue};
}

QString DurationChoices::label(const S& s, int value) const {
    return minuteLabels ? s.nMin(value) : QString::number(value);
}

QString DurationChoices::hint(const S& s) const {
    return minuteLabels ? s.customMinRange(maxValue) : s.customRange(maxValue);
}

int DurationChoices::highlightedIndex(int current) const {
    return int(options.indexOf(current));
}

std::optional<int> parseCustomValue(const QString& text, int maxValue) {
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == u'+' || trimmed[at] == u'-')) {
        negative = trimmed[at] == u'-';
        ++at;
    }
    if (at == trimmed.size())
        return std::nullopt;
    // Only ASCII digits: other scripts' digits and letters make it no number at all.
    qint64 value = 0;
    // After an overflow the digits are no longer added up but still checked, so a long number with
    // a letter at its end is rejected, not capped.
    bool huge = false;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed[at];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (!huge) {
            // The value is at most the largest int before this step, so ten times it plus 9 fits
            // in 64 bits.
            value = value * 10 + (c.unicode() - u'0');
            huge = value > std::numeric_limits<int>::max();
        }
    }
    if (negative || (!huge && value == 0))
        return std::nullopt;
    // A number too long to hold is still a number above the largest value.
    return huge ? maxValue : int(std::min<qint64>(value, maxValue));
}

QString systemLanguageCode(const QStringList& systemLanguages) {
    if (systemLanguages.isEmpty())
        return {};
    const QString& tag = systemLanguages.first();
    // The code ends at the first character that is not a letter: "sv_SE.UTF-8" stops at the
    // underscore and gives "sv".
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetter())
        ++end;
    const QString code = tag.left(end).toLower();
    // The "C" and "POSIX" locales are American English conventions, not a language of their own.
    return code == QLatin1String("c") || code == QLatin1String("posix") ? QStringLiteral("en")
                                                                        : code;
}

QString firstLaunchPreselection(const QStringList& systemLanguages) {
    const QString code = systemLanguageCode(systemLanguages);
    return isSupportedLanguage(code) ? code : QStringLiteral("en");
}

int firstLaunchScrollOffset(const QString& selectedCode) {
    // An unknown code has index -1, which is raised to 0 and leaves the list at its top; index 2
    // gives 120.
    return kLanguageRowScrollStep *
           int(std::max<qsizetype>(0, supportedLanguageCodes().indexOf(selectedCode)));
}

} // namespace qb
