#pragma once

#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/day_watcher.h"
#include "providers/preference_store.h"
#include "providers/time_service.h"

#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace qb {

// One day of focus history. A value: a change makes a new entry.
struct HistoryEntry {
    QString date; // day key
    qint64 focusTimeMs = 0;
    qint64 pomodoros = 0;
    QStringList categories; // each at most once, in the order of first use

    // Nothing when "date", "focusTimeMs" or "pomodoros" is missing or of the wrong kind, or when
    // "categories" is there but is not a list of texts. A missing "categories" is an empty list.
    // Counts beyond what a day can hold are brought into range (see kMaxDayFocusMs).
    static std::optional<HistoryEntry> fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const HistoryEntry&) const = default;
};

// Sessions (or milliseconds) per category, in the order in which the categories were first
// counted.
using CategoryCounts = QList<std::pair<QString, qint64>>;

// The per-day record of finished focus sessions, focus time and categories, with the streak of
// working days derived from it. "Today" follows the local clock corrected by the time service.
class HistoryProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHistoryKey = "focusHistory";
    static constexpr const char* kStreakKey = "currentStreak";
    // Focus time per category and day, beside the day records (whose keys are fixed): a JSON
    // object of day keys, each an object of category ids and milliseconds in the order of first
    // use. Versions before it ignore the key; days recorded before it have none.
    static constexpr const char* kCategoryTimeKey = "focusCategoryTime";
    static constexpr int kMaxStreakSteps = 365;
    // The most focus time one day can hold (a day of 25 hours, as when the clocks go back).
    static constexpr qint64 kMaxDayFocusMs = 25LL * 3'600'000;

    // `timeService` may be null: the local clock is then used as it is.
    HistoryProvider(PreferenceStore& prefs, Clock& clock, Logger& log, TimeService* timeService,
                    QObject* parent = nullptr);

    void addPomodoro(const QString& category);
    void addFocusTime(qint64 ms, const QString& category);
    // Takes recorded focus time back from a day (time away the user discarded after it was
    // recorded): from the day's total and the category's share, never below nothing.
    void removeFocusTime(qint64 ms, const QString& category, const QDate& day);

    std::optional<HistoryEntry> todayEntry() const;
    qint64 todayPomodoros() const;
    qint64 todayFocusTime() const;
    qint64 totalPomodoros() const;
    qint64 totalFocusTime() const;
    qint64 currentStreak() const { return loaded()._currentStreak; }
    QList<HistoryEntry> getWeekHistory() const;
    CategoryCounts getCategoryStats() const;

    // Every recorded day in first-recorded order.
    QList<HistoryEntry> entries() const;
    // The corrected today, as a date.
    QDate today() const;
    // The day's entry, or an empty one with that date.
    HistoryEntry entryOn(const QDate& date) const;
    // The day's focus time per category, in the order of first use.
    CategoryCounts categoryTimeOn(const QString& dayKey) const;
    // Focus time per category over the days from `first` to `last`, both included, in the order
    // in which the categories first appear going forward in time.
    CategoryCounts categoryTime(const QDate& first, const QDate& last) const;
    // The longest run of consecutive days with at least one session between the two dates.
    qint64 longestStreak(const QDate& first, const QDate& last) const;
    qint64 timeOffsetMs() const { return _timeOffsetMs; }
    bool isLoaded() const { return _isLoaded; }

    // Asks the time service once; the constructor does this. Does not emit changed().
    void syncTimeFromInternet();
    // Once the date has moved on (midnight, or a sleep across it): the streak is computed
    // again, and listeners are told that "today" is another day. The day watcher runs it;
    // public for tests.
    void checkDate();

signals:
    void changed();
    // The time synchronisation ended, whatever its outcome.
    void timeSyncFinished();

private:
    qint64 correctedNowMs() const;
    // Completes the load first when the queued load has not run yet; every read and change
    // goes through here, so nothing is decided on the empty start state.
    const HistoryProvider& loaded() const;
    void finishLoad();
    QString todayKey() const;
    const HistoryEntry* find(const QString& key) const;
    void put(const QString& key, const HistoryEntry& entry);
    // Adds to today's entry (made when missing) and records the category once.
    void addToToday(int pomodoros, qint64 ms, const QString& category);
    void calculateStreak();
    void saveHistory();
    // Written only when it changes: a finished session's count alone does not touch it.
    void saveCategoryTime();
    // The day's focus time per category, made empty when missing.
    CategoryCounts& categoryDay(const QString& dayKey);
    // True when the stored history could be read (or there was none).
    bool loadHistory();
    void loadCategoryTime();
    void onTimeFetched(const TimeFetchResult& result);

    PreferenceStore& _prefs;
    Clock& _clock;
    Logger& _log;
    QPointer<TimeService> _timeService;

    // Days in first-recorded order; replacing a day's entry keeps its place.
    std::vector<std::pair<QString, HistoryEntry>> _history;
    QHash<QString, qsizetype> _index;
    // Per day, in the order the days were first recorded.
    std::vector<std::pair<QString, CategoryCounts>> _categoryTime;
    QHash<QString, qsizetype> _categoryTimeIndex;
    qint64 _timeOffsetMs = 0;
    qint64 _currentStreak = 0;
    QString _streakDay; // the day the streak was computed on
    bool _isLoaded = false;
    bool _loadFailed = false;
    DayWatcher _dayWatcher;
};

} // namespace qb
