#include "history_provider.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <set>

namespace qb {

using json = nlohmann::ordered_json;

namespace {

QString textOf(const json& value) {
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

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

} // namespace

std::optional<HistoryEntry> HistoryEntry::fromJson(const json& value) {
    if (!value.is_object())
        return std::nullopt;
    const auto date = value.find("date");
    const auto focus = value.find("focusTimeMs");
    const auto sessions = value.find("pomodoros");
    if (date == value.end() || !date->is_string() || focus == value.end() ||
        sessions == value.end())
        return std::nullopt;
    const auto focusMs = jsonInt(*focus);
    const auto count = jsonInt(*sessions);
    if (!focusMs || !count)
        return std::nullopt;
    HistoryEntry entry;
    entry.date = textOf(*date);
    // A hand-edited day cannot take away from the totals, nor make them overflow.
    entry.focusTimeMs = std::clamp<qint64>(*focusMs, 0, HistoryProvider::kMaxDayFocusMs);
    entry.pomodoros = std::clamp<qint64>(*count, 0, kMaxStoredCount);
    const auto categories = value.find("categories");
    if (categories != value.end()) {
        if (!categories->is_array())
            return std::nullopt;
        for (const auto& c : *categories) {
            if (!c.is_string())
                return std::nullopt;
            entry.categories.append(textOf(c));
        }
    }
    return entry;
}

json HistoryEntry::toJson() const {
    json categoryList = json::array();
    for (const auto& c : categories)
        categoryList.push_back(utf8(c));
    json out = json::object();
    out["date"] = utf8(date);
    out["focusTimeMs"] = focusTimeMs;
    out["pomodoros"] = pomodoros;
    out["categories"] = std::move(categoryList);
    return out;
}

HistoryProvider::HistoryProvider(PreferenceStore& prefs, Clock& clock, Logger& log,
                                 TimeService* timeService, QObject* parent)
    : QObject(parent), _prefs(prefs), _clock(clock), _log(log), _timeService(timeService),
      _dayWatcher([this] { return correctedNowMs(); }) {
    connect(&_dayWatcher, &DayWatcher::wake, this, &HistoryProvider::checkDate);
    QMetaObject::invokeMethod(
        this, [this] { finishLoad(); }, Qt::QueuedConnection);
    syncTimeFromInternet();
}

const HistoryProvider& HistoryProvider::loaded() const {
    if (!_isLoaded) {
        auto* self = const_cast<HistoryProvider*>(this);
        self->_loadFailed = !self->loadHistory();
    }
    return *this;
}

void HistoryProvider::finishLoad() {
    loaded();
    // A history that could not be read leaves the start state, which listeners already show.
    if (!_loadFailed)
        emit changed();
}

void HistoryProvider::checkDate() {
    if (!_isLoaded || todayKey() == _streakDay)
        return;
    const qint64 before = _currentStreak;
    calculateStreak();
    if (_currentStreak != before)
        _prefs.setInt(QString::fromLatin1(kStreakKey), _currentStreak);
    emit changed();
}

qint64 HistoryProvider::correctedNowMs() const {
    return _clock.nowMs() + _timeOffsetMs;
}

QString HistoryProvider::todayKey() const {
    return dayKeyOfMs(correctedNowMs());
}

const HistoryEntry* HistoryProvider::find(const QString& key) const {
    const auto it = _index.constFind(key);
    return it == _index.cend() ? nullptr : &_history[static_cast<size_t>(*it)].second;
}

void HistoryProvider::put(const QString& key, const HistoryEntry& entry) {
    const auto it = _index.constFind(key);
    if (it != _index.cend()) {
        _history[static_cast<size_t>(*it)].second = entry;
        return;
    }
    _index.insert(key, static_cast<qsizetype>(_history.size()));
    _history.emplace_back(key, entry);
}

void HistoryProvider::addToToday(int pomodoros, qint64 ms, const QString& category) {
    const QString key = todayKey();
    HistoryEntry next;
    if (const HistoryEntry* old = find(key))
        next = *old;
    else
        next.date = key;
    next.pomodoros += pomodoros;
    next.focusTimeMs += ms;
    if (!next.categories.contains(category))
        next.categories.append(category);
    put(key, next);
}

void HistoryProvider::addPomodoro(const QString& category) {
    loaded();
    addToToday(1, 0, category);
    calculateStreak();
    saveHistory();
    emit changed();
}

void HistoryProvider::addFocusTime(qint64 ms, const QString& category) {
    loaded();
    addToToday(0, ms, category);
    if (ms > 0) {
        CategoryCounts& day = categoryDay(todayKey());
        const auto it = std::find_if(day.begin(), day.end(),
                                     [&](const auto& c) { return c.first == category; });
        if (it == day.end())
            day.append({category, std::min(ms, kMaxDayFocusMs)});
        else
            it->second = std::min(it->second + ms, kMaxDayFocusMs);
        saveCategoryTime();
    }
    saveHistory();
    emit changed();
}

std::optional<HistoryEntry> HistoryProvider::todayEntry() const {
    loaded();
    if (const HistoryEntry* e = find(todayKey()))
        return *e;
    return std::nullopt;
}

qint64 HistoryProvider::todayPomodoros() const {
    loaded();
    const HistoryEntry* e = find(todayKey());
    return e ? e->pomodoros : 0;
}

qint64 HistoryProvider::todayFocusTime() const {
    loaded();
    const HistoryEntry* e = find(todayKey());
    return e ? e->focusTimeMs : 0;
}

qint64 HistoryProvider::totalPomodoros() const {
    loaded();
    qint64 sum = 0;
    for (const auto& [key, e] : _history)
        sum += e.pomodoros;
    return sum;
}

qint64 HistoryProvider::totalFocusTime() const {
    loaded();
    qint64 sum = 0;
    for (const auto& [key, e] : _history)
        sum += e.focusTimeMs;
    return sum;
}

QList<HistoryEntry> HistoryProvider::getWeekHistory() const {
    loaded();
    // Calendar days: a day of 23 or 25 hours is still one day.
    const QDate today = this->today();
    QList<HistoryEntry> week;
    for (int n = 6; n >= 0; --n) {
        const QString key = dayKey(today.addDays(-n));
        if (const HistoryEntry* e = find(key)) {
            week.append(*e);
        } else {
            HistoryEntry empty;
            empty.date = key;
            week.append(empty);
        }
    }
    return week;
}

CategoryCounts HistoryProvider::getCategoryStats() const {
    loaded();
    CategoryCounts counts;
    QHash<QString, qsizetype> position;
    for (const auto& [key, e] : _history) {
        if (e.categories.isEmpty())
            continue;
        // A day's sessions are shared out among its categories; each used category counts at
        // least once.
        const qint64 share = e.pomodoros / e.categories.size();
        const qint64 add = share != 0 ? share : 1;
        for (const auto& c : e.categories) {
            const auto it = position.constFind(c);
            if (it == position.cend()) {
                position.insert(c, counts.size());
                counts.append({c, add});
            } else {
                counts[*it].second += add;
            }
        }
    }
    return counts;
}

QList<HistoryEntry> HistoryProvider::entries() const {
    loaded();
    QList<HistoryEntry> out;
    out.reserve(static_cast<qsizetype>(_history.size()));
    for (const auto& [key, e] : _history)
        out.append(e);
    return out;
}

QDate HistoryProvider::today() const {
    return QDateTime::fromMSecsSinceEpoch(correctedNowMs()).date();
}

HistoryEntry HistoryProvider::entryOn(const QDate& date) const {
    loaded();
    const QString key = dayKey(date);
    if (const HistoryEntry* e = find(key))
        return *e;
    HistoryEntry empty;
    empty.date = key;
    return empty;
}

CategoryCounts& HistoryProvider::categoryDay(const QString& key) {
    auto at = _categoryTimeIndex.constFind(key);
    if (at == _categoryTimeIndex.cend()) {
        at = _categoryTimeIndex.insert(key, static_cast<qsizetype>(_categoryTime.size()));
        _categoryTime.emplace_back(key, CategoryCounts{});
    }
    return _categoryTime[static_cast<size_t>(*at)].second;
}

CategoryCounts HistoryProvider::categoryTimeOn(const QString& key) const {
    loaded();
    const auto at = _categoryTimeIndex.constFind(key);
    return at == _categoryTimeIndex.cend() ? CategoryCounts{}
                                           : _categoryTime[static_cast<size_t>(*at)].second;
}

CategoryCounts HistoryProvider::categoryTime(const QDate& first, const QDate& last) const {
    loaded();
    CategoryCounts totals;
    QHash<QString, qsizetype> position;
    // Day by day through the range, so the order follows the calendar, not the recording.
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        const auto at = _categoryTimeIndex.constFind(dayKey(d));
        if (at == _categoryTimeIndex.cend())
            continue;
        for (const auto& [category, ms] : _categoryTime[static_cast<size_t>(*at)].second) {
            const auto it = position.constFind(category);
            if (it == position.cend()) {
                position.insert(category, totals.size());
                totals.append({category, ms});
            } else {
                totals[*it].second += ms;
            }
        }
    }
    return totals;
}

qint64 HistoryProvider::longestStreak(const QDate& first, const QDate& last) const {
    loaded();
    qint64 longest = 0;
    qint64 run = 0;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        const HistoryEntry* e = find(dayKey(d));
        run = (e && e->pomodoros >= 1) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

void HistoryProvider::calculateStreak() {
    // Back by calendar date from the corrected today, never by 24-hour steps, which count a
    // day twice or skip one where the clocks change. Today without a session neither counts
    // nor breaks the streak.
    const QDate today = this->today();
    qint64 count = 0;
    const HistoryEntry* todays = find(dayKey(today));
    if (todays && todays->pomodoros >= 1)
        count = 1;
    for (int step = 1; step <= kMaxStreakSteps; ++step) {
        const HistoryEntry* e = find(dayKey(today.addDays(-step)));
        if (!e || e->pomodoros < 1)
            break;
        ++count;
    }
    _currentStreak = count;
    _streakDay = dayKey(today);
}

void HistoryProvider::saveHistory() {
    json doc = json::object();
    for (const auto& [key, e] : _history)
        doc[utf8(key)] = e.toJson();
    const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    _prefs.setString(QString::fromLatin1(kHistoryKey), QString::fromStdString(text));
    _prefs.setInt(QString::fromLatin1(kStreakKey), _currentStreak);
}

void HistoryProvider::saveCategoryTime() {
    json perDay = json::object();
    for (const auto& [key, day] : _categoryTime) {
        json perCategory = json::object();
        for (const auto& [category, ms] : day)
            perCategory[utf8(category)] = ms;
        perDay[utf8(key)] = std::move(perCategory);
    }
    _prefs.setString(
        QString::fromLatin1(kCategoryTimeKey),
        QString::fromStdString(perDay.dump(-1, ' ', false, json::error_handler_t::replace)));
}

void HistoryProvider::loadCategoryTime() {
    const QString key = QString::fromLatin1(kCategoryTimeKey);
    const auto text = _prefs.getString(key);
    if (!text)
        return;
    const OrderedDays parsed = parseDays(text->toStdString());
    const nlohmann::json& doc = parsed.doc;
    if (doc.is_discarded() || !doc.is_object()) {
        const QString aside = _prefs.keepTextAside(key, *text, _clock.nowLocal());
        _log.line(QStringLiteral("Could not read focus time per category: not a JSON object; "
                                 "kept as \"") +
                  aside + QLatin1Char('"'));
        return;
    }
    // What cannot be read is left out quietly: the day's record itself stays whole.
    for (const auto& [dayName, members] : parsed.order) {
        const json day = dayObject(doc[dayName], members);
        if (!day.is_object())
            continue;
        CategoryCounts perCategory;
        for (auto c = day.begin(); c != day.end(); ++c) {
            if (const auto ms = jsonInt(c.value()))
                perCategory.append(
                    {QString::fromStdString(c.key()), std::clamp<qint64>(*ms, 0, kMaxDayFocusMs)});
        }
        const QString dayKeyText = QString::fromStdString(dayName);
        if (!_categoryTimeIndex.contains(dayKeyText))
            categoryDay(dayKeyText) = std::move(perCategory);
    }
}

bool HistoryProvider::loadHistory() {
    _isLoaded = true;
    loadCategoryTime();
    const QString historyKey = QString::fromLatin1(kHistoryKey);
    if (const auto text = _prefs.getString(historyKey)) {
        const OrderedDays parsed = parseDays(text->toStdString());
        const nlohmann::json& doc = parsed.doc;
        if (doc.is_discarded() || !doc.is_object()) {
            const QString aside = _prefs.keepTextAside(historyKey, *text, _clock.nowLocal());
            _log.line(QStringLiteral("Could not read focus history: ") +
                      (doc.is_discarded() ? QStringLiteral("not JSON")
                                          : QStringLiteral("not a JSON object")) +
                      QStringLiteral("; kept as \"") + aside + QLatin1Char('"'));
            calculateStreak();
            return false;
        }
        // Day by day: one day that cannot be read is set aside alone, the others stay.
        std::vector<std::pair<QString, HistoryEntry>> loaded;
        json unreadable = json::object();
        QStringList fixed;          // days whose counts were out of range
        std::set<std::string> seen; // a day given twice counts once, with its last value
        for (const auto& [dayName, members] : parsed.order) {
            if (!seen.insert(dayName).second)
                continue;
            const json value = dayObject(doc[dayName], members);
            auto entry = HistoryEntry::fromJson(value);
            if (!entry) {
                unreadable[dayName] = value;
                continue;
            }
            if (jsonInt(value["focusTimeMs"]) != entry->focusTimeMs ||
                jsonInt(value["pomodoros"]) != entry->pomodoros)
                fixed.append(QString::fromStdString(dayName));
            loaded.emplace_back(QString::fromStdString(dayName), std::move(*entry));
        }
        if (!unreadable.empty()) {
            QStringList days;
            for (auto it = unreadable.begin(); it != unreadable.end(); ++it)
                days.append(QString::fromStdString(it.key()));
            const QString aside =
                _prefs.keepTextAside(historyKey,
                                     QString::fromStdString(unreadable.dump(
                                         -1, ' ', false, json::error_handler_t::replace)),
                                     _clock.nowLocal());
            _log.line(QStringLiteral("Could not read focus history: ") +
                      days.join(QStringLiteral(", ")) +
                      QStringLiteral(" lack \"date\", \"focusTimeMs\" or \"pomodoros\", or "
                                     "hold a value of the wrong kind; kept as \"") +
                      aside + QLatin1Char('"'));
        }
        if (!fixed.isEmpty())
            _log.line(QStringLiteral("Stored values out of range, using defaults or limits: "
                                     "focusHistory days ") +
                      fixed.join(QStringLiteral(", ")));
        _history.clear();
        _index.clear();
        for (auto& [key, entry] : loaded)
            put(key, entry);
    }
    calculateStreak();
    return true;
}

void HistoryProvider::syncTimeFromInternet() {
    if (!_timeService)
        return;
    const QString host = _prefs.getString(QString::fromLatin1(TimeService::kHostKey))
                             .value_or(QString::fromLatin1(TimeService::kDefaultHost));
    QPointer<HistoryProvider> self(this);
    _timeService->fetchUtcTime(host, [self](const TimeFetchResult& result) {
        if (self)
            self->onTimeFetched(result);
    });
}

void HistoryProvider::onTimeFetched(const TimeFetchResult& result) {
    switch (result.kind) {
    case TimeFetchResult::Kind::Time:
        _timeOffsetMs = result.serverMs - _clock.nowMs();
        _log.line(QStringLiteral("Time synced, offset: ") + QString::number(_timeOffsetMs) +
                  QStringLiteral(" ms"));
        break;
    case TimeFetchResult::Kind::OtherStatus:
        break;
    case TimeFetchResult::Kind::Failed:
        _timeOffsetMs = 0;
        _log.line(QStringLiteral("Could not sync time: ") + result.error);
        break;
    }
    emit timeSyncFinished();
}

} // namespace qb
