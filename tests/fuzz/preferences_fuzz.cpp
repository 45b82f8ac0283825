// The preference file as the program reads it at start: the store's reader, every typed read of
// every key, and the loads of the stores that live on it, followed by a little use.
#include "fuzz_support.h"

#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/achievements_provider.h"
#include "providers/history_provider.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"

#include <QDateTime>

// Turns the input into one in-memory preference store and passes it to the settings, timer,
// history and achievements providers in turn. Each provider lives in its own block, so it is
// destroyed before the next is built on whatever the store then holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qbfuzz::ensureApp();
    qb::RecordingLogger log;
    auto prefs = qb::PreferenceStore::fromText(qbfuzz::bytes(data, size), log);
    // Reads each key as every type, whatever its value really is, so mismatches are exercised too.
    for (const QString& key : prefs->keys()) {
        (void)prefs->getInt(key);
        (void)prefs->getBool(key);
        (void)prefs->getDouble(key);
        (void)prefs->getString(key);
        (void)prefs->getStringList(key);
        // Made anew for each key, so nothing gathered for one key carries over to the next.
        qb::BoundedReader read{*prefs, {}};
        (void)read.integer(key, 1, 180, 25);
        (void)read.count(key);
        (void)read.number(key, 0.0, 1.0, 0.5);
        read.logFixes();
    }

    qb::FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(6, 30)).toMSecsSinceEpoch());
    qb::NullKeepAwake keepAwake;
    {
        qb::SettingsProvider settings(*prefs, [] { return QStringLiteral("en"); });
        (void)settings.allCategories();
        (void)settings.effectiveLocale();
        (void)settings.dailyGoal();
    }
    {
        qb::TimerProvider timer(*prefs, clock, keepAwake);
        timer.setUserDurations(25, 5, 4, 15);
        timer.toggleTimer();
        // The cast widens before multiplying, so the product is 64-bit. For example, 1500 seconds
        // moves the clock from 06:30 to 06:55.
        clock.advanceMs(qint64(timer.totalSeconds()) * 1000);
        timer.tick();
        (void)timer.formattedMinutes();
        (void)timer.progress();
    }
    {
        qb::HistoryProvider history(*prefs, clock, log, nullptr);
        (void)history.getWeekHistory();
        (void)history.getCategoryStats();
        history.addPomodoro(QStringLiteral("Study"));
        history.addFocusTime(1'500'000, QStringLiteral("Study"));
        (void)history.totalFocusTime();
    }
    {
        // Shares the advanced clock, so the early-bird check sees the time the timer block left.
        qb::AchievementsProvider achievements(*prefs, clock, log);
        achievements.checkEarlyBird();
        achievements.incrementPomodoros();
        (void)achievements.checkAchievements();
    }
    return 0;
}
