#include "history_text.h"

#include "providers/preference_store.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <set>

namespace qb {

using json = nlohmann::ordered_json;

namespace {

// ---- The general reader

// A stored object of days, parsed with the members' order kept. The library's order-keeping
// object looks up every key it adds among those before it (and so does its parse with a
// callback), which makes ten years of days tens of milliseconds; a plain object, with the order
// read in a second, light pass, is linear.
struct OrderedDays {
    nlohmann::json doc;
    // The days in stored order, each with its members' names in stored order.
    std::vector<std::pair<std::string, std::vector<std::string>>> order;
};

// Notes the names of the first two levels of objects, in order; keeps nothing else.
struct KeyOrder {
    std::vector<std::pair<std::string, std::vector<std::string>>>& order;
    int depth = 0;

    bool key(std::string& name) {
        if (depth == 1)
            order.push_back({name, {}});
        else if (depth == 2 && !order.empty())
            order.back().second.push_back(name);
        return true;
    }
    bool start_object(std::size_t) { return ++depth, true; }
    bool end_object() { return --depth, true; }
    bool start_array(std::size_t) { return ++depth, true; }
    bool end_array() { return --depth, true; }
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(std::int64_t) { return true; }
    bool number_unsigned(std::uint64_t) { return true; }
    bool number_float(double, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(std::vector<std::uint8_t>&) { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }
};

OrderedDays parseDays(const std::string& text) {
    OrderedDays out;
    out.doc = nlohmann::json::parse(text, nullptr, false);
    if (out.doc.is_object()) {
        KeyOrder reader{out.order};
        nlohmann::json::sax_parse(text, &reader);
    }
    return out;
}

// One day of a plain object as the order-keeping kind, its members in their stored order.
json dayObject(const nlohmann::json& value, const std::vector<std::string>& memberOrder) {
    if (!value.is_object())
        return json(value);
    json out = json::object();
    for (const std::string& name : memberOrder) {
        const auto it = value.find(name);
        if (it != value.end() && !out.contains(name))
            out[name] = json(*it);
    }
    return out;
}

// ---- The quick reader

// The length of the well-formed UTF-8 sequence at `p` (a byte of 0x80 or more), or 0: the
// sequences the JSON library takes, no more (no overlong forms, no surrogates, nothing above
// U+10FFFF).
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = *p;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - p < static_cast<std::ptrdiff_t>(length) || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

// A cursor over the text that reads only the plain form; every step answers false on anything
// else, and the caller then gives up.
class QuickReader {
public:
    explicit QuickReader(std::string_view text)
        : _p(reinterpret_cast<const unsigned char*>(text.data())), _end(_p + text.size()) {}

    bool consume(char c) {
        skipSpace();
        if (_p == _end || *_p != static_cast<unsigned char>(c))
            return false;
        ++_p;
        return true;
    }

    bool atEnd() {
        skipSpace();
        return _p == _end;
    }

    // A string without escapes: they are left to the general reader.
    bool string(std::string_view& out) {
        if (!consume('"'))
            return false;
        const unsigned char* start = _p;
        while (_p != _end) {
            const unsigned char c = *_p;
            if (c == '"') {
                out = {reinterpret_cast<const char*>(start), static_cast<std::size_t>(_p - start)};
                ++_p;
                return true;
            }
            if (c == '\\' || c < 0x20)
                return false;
            if (c < 0x80) {
                ++_p;
            } else {
                const std::size_t length = sequenceLength(_p, _end);
                if (length == 0)
                    return false;
                _p += length;
            }
        }
        return false;
    }

    // A whole number of at most 18 digits, which no 64-bit integer overflows; a fraction or an
    // exponent makes it a number of another kind.
    bool integer(qint64& out) {
        skipSpace();
        const bool negative = _p != _end && *_p == '-';
        if (negative)
            ++_p;
        const unsigned char* digits = _p;
        qint64 value = 0;
        while (_p != _end && *_p >= '0' && *_p <= '9') {
            if (_p - digits == 18)
                return false;
            value = value * 10 + (*_p - '0');
            ++_p;
        }
        if (_p == digits || (*digits == '0' && _p - digits > 1))
            return false;
        if (_p != _end && (*_p == '.' || *_p == 'e' || *_p == 'E'))
            return false;
        out = negative ? -value : value;
        return true;
    }

private:
    void skipSpace() {
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t'))
            ++_p;
    }

