#pragma once

#include "l10n/app_localizations.h"
#include "theme/app_theme.h"

#include <QString>
#include <QtGlobal>

namespace qb {

// Turns the program's stored identifiers into display texts of a catalog.
namespace L10nHelper {

// Built-in categories are stored under their English names and translated only for display;
// a user's category is shown as typed.
QString categoryName(const S& s, const QString& name);

QString themeName(const S& s, AppThemeType theme);

// Achievement ids without an entry of their own are shown as they are.
QString achievementName(const S& s, const QString& id);
QString achievementDescription(const S& s, const QString& id);

// Weekday 1 (Monday) to 7 (Sunday); anything else gives the empty text.
QString dayAbbr(const S& s, int weekday);

// Whole hours and minutes, seconds dropped: durationM below one hour, else durationHM.
QString formatDuration(const S& s, qint64 ms);

} // namespace L10nHelper

// The text with every decimal digit of any script written as a Western digit: the program shows
// numbers in Western digits in every language, also inside dates that the locale formats.
QString westernDigits(QString text);

} // namespace qb
