#pragma once

// The rules of the settings pickers and the language choice, apart from their widgets.

#include "l10n/app_localizations.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qb {

// What a duration picker offers. Without options of its own it offers the minute list and
// labels every number with the minute unit; with a list it shows the bare numbers.
struct DurationChoices {
    static constexpr int kDefaultMax = 180;
    static const QList<int>& defaultMinutes(); // 5, 10, 15, 20, 25, 30, 45, 60

    QList<int> options;
    bool minuteLabels = true;
    int maxValue = kDefaultMax;

    static DurationChoices minutes(int maxValue = kDefaultMax);
    static DurationChoices numbers(QList<int> options, int maxValue = kDefaultMax);

    QString label(const S& s, int value) const;
    // The free-entry field's hint.
    QString hint(const S& s) const;
    // The quick choice shown selected for the current value: only an exact match; -1 for none.
    int highlightedIndex(int current) const;
};

// The free-entry field's text as a choice: a whole decimal number above 0 (surrounding blanks
// allowed), reduced to maxValue when larger; anything else (empty, 0, negative, letters,
// fractions) is no choice.
std::optional<int> parseCustomValue(const QString& text, int maxValue);

// The language the first-launch dialog starts on: the system locale's language when it is one
// of the supported ones, else English. Only the system's first language counts.
QString firstLaunchPreselection(const QStringList& systemLanguages);

// The language code of the system's first language ("sv_SE.UTF-8", "sv-SE" → "sv"; the C locale
// is English); empty when there is none.
QString systemLanguageCode(const QStringList& systemLanguages);

// The first-launch dialog opens its list scrolled so that the preselected row is near the top.
constexpr int kLanguageRowScrollStep = 60;
int firstLaunchScrollOffset(const QString& selectedCode);

} // namespace qb