    const unsigned char* _p;
    const unsigned char* _end;
};

QString textOf(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The few category names of a history, made once each: ten years name the same handful.
class Names {
public:
    QString operator()(std::string_view utf8) {
        for (const auto& [bytes, text] : _known)
            if (bytes == utf8)
                return text;
        QString text = textOf(utf8);
        if (_known.size() < 32)
            _known.emplace_back(utf8, text);
        return text;
    }

private:
    std::vector<std::pair<std::string_view, QString>> _known;
};

// One day's record: "date", "focusTimeMs" and "pomodoros", then "categories" if it is there,
// in any order, none twice.
bool readDay(QuickReader& in, Names& names, std::string_view& date, qint64& focusMs,
             qint64& sessions, QStringList& categories) {
    enum : unsigned { kDate = 1, kFocus = 2, kSessions = 4, kCategories = 8 };
    if (!in.consume('{'))
        return false;
    unsigned seen = 0;
    do {
        std::string_view name;
        if (!in.string(name) || !in.consume(':'))
            return false;
        unsigned member = 0;
        bool ok = false;
        if (name == "date") {
            member = kDate;
            ok = in.string(date);
        } else if (name == "focusTimeMs") {
            member = kFocus;
            ok = in.integer(focusMs);
        } else if (name == "pomodoros") {
            member = kSessions;
            ok = in.integer(sessions);
        } else if (name == "categories") {
            member = kCategories;
            ok = in.consume('[');
            if (ok && !in.consume(']')) {
                do {
                    std::string_view category;
                    if (!in.string(category))
                        return false;
                    categories.append(names(category));
                } while (in.consume(','));
                ok = in.consume(']');
            }
        }
        if (!ok || (seen & member) != 0)
            return false;
        seen |= member;
    } while (in.consume(','));
    constexpr unsigned kNeeded = kDate | kFocus | kSessions;
    return in.consume('}') && (seen & kNeeded) == kNeeded;
}

// The day keys met so far, to find one given twice. Days are mostly recorded in date order, so
// keys that only ever grow need no further look; others are sorted once at the end.
class DayKeys {
public:
    void add(std::string_view key) {
        if (!_keys.empty() && !(_keys.back() < key))
            _growing = false;
        _keys.push_back(key);
    }
    bool anyTwice() {
        if (_growing)
            return false;
        std::sort(_keys.begin(), _keys.end());
        return std::adjacent_find(_keys.begin(), _keys.end()) != _keys.end();
    }

private:
    std::vector<std::string_view> _keys;
    bool _growing = true;
};

// ---- The writers

// True when the bytes are written as they are: no escape needed and well-formed UTF-8.
bool plainUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p != end) {
        if (*p < 0x20 || *p == '"' || *p == '\\')
            return false;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = sequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::string dumped(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Appends a text as the library writes it. Plain ASCII, the common case, goes straight across;
// anything else through its UTF-8, and through the library where escapes or repairs are due.
void appendText(std::string& out, const QString& text) {
    const std::size_t start = out.size();
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x80 || u == '"' || u == '\\') {
            out.resize(start);
            const std::string utf8 = text.toStdString();
            if (plainUtf8(utf8)) {
                out += '"';
                out += utf8;
                out += '"';
            } else {
                out += dumped(json(utf8));
            }
            return;
        }
        out += static_cast<char>(u);
    }
    out += '"';
}

void appendInteger(std::string& out, qint64 value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Object keys that are not valid UTF-16 may come out as the same UTF-8, which the library's
// object then keeps once: such a history is left to the library.
template <typename Pairs> bool keysConvertExactly(const Pairs& pairs) {
    return std::all_of(pairs.begin(), pairs.end(),
                       [](const auto& pair) { return pair.first.isValidUtf16(); });
}

} // namespace

// ---- The day records

std::optional<DaysRead> readStoredDaysQuickly(std::string_view text) {
    QuickReader in(text);
    DaysRead out;
    Names names;
    DayKeys keys;
    if (!in.consume('{'))
        return std::nullopt;
    if (!in.consume('}')) {
        do {
            std::string_view key;
            if (!in.string(key) || !in.consume(':'))
                return std::nullopt;
            keys.add(key);
            std::string_view date;
            qint64 focusMs = 0;
            qint64 sessions = 0;
            HistoryEntry entry;
            if (!readDay(in, names, date, focusMs, sessions, entry.categories))
                return std::nullopt;
            QString keyText = textOf(key);
            entry.date = date == key ? keyText : textOf(date);
            // As HistoryEntry::fromJson brings them into range.
            entry.focusTimeMs = std::clamp<qint64>(focusMs, 0, HistoryProvider::kMaxDayFocusMs);
            entry.pomodoros = std::clamp<qint64>(sessions, 0, kMaxStoredCount);
            if (entry.focusTimeMs != focusMs || entry.pomodoros != sessions)
                out.fixed.append(keyText);
            out.days.emplace_back(std::move(keyText), std::move(entry));
        } while (in.consume(','));
        if (!in.consume('}'))
            return std::nullopt;
    }
    if (!in.atEnd() || keys.anyTwice())
        return std::nullopt;
    return out;
}

DaysRead readStoredDaysGenerally(const std::string& text) {
    DaysRead out;
    const OrderedDays parsed = parseDays(text);
    const nlohmann::json& doc = parsed.doc;
    if (doc.is_discarded()) {
        out.outcome = DaysRead::Outcome::notJson;
        return out;
    }
    if (!doc.is_object()) {
        out.outcome = DaysRead::Outcome::notObject;
        return out;
    }
    std::set<std::string> seen; // a day given twice counts once, with its last value
    for (const auto& [dayName, members] : parsed.order) {
        if (!seen.insert(dayName).second)
            continue;
        const json value = dayObject(doc[dayName], members);
        auto entry = HistoryEntry::fromJson(value);
        if (!entry) {
            out.unreadable[dayName] = value;
            continue;
        }
        if (jsonInt(value["focusTimeMs"]) != entry->focusTimeMs ||
            jsonInt(value["pomodoros"]) != entry->pomodoros)
            out.fixed.append(QString::fromStdString(dayName));
        out.days.emplace_back(QString::fromStdString(dayName), std::move(*entry));
    }
    return out;
}

DaysRead readStoredDays(const std::string& text) {
    if (auto quick = readStoredDaysQuickly(text))
        return std::move(*quick);
    return readStoredDaysGenerally(text);
}

std::string writeStoredDays(const StoredDays& days) {
    if (!keysConvertExactly(days))
        return writeStoredDaysGenerally(days);
    std::string out;
    out.reserve(days.size() * 112 + 2);
    out += '{';
    for (const auto& [key, e] : days) {
        if (out.size() > 1)
            out += ',';
        appendText(out, key);
        out += ":{\"date\":";
        appendText(out, e.date);
        out += ",\"focusTimeMs\":";
        appendInteger(out, e.focusTimeMs);
        out += ",\"pomodoros\":";
        appendInteger(out, e.pomodoros);
        out += ",\"categories\":[";
        for (qsizetype i = 0; i < e.categories.size(); ++i) {
            if (i > 0)
                out += ',';
            appendText(out, e.categories[i]);
        }
        out += "]}";
    }
    out += '}';
    return out;
}

std::string writeStoredDaysGenerally(const StoredDays& days) {
    json doc = json::object();
    for (const auto& [key, e] : days)
        doc[key.toStdString()] = e.toJson();
    return dumped(doc);
}

// ---- The focus time per category

std::optional<CategoryTimeRead> readStoredCategoryTimeQuickly(std::string_view text) {
    QuickReader in(text);
    CategoryTimeRead out;
    Names names;
    DayKeys keys;
    std::vector<std::string_view> dayNames;
    if (!in.consume('{'))
        return std::nullopt;
    if (!in.consume('}')) {
        do {
            std::string_view key;
            if (!in.string(key) || !in.consume(':') || !in.consume('{'))
                return std::nullopt;
            keys.add(key);
            CategoryCounts perCategory;
            dayNames.clear();
            if (!in.consume('}')) {
                do {
                    std::string_view name;
                    qint64 ms = 0;
                    if (!in.string(name) || !in.consume(':') || !in.integer(ms) ||
                        std::find(dayNames.begin(), dayNames.end(), name) != dayNames.end())
                        return std::nullopt;
                    dayNames.push_back(name);
                    perCategory.append(
                        {names(name), std::clamp<qint64>(ms, 0, HistoryProvider::kMaxDayFocusMs)});
                } while (in.consume(','));
                if (!in.consume('}'))
                    return std::nullopt;
            }
            out.days.emplace_back(textOf(key), std::move(perCategory));
        } while (in.consume(','));
        if (!in.consume('}'))
            return std::nullopt;
    }
    if (!in.atEnd() || keys.anyTwice())
        return std::nullopt;
    return out;
}

CategoryTimeRead readStoredCategoryTimeGenerally(const std::string& text) {
    CategoryTimeRead out;
    const OrderedDays parsed = parseDays(text);
    const nlohmann::json& doc = parsed.doc;
    if (doc.is_discarded() || !doc.is_object()) {
        out.isObject = false;
        return out;
    }
    QSet<QString> taken; // a day given twice keeps its first place
    for (const auto& [dayName, members] : parsed.order) {
        const json day = dayObject(doc[dayName], members);
        if (!day.is_object())
            continue;
        CategoryCounts perCategory;
        for (auto c = day.begin(); c != day.end(); ++c) {
            if (const auto ms = jsonInt(c.value()))
                perCategory.append({QString::fromStdString(c.key()),
                                    std::clamp<qint64>(*ms, 0, HistoryProvider::kMaxDayFocusMs)});
        }
        QString dayKeyText = QString::fromStdString(dayName);
        if (!taken.contains(dayKeyText)) {
            taken.insert(dayKeyText);
            out.days.emplace_back(std::move(dayKeyText), std::move(perCategory));
        }
    }
    return out;
}

CategoryTimeRead readStoredCategoryTime(const std::string& text) {
    if (auto quick = readStoredCategoryTimeQuickly(text))
        return std::move(*quick);
    return readStoredCategoryTimeGenerally(text);
}

std::string writeStoredCategoryTime(const StoredCategoryTime& days) {
    const bool exact = keysConvertExactly(days) &&
                       std::all_of(days.begin(), days.end(),
                                   [](const auto& day) { return keysConvertExactly(day.second); });
    if (!exact)
        return writeStoredCategoryTimeGenerally(days);
    std::string out;
    out.reserve(days.size() * 64 + 2);
    out += '{';
    for (const auto& [key, day] : days) {
        if (out.size() > 1)
            out += ',';
        appendText(out, key);
        out += ":{";
        for (qsizetype i = 0; i < day.size(); ++i) {
            if (i > 0)
                out += ',';
            appendText(out, day[i].first);
            out += ':';
            appendInteger(out, day[i].second);
        }
        out += '}';
    }
    out += '}';
    return out;
}

std::string writeStoredCategoryTimeGenerally(const StoredCategoryTime& days) {
    json perDay = json::object();
    for (const auto& [key, day] : days) {
        json perCategory = json::object();
        for (const auto& [category, ms] : day)
            perCategory[category.toStdString()] = ms;
        perDay[key.toStdString()] = std::move(perCategory);
    }
    return dumped(perDay);
}

} // namespace qb
