#include "history_provider.h"

#include "providers/history_text.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>

namespace qb {

using json = nlohmann::ordered_json;

namespace {

QString textOf(const json& value) {
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::string utf8(const QString& text) {
    return text.toStdString();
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

void HistoryProvider::removeFocusTime(qint64 ms, const QString& category, const QDate& day) {
    loaded();
    if (ms <= 0)
        return;
    const QString key = dayKey(day);
    const HistoryEntry* old = find(key);
    if (!old)
        return;
    HistoryEntry next = *old;
    next.focusTimeMs = std::max<qint64>(0, next.focusTimeMs - ms);
    put(key, next);
    CategoryCounts& counts = categoryDay(key);
    const auto it = std::find_if(counts.begin(), counts.end(),
                                 [&](const auto& c) { return c.first == category; });
    if (it != counts.end()) {
        it->second = std::max<qint64>(0, it->second - ms);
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
    _prefs.setString(QString::fromLatin1(kHistoryKey),
                     QString::fromStdString(writeStoredDays(_history)));
    _prefs.setInt(QString::fromLatin1(kStreakKey), _currentStreak);
}

void HistoryProvider::saveCategoryTime() {
    _prefs.setString(QString::fromLatin1(kCategoryTimeKey),
                     QString::fromStdString(writeStoredCategoryTime(_categoryTime)));
}

void HistoryProvider::loadCategoryTime() {
    const QString key = QString::fromLatin1(kCategoryTimeKey);
    const auto text = _prefs.getString(key);
    if (!text)
        return;
    CategoryTimeRead read = readStoredCategoryTime(text->toStdString());
    if (!read.isObject) {
        const QString aside = _prefs.keepTextAside(key, *text, _clock.nowLocal());
        _log.line(QStringLiteral("Could not read focus time per category: not a JSON object; "
                                 "kept as \"") +
                  aside + QLatin1Char('"'));
        return;
    }
    // What cannot be read was left out quietly: the day's record itself stays whole.
    _categoryTime.reserve(read.days.size());
    _categoryTimeIndex.reserve(static_cast<qsizetype>(read.days.size()));
    for (auto& [dayKeyText, perCategory] : read.days) {
        if (!_categoryTimeIndex.contains(dayKeyText))
            categoryDay(dayKeyText) = std::move(perCategory);
    }
}

bool HistoryProvider::loadHistory() {
    _isLoaded = true;
    loadCategoryTime();
    const QString historyKey = QString::fromLatin1(kHistoryKey);
    if (const auto text = _prefs.getString(historyKey)) {
        const DaysRead read = readStoredDays(text->toStdString());
        if (read.outcome != DaysRead::Outcome::read) {
            const QString aside = _prefs.keepTextAside(historyKey, *text, _clock.nowLocal());
            _log.line(QStringLiteral("Could not read focus history: ") +
                      (read.outcome == DaysRead::Outcome::notJson
                           ? QStringLiteral("not JSON")
                           : QStringLiteral("not a JSON object")) +
                      QStringLiteral("; kept as \"") + aside + QLatin1Char('"'));
            calculateStreak();
            return false;
        }
        // Day by day: one day that cannot be read is set aside alone, the others stay.
        if (!read.unreadable.empty()) {
            QStringList days;
            for (auto it = read.unreadable.begin(); it != read.unreadable.end(); ++it)
                days.append(QString::fromStdString(it.key()));
            const QString aside =
                _prefs.keepTextAside(historyKey,
                                     QString::fromStdString(read.unreadable.dump(
                                         -1, ' ', false, json::error_handler_t::replace)),
                                     _clock.nowLocal());
            _log.line(QStringLiteral("Could not read focus history: ") +
                      days.join(QStringLiteral(", ")) +
                      QStringLiteral(" lack \"date\", \"focusTimeMs\" or \"pomodoros\", or "
                                     "hold a value of the wrong kind; kept as \"") +
                      aside + QLatin1Char('"'));
        }
        if (!read.fixed.isEmpty())
            _log.line(QStringLiteral("Stored values out of range, using defaults or limits: "
                                     "focusHistory days ") +
                      read.fixed.join(QStringLiteral(", ")));
        _history.clear();
        _index.clear();
        _history.reserve(read.days.size());
        _index.reserve(static_cast<qsizetype>(read.days.size()));
        for (const auto& [key, entry] : read.days)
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
