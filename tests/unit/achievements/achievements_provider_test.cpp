/*
 * Checks the achievements store against a real preference file in a temporary folder, a fake clock
 * and the history store. World wires these together: a test first puts values into prefs, then
 * start() builds the stores and runs the queued load, and finishSession() plays the end of a focus
 * session. Results are read from the store's getters, the stored keys and the changed signal.
 * restart() reloads from disk to show what survives; references to the earlier stores are dead
 * after it, so tests go on with the one it returns.
 */
#include "providers/achievements_provider.h"
#include "providers/history_provider.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

using qb::Achievement;
using qb::AchievementsProvider;
using qb::HistoryProvider;

QStringList ids(const QList<Achievement>& list) {
    QStringList out;
    for (const auto& a : list)
        out.append(a.id);
    return out;
}

// One preference file shared by both stores, as in the program; the local clock reads
// 2026-03-10 12:00 unless a test moves it.
struct World {
    World() { clock.setLocal(QDateTime(QDate(2026, 3, 10), QTime(12, 0))); }

    QString file() const { return dir.path() + QStringLiteral("/preferences.json"); }

    AchievementsProvider& start(std::function<bool()> dailyGoalReached = {}) {
        history = std::make_unique<HistoryProvider>(*prefs, clock, log, nullptr);
        achievements =
            std::make_unique<AchievementsProvider>(*prefs, clock, log, std::move(dailyGoalReached));
        // The spy is attached before the events run, so loads counts the signal of the queued load
        // as well as later ones.
        loads = std::make_unique<QSignalSpy>(achievements.get(), &AchievementsProvider::changed);
        qbtest::drainEvents();
        return *achievements;
    }

    AchievementsProvider& restart() {
        // Flushing puts pending values on disk for the new PreferenceStore to read. The spy and
        // both stores go before prefs is replaced, since they were built on the old object. The
        // new store gets no daily goal predicate.
        prefs->flush();
        loads.reset();
        achievements.reset();
        history.reset();
        prefs = std::make_unique<qb::PreferenceStore>(file(), prefsLog);
        return start();
    }

    // What the timer screen does when a focus session ends.
    QList<Achievement> finishSession() {
        // The check comes last so that it judges the total and the streak with this session
        // included.
        achievements->incrementPomodoros();
        history->addPomodoro(QStringLiteral("Work"));
        history->addFocusTime(25 * 60000, QStringLiteral("Work"));
        return achievements->checkAchievements();
    }

    QString storedIds() const {
        // The fallback text tells a key that was never stored apart from a stored empty list.
        return prefs->getString(QStringLiteral("unlockedAchievements")).value_or("<none>");
    }

    QTemporaryDir dir;
    qb::RecordingLogger prefsLog;
    qb::RecordingLogger log;
    qb::FakeClock clock;
    // Members are built in the order declared, and file() needs dir, so dir and prefsLog have to
    // stand above prefs. The stores below it are destroyed before it.
    std::unique_ptr<qb::PreferenceStore> prefs =
        std::make_unique<qb::PreferenceStore>(file(), prefsLog);
    std::unique_ptr<HistoryProvider> history;
    std::unique_ptr<AchievementsProvider> achievements;
    std::unique_ptr<QSignalSpy> loads;
};

