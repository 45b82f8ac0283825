#include "history_export.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace qb {

namespace {

using json = nlohmann::ordered_json;

double minutesOf(qint64 ms) {
    return std::round(double(ms) / 600.0) / 100.0;
}

double focusMinutes(const HistoryEntry& day) {
    return minutesOf(day.focusTimeMs);
}

// A spreadsheet runs a cell that begins with one of these as a formula; a leading quote makes it
// text again (the usual neutralising of exported text cells).
bool looksLikeFormula(const QString& text) {
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

QByteArray csvField(const QString& text) {
    QByteArray utf8 = (looksLikeFormula(text) ? QStringLiteral("'") + text : text).toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r'))
        return utf8;
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
}

} // namespace

std::optional<HistoryFormat> historyFormatFromName(const QString& name) {
    if (name == QLatin1String("csv"))
        return HistoryFormat::csv;
    if (name == QLatin1String("json"))
        return HistoryFormat::json;
    return std::nullopt;
}

StoredHistory readStoredHistory(const QString& preferencesPath) {
    StoredHistory out;
    QFile file(preferencesPath);
    if (!QFileInfo::exists(preferencesPath))
        return out; // nothing recorded yet
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = file.errorString();
        return out;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.error = file.errorString();
        return out;
    }
    const json prefs =
        json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (prefs.is_discarded() || !prefs.is_object()) {
        out.error = QStringLiteral("the preference file is not a JSON object");
        return out;
    }
    const auto stored =
        prefs.find(std::string(DataLocation::kKeyPrefix) + HistoryProvider::kHistoryKey);
    if (stored == prefs.end() || !stored->is_string())
        return out;
    const json days = json::parse(stored->get<std::string>(), nullptr, false);
    if (days.is_discarded() || !days.is_object()) {
        out.error = QStringLiteral("the stored focus history is not a JSON object");
        return out;
    }
    for (const auto& [key, value] : days.items()) {
        if (auto entry = HistoryEntry::fromJson(value))
            out.days.append(std::move(*entry));
        else
            ++out.unreadableDays;
    }
    std::stable_sort(out.days.begin(), out.days.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.date < b.date; });
    // Time per category is an addition: when it cannot be read, the days still export.
    const auto perCategory =
        prefs.find(std::string(DataLocation::kKeyPrefix) + HistoryProvider::kCategoryTimeKey);
    if (perCategory != prefs.end() && perCategory->is_string()) {
        const json byDay = json::parse(perCategory->get<std::string>(), nullptr, false);
        if (byDay.is_object()) {
            for (const auto& [key, value] : byDay.items()) {
                if (!value.is_object())
                    continue;
                CategoryCounts counts;
                for (const auto& [category, ms] : value.items())
                    if (const auto n = jsonInt(ms); n && *n >= 0)
                        counts.append({QString::fromStdString(category), *n});
                out.categoryTime.insert(QString::fromStdString(key), counts);
            }
        }
    }
    return out;
}

QByteArray exportHistory(const QList<HistoryEntry>& days, HistoryFormat format,
                         const QHash<QString, CategoryCounts>& categoryTime) {
    if (format == HistoryFormat::json) {
        json list = json::array();
        for (const HistoryEntry& day : days) {
            json categories = json::array();
            for (const QString& c : day.categories)
                categories.push_back(c.toStdString());
            json item{{"date", day.date.toStdString()},
                      {"sessions", day.pomodoros},
                      {"focusMinutes", focusMinutes(day)},
                      {"categories", std::move(categories)}};
            if (const auto it = categoryTime.constFind(day.date); it != categoryTime.cend()) {
                json minutes = json::object();
                for (const auto& [category, ms] : *it)
                    minutes[category.toStdString()] = minutesOf(ms);
                item["categoryMinutes"] = std::move(minutes);
            }
            list.push_back(std::move(item));
        }
        return QByteArray::fromStdString(list.dump(2)) + '\n';
    }
    // One column per category that has recorded time, in the order of first appearance.
    QStringList columns;
    for (const HistoryEntry& day : days)
        for (const auto& [category, ms] : categoryTime.value(day.date))
            if (!columns.contains(category))
                columns.append(category);
    QByteArray out = "date,sessions,focus_minutes,categories";
    for (const QString& category : columns)
        out += ',' + csvField(QStringLiteral("focus_minutes:") + category);
    out += "\r\n";
    for (const HistoryEntry& day : days) {
        out += csvField(day.date) + ',' + QByteArray::number(day.pomodoros) + ',' +
               QByteArray::number(focusMinutes(day)) + ',' +
               csvField(day.categories.join(QStringLiteral("; ")));
        if (!columns.isEmpty()) {
            const CategoryCounts perCategory = categoryTime.value(day.date);
            for (const QString& category : columns) {
                const auto it = std::find_if(perCategory.begin(), perCategory.end(),
                                             [&](const auto& c) { return c.first == category; });
                out += ',';
                if (it != perCategory.end())
                    out += QByteArray::number(minutesOf(it->second));
            }
        }
        out += "\r\n";
    }
    return out;
}

} // namespace qb
