#include "history_export.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace qb {

namespace {

using json = nlohmann::ordered_json;

double focusMinutes(const HistoryEntry& day) {
    return std::round(double(day.focusTimeMs) / 600.0) / 100.0;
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
    return out;
}

QByteArray exportHistory(const QList<HistoryEntry>& days, HistoryFormat format) {
    if (format == HistoryFormat::json) {
        json list = json::array();
        for (const HistoryEntry& day : days) {
            json categories = json::array();
            for (const QString& c : day.categories)
                categories.push_back(c.toStdString());
            list.push_back(json{{"date", day.date.toStdString()},
                                {"sessions", day.pomodoros},
                                {"focusMinutes", focusMinutes(day)},
                                {"categories", std::move(categories)}});
        }
        return QByteArray::fromStdString(list.dump(2)) + '\n';
    }
    QByteArray out = "date,sessions,focus_minutes,categories\r\n";
    for (const HistoryEntry& day : days) {
        out += csvField(day.date) + ',' + QByteArray::number(day.pomodoros) + ',' +
               QByteArray::number(focusMinutes(day)) + ',' +
               csvField(day.categories.join(QStringLiteral("; "))) + "\r\n";
    }
    return out;
}

} // namespace qb
