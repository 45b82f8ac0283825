#pragma once

#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/preference_store.h"

#include <functional>

#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

namespace qb {

struct Achievement {
    QString id;
    QString icon; // one emoji
    std::function<bool()> condition;
    bool unlocked = false;

    nlohmann::ordered_json toJson() const;
};

// The nine achievements, their conditions and which of them are unlocked.
//
// The streak is not this store's to keep: the history store writes "currentStreak" after every
// finished session, and this store reads it at start and again at every check, so the streak
// achievements are judged against the streak the history last computed, never a stale copy.
class AchievementsProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTotalKey = "totalPomodoros";
    static constexpr const char* kEarlyBirdKey = "earlyBirdTriggered";
    static constexpr const char* kUnlockedKey = "unlockedAchievements";
    static constexpr int kEarlyBirdBeforeHour = 7;

    // `dailyGoalReached` tells whether today's finished sessions reached the current category's
    // daily goal; without it "daily_goal" never unlocks.
    AchievementsProvider(PreferenceStore& prefs, Clock& clock, Logger& log,
                         std::function<bool()> dailyGoalReached = {}, QObject* parent = nullptr);

    void incrementPomodoros();
    // Unlocks what is now earned; gives the newly unlocked ones in list order.
    QList<Achievement> checkAchievements();
    void checkEarlyBird();

    QList<Achievement> unlockedAchievements() const;
    const QList<Achievement>& achievements() const { return loaded()._achievements; }

    qint64 totalPomodoros() const { return loaded()._totalPomodoros; }
    qint64 currentStreak() const { return loaded()._currentStreak; }
    bool earlyBirdTriggered() const { return loaded()._earlyBirdTriggered; }
    bool isLoaded() const { return _isLoaded; }

signals:
    void changed();

private:
    void initAchievements();
    void saveData();
    // Completes the load first when the queued load has not run yet: every read and change
    // goes through here, so no save is ever made from the start values.
    const AchievementsProvider& loaded() const;
    void finishLoad();
    // True when the stored list could be read (or there was none).
    bool loadData();

    PreferenceStore& _prefs;
    Clock& _clock;
    Logger& _log;
    std::function<bool()> _dailyGoalReached;

    QList<Achievement> _achievements;
    qint64 _totalPomodoros = 0;
    qint64 _currentStreak = 0;
    bool _earlyBirdTriggered = false;
    bool _isLoaded = false;
    bool _loadFailed = false;
};

} // namespace qb