TEST(AchievementsProvider, FirstStartShowsNineLockedAndTheFirstSessionUnlocksFirstFocus) {
    World w;
    AchievementsProvider& a = w.start();
    const struct {
        const char* id;
        char32_t icon;
    } expected[] = {
        {"first_focus", 0x1F331}, {"streak_3", 0x1F525},  {"streak_7", 0x26A1},
        {"streak_30", 0x1F451},   {"pomo_10", 0x1F3AF},   {"pomo_50", 0x1F4AA},
        {"pomo_100", 0x1F3C6},    {"daily_goal", 0x2705}, {"early_bird", 0x1F426},
    };
    ASSERT_EQ(a.achievements().size(), 9);
    for (int i = 0; i < 9; ++i) {
        const Achievement& got = a.achievements()[i];
        EXPECT_EQ(got.id, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(got.icon, QString::fromUcs4(&expected[i].icon, 1)) << expected[i].id;
        EXPECT_FALSE(got.unlocked);
    }
    EXPECT_EQ(w.loads->count(), 1);

    EXPECT_EQ(ids(w.finishSession()), QStringList{"first_focus"});
    EXPECT_EQ(ids(a.unlockedAchievements()), QStringList{"first_focus"});
    EXPECT_EQ(w.prefs->getInt(QStringLiteral("totalPomodoros")), 1);
    // An optional equals false only when it holds a value, so this shows that the flag was stored
    // and the key not just left out.
    EXPECT_EQ(w.prefs->getBool(QStringLiteral("earlyBirdTriggered")), false);
    EXPECT_EQ(w.storedIds(), QStringLiteral("[\"first_focus\"]"));
}

TEST(AchievementsProvider, SessionCountThresholdsUnlockOnlyWhatTheyReach) {
    // A session adds one before the check, so a stored 9 becomes 10 and earns pomo_10. The last
    // row goes from 10 to 11 with pomo_10 already stored and earns nothing. The history holds a
    // single day here, too short for a streak badge.
    const struct {
        qint64 storedTotal;
        const char* storedIds;
        QStringList unlocked;
    } cases[] = {
        {9, R"(["first_focus"])", {"pomo_10"}},
        {49, R"(["first_focus","pomo_10"])", {"pomo_50"}},
        {99, R"(["first_focus","pomo_10","pomo_50"])", {"pomo_100"}},
        {10, R"(["first_focus","pomo_10"])", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedTotal);
        World w;
        w.prefs->setInt(QStringLiteral("totalPomodoros"), c.storedTotal);
        w.prefs->setString(QStringLiteral("unlockedAchievements"),
                           QString::fromLatin1(c.storedIds));
        w.start();
        EXPECT_EQ(ids(w.finishSession()), c.unlocked);
        EXPECT_EQ(w.prefs->getInt(QStringLiteral("totalPomodoros")), c.storedTotal + 1);
    }
}

TEST(AchievementsProvider, EverythingDueAtOnceComesInListOrderAndOnlyOnce) {
    World w;
    // A total of 100 meets every session threshold and a streak of 30 every streak threshold.
    // daily_goal and early_bird stay out, as there is no predicate and checkEarlyBird is not
    // called.
    w.prefs->setInt(QStringLiteral("totalPomodoros"), 100);
    w.prefs->setInt(QStringLiteral("currentStreak"), 30);
    AchievementsProvider& a = w.start();
    EXPECT_TRUE(a.unlockedAchievements().isEmpty()) << "loading does not judge the conditions";

    const QStringList all = {"first_focus", "streak_3", "streak_7", "streak_30",
                             "pomo_10",     "pomo_50",  "pomo_100"};
    EXPECT_EQ(ids(a.checkAchievements()), all);
    EXPECT_EQ(w.storedIds(), QStringLiteral("[\"") + all.join(QStringLiteral("\",\"")) + "\"]");

    // The first save is flushed before the writes are counted; still pending, it would be taken
    // for a write of the second check.
    w.prefs->flush();
    const int writes = w.prefs->diskWrites();
    QSignalSpy changes(&a, &AchievementsProvider::changed);
    EXPECT_TRUE(a.checkAchievements().isEmpty());
    w.prefs->flush();
    EXPECT_EQ(w.prefs->diskWrites(), writes) << "nothing new, nothing saved";
    EXPECT_EQ(changes.count(), 0);
}

TEST(AchievementsProvider, EarlyBirdBefore7OnTheLocalClockOnly) {
    const struct {
        QTime at;
        bool triggered;
    } cases[] = {{QTime(0, 0), true}, {QTime(6, 59, 59), true}, {QTime(7, 0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.toString().toStdString());
        World w;
        w.clock.setLocal(QDateTime(QDate(2026, 3, 10), c.at));
        AchievementsProvider& a = w.start();
        QSignalSpy changes(&a, &AchievementsProvider::changed);
        a.checkEarlyBird();
        EXPECT_EQ(a.earlyBirdTriggered(), c.triggered);
        EXPECT_EQ(ids(a.unlockedAchievements()),
                  c.triggered ? QStringList{"early_bird"} : QStringList{});
        EXPECT_EQ(changes.count(), c.triggered ? 1 : 0);
        // nullopt means the key is absent: a check that comes too late in the day stores nothing.
        EXPECT_EQ(w.prefs->getBool(QStringLiteral("earlyBirdTriggered")),
                  c.triggered ? std::optional<bool>(true) : std::nullopt);
        if (!c.triggered)
            continue;

        // Later, in the afternoon, the program starts again: the flag and the badge remain.
        w.clock.setLocal(QDateTime(QDate(2026, 3, 11), QTime(15, 0)));
        // restart() has destroyed the provider behind a, so only the new reference may be used.
        // The check at 15:00 must not clear the stored flag.
        AchievementsProvider& again = w.restart();
        again.checkEarlyBird();
        EXPECT_TRUE(again.earlyBirdTriggered());
        EXPECT_EQ(ids(again.unlockedAchievements()), QStringList{"early_bird"});
    }
}

TEST(AchievementsProvider, StoredIdsFollowListOrderNotUnlockOrder) {
    World w;
    // Six in the morning lets early_bird, last in the list, unlock before first_focus, the first
    // in it.
    w.clock.setLocal(QDateTime(QDate(2026, 3, 10), QTime(6, 0)));
    AchievementsProvider& a = w.start();
    a.checkEarlyBird();
    EXPECT_EQ(w.storedIds(), QStringLiteral("[\"early_bird\"]"));
    EXPECT_EQ(ids(w.finishSession()), QStringList{"first_focus"});
    EXPECT_EQ(w.storedIds(), QStringLiteral("[\"first_focus\",\"early_bird\"]"));
}

TEST(AchievementsProvider, LoadingMarksStoredIdsAndUnknownOnesAsFirstFocus) {
    World w;
    w.prefs->setString(QStringLiteral("unlockedAchievements"),
                       QStringLiteral("[\"early_bird\",\"retired_badge\",\"pomo_10\"]"));
    AchievementsProvider& a = w.start();
    // first_focus is here although the stored text does not name it: the unknown retired_badge was
    // taken for it.
    EXPECT_EQ(ids(a.unlockedAchievements()), QStringList({"first_focus", "pomo_10", "early_bird"}));
    EXPECT_EQ(w.loads->count(), 1);
}

TEST(AchievementsProvider, UnreadableListIsKeptAsideCountersStillLoad) {
    // In turn: a JSON array that is cut off, an object, a bare string and an empty text. None of
    // them yields a list of ids.
    const char* cases[] = {"[\"first_focus\"", "{\"first_focus\":true}", "\"first_focus\"", ""};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        World w;
        w.prefs->setInt(QStringLiteral("totalPomodoros"), 12);
        w.prefs->setInt(QStringLiteral("currentStreak"), 4);
        w.prefs->setBool(QStringLiteral("earlyBirdTriggered"), true);
        w.prefs->setString(QStringLiteral("unlockedAchievements"), QString::fromUtf8(text));
        AchievementsProvider& a = w.start();
        EXPECT_TRUE(a.unlockedAchievements().isEmpty());
        EXPECT_EQ(a.totalPomodoros(), 12);
        EXPECT_EQ(a.currentStreak(), 4);
        EXPECT_TRUE(a.earlyBirdTriggered());
        EXPECT_EQ(w.loads->count(), 0) << "a failed load does not notify";
        ASSERT_EQ(w.log.lines.size(), 1);
        EXPECT_TRUE(w.log.lines[0].startsWith(QStringLiteral("Could not read achievements: ")));

        QString aside;
        for (const auto& k : w.prefs->keys())
            if (k.startsWith(QStringLiteral("unlockedAchievements_unreadable_")))
                aside = k;
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(w.prefs->getString(aside), QString::fromUtf8(text));
        // The total is now 13, so this check has badges to save under the usual key, and the save
        // must not touch the copy.
        w.finishSession();
        EXPECT_EQ(w.prefs->getString(aside), QString::fromUtf8(text)) << "the save leaves it";
    }
}

TEST(AchievementsProvider, AStreakReachedInARunUnlocksAtOnceWithTheHistorysValue) {
    World w;
    // Sessions on the 8th and 9th make a streak of two when the clock stands at the 10th, in step
    // with the counter stored below.
    w.prefs->setString(QStringLiteral("focusHistory"),
                       QStringLiteral("{\"2026-03-08\":{\"date\":\"2026-03-08\",\"focusTimeMs\":0,"
                                      "\"pomodoros\":1,\"categories\":[]},"
                                      "\"2026-03-09\":{\"date\":\"2026-03-09\",\"focusTimeMs\":0,"
                                      "\"pomodoros\":1,\"categories\":[]}}"));
    w.prefs->setInt(QStringLiteral("currentStreak"), 2);
    w.prefs->setInt(QStringLiteral("totalPomodoros"), 2);
    w.prefs->setString(QStringLiteral("unlockedAchievements"), QStringLiteral("[\"first_focus\"]"));
    AchievementsProvider& a = w.start();
    ASSERT_EQ(a.currentStreak(), 2);

    // The third day's first session makes the streak three, and the same check sees it.
    EXPECT_EQ(ids(w.finishSession()), QStringList{"streak_3"});
    EXPECT_EQ(w.history->currentStreak(), 3);
    EXPECT_EQ(a.currentStreak(), 3);
    EXPECT_TRUE(w.finishSession().isEmpty()) << "unlocked once";
    // Whatever the timer saves afterwards, the history's value stays.
    a.incrementPomodoros();
    a.checkEarlyBird();
    EXPECT_EQ(w.prefs->getInt(QStringLiteral("currentStreak")), 3);

    AchievementsProvider& next = w.restart();
    EXPECT_EQ(next.currentStreak(), 3);
    EXPECT_TRUE(next.checkAchievements().isEmpty());
    // These are first_focus and streak_3: with 2 stored and three counted in this test the total
    // is 5, short of pomo_10.
    EXPECT_TRUE(next.unlockedAchievements().size() == 2);
}

// The store asks its predicate at every check and unlocks "daily_goal" once it answers yes; the
// root's predicate (today's sessions against the category's goal) is tested with the root.
TEST(AchievementsProvider, DailyGoalUnlocksOnceWhenThePredicateSaysItIsReached) {
    World w;
    bool reached = false;
    w.start([&reached] { return reached; });
    EXPECT_EQ(ids(w.finishSession()), QStringList{"first_focus"});
    reached = true;
    EXPECT_EQ(ids(w.finishSession()), QStringList{"daily_goal"});
    EXPECT_TRUE(w.finishSession().isEmpty());
}

} // namespace

