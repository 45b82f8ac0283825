#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace qb {

// Font families that draw a language's script properly, best first; empty when the application
// font serves. Without them Arabic falls back to a generic face and Chinese borrows Japanese
// glyph shapes. Families missing on a machine are skipped by Qt.
QStringList preferredFontFamilies(const QString& languageCode);

// The base font with the language's preferred families in front of its own.
QFont fontForLanguage(const QFont& base, const QString& languageCode);

// The base font with the colour emoji face in front, for flags: otherwise the white flag of an
// unknown language is drawn from a monochrome symbol face.
QFont emojiFont(const QFont& base);

} // namespace qb
