#pragma once

#include "providers/history_provider.h"

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace qb {

enum class HistoryFormat { csv, json };

// "csv" or "json".
std::optional<HistoryFormat> historyFormatFromName(const QString& name);

// The focus history of a preference file, read and never written: the running program may be
// saving it at the same time, and the file is always a whole old or new state.
struct StoredHistory {
    QList<HistoryEntry> days; // by date, oldest first
    // Focus time per category, by day key, where it was recorded.
    QHash<QString, CategoryCounts> categoryTime;
    int unreadableDays = 0; // days left out because they could not be read
    QString error;          // the file is there but could not be read; empty otherwise
};
StoredHistory readStoredHistory(const QString& preferencesPath);

// CSV by RFC 4180 (a header, CRLF line ends, fields quoted when they hold a comma, a quote or a
// line break; the day's categories joined by "; " in one field), or JSON (a list of day
// objects). Dates are ISO 8601 (YYYY-MM-DD); focus minutes keep up to two decimals. UTF-8.
// Where focus time per category was recorded, CSV gains a column per category
// ("focus_minutes:<category>") and each JSON day a "categoryMinutes" object; without it the
// output is as before.
QByteArray exportHistory(const QList<HistoryEntry>& days, HistoryFormat format,
                         const QHash<QString, CategoryCounts>& categoryTime = {});

} // namespace qb