TEST(AchievementsProvider, AnEarlyStartBeforeTheQueuedLoadKeepsWhatWasEarned) {
    World w;
    w.prefs->setInt(QStringLiteral("totalPomodoros"), 12);
    w.prefs->setString(QStringLiteral("unlockedAchievements"),
                       QStringLiteral("[\"first_focus\",\"pomo_10\"]"));
    w.clock.setLocal(QDateTime(QDate(2026, 3, 10), QTime(6, 30)));
    // Built by hand because start() would run the queued load at once; here checkEarlyBird must
    // come first. history and loads stay null.
    w.achievements = std::make_unique<AchievementsProvider>(*w.prefs, w.clock, w.log);
    w.achievements->checkEarlyBird(); // what the screen does after the first frame
    qbtest::drainEvents();

    AchievementsProvider& a = *w.achievements;
    EXPECT_EQ(a.totalPomodoros(), 12);
    EXPECT_EQ(ids(a.unlockedAchievements()), QStringList({"first_focus", "pomo_10", "early_bird"}));
    // A save made before the load must not put a total of 0 over the stored 12, nor drop the two
    // earlier badges.
    EXPECT_EQ(w.prefs->getInt(QStringLiteral("totalPomodoros")), 12);
    EXPECT_EQ(w.storedIds(), QStringLiteral("[\"first_focus\",\"pomo_10\",\"early_bird\"]"));
}

TEST(AchievementsProvider, HandEditedCountersAreClampedAndCountingOnCannotOverflow) {
    World w;
    // The largest qint64 is cut to the limit and -3 is raised to 0; adding one to the former
    // unclamped would overflow.
    w.prefs->setInt(QStringLiteral("totalPomodoros"), std::numeric_limits<qint64>::max());
    w.prefs->setInt(QStringLiteral("currentStreak"), -3);
    AchievementsProvider& a = w.start();
    EXPECT_EQ(a.totalPomodoros(), qb::kMaxStoredCount);
    EXPECT_EQ(a.currentStreak(), 0);
    // Repairs of stored values are the preference store's to report.
    ASSERT_EQ(w.prefsLog.lines.size(), 1);
    EXPECT_EQ(w.prefsLog.lines[0], "Stored values out of range, using defaults or limits: "
                                   "totalPomodoros=9223372036854775807, currentStreak=-3");
    a.incrementPomodoros();
    EXPECT_EQ(a.totalPomodoros(), qb::kMaxStoredCount);
    EXPECT_EQ(ids(a.checkAchievements()),
              QStringList({"first_focus", "pomo_10", "pomo_50", "pomo_100"}));
}
