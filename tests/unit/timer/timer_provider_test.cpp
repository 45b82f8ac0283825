#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/preference_store.h"
#include "providers/timer_provider.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace qb;

namespace {

class CountingKeepAwake final : public KeepAwake {
public:
    void keepAwake() override { held = true; }
    void release() override { held = false; }
    bool held = false;
};

// A timer engine on a fake clock and a real preference file, restartable.
class TimerFixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start() {
        timer.reset();
        if (prefs)
            prefs->flush();
        prefs = std::make_unique<PreferenceStore>(dir.filePath("p.json"), log);
        timer = std::make_unique<TimerProvider>(*prefs, clock, keepAwake);
        qbtest::drainEvents(); // the load is queued by the constructor
    }
    void restart() { start(); }

    // Moves the clock and lets the ticker run once.
    void advance(qint64 ms) {
        clock.advanceMs(ms);
        timer->tick();
    }
    QString shown() const { return timer->formattedMinutes() + ":" + timer->formattedSeconds(); }

    // Runs one whole session of whatever kind is current.
    void finishSession() {
        if (!timer->isRunning())
            timer->toggleTimer();
        advance(qint64(timer->totalSeconds()) * 1000);
    }

    QTemporaryDir dir;
    RecordingLogger log;
    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 0)).toMSecsSinceEpoch()};
    CountingKeepAwake keepAwake;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<TimerProvider> timer;
};

} // namespace

TEST_F(TimerFixture, FreshStartShowsAStoppedFocusSessionOf25Minutes) {
    EXPECT_EQ(shown(), "25:00");
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(timer->isBreak());
    EXPECT_DOUBLE_EQ(timer->progress(), 1.0);
}

TEST_F(TimerFixture, CountsDownFromTheEndTimeAndKeepsTheScreenAwakeWhileRunning) {
    timer->toggleTimer();
    EXPECT_TRUE(keepAwake.held);
    EXPECT_TRUE(prefs->contains("timerEndTime"));
    advance(61'500);
    EXPECT_EQ(shown(), "23:58"); // 1438.5 s left, truncated
    EXPECT_NEAR(timer->progress(), 1438.5 / 1500, 1e-9);
    timer->toggleTimer();
    EXPECT_FALSE(keepAwake.held);
    EXPECT_FALSE(prefs->contains("timerEndTime"));
    clock.advanceMs(600'000);
    EXPECT_EQ(shown(), "23:58") << "a paused session does not move";
}

TEST_F(TimerFixture, RestartRestoresThePausedTimeOrTheLengthOfTheLastStart) {
    timer->toggleTimer();
    advance((25 * 60 - (12 * 60 + 34)) * 1000);
    timer->toggleTimer();
    ASSERT_EQ(shown(), "12:34");
    restart();
    EXPECT_EQ(shown(), "12:34");
    EXPECT_FALSE(timer->isRunning());

    timer->toggleTimer(); // starts at 12:34
    advance(100'000);
    restart(); // quit while running: the stored end time is dropped
    EXPECT_EQ(shown(), "12:34");
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(prefs->contains("timerEndTime"));
}

TEST_F(TimerFixture, BreaksFollowTheLongBreakRhythmOfTheDay) {
    struct Case {
        int interval;
        std::vector<int> breakMinutes; // after focus sessions 1..5
    } cases[] = {
        {4, {5, 5, 5, 15, 5}},
        {2, {5, 15, 5, 15, 5}},
        {0, {5, 5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        restart();
        prefs->remove("todayPomodoros_2026-03-07");
        restart();
        timer->setUserDurations(25, 5, c.interval, 15);
        for (size_t i = 0; i < c.breakMinutes.size(); ++i) {
            finishSession();
            ASSERT_TRUE(timer->isBreak());
            EXPECT_EQ(timer->totalSeconds(), c.breakMinutes[i] * 60)
                << "interval " << c.interval << ", after session " << i + 1;
            finishSession();
            ASSERT_FALSE(timer->isBreak());
            EXPECT_EQ(timer->totalSeconds(), 25 * 60);
        }
    }
}

TEST_F(TimerFixture, CompletionSeesTheFinishedKindAndCountsOnlyFocus) {
    std::vector<bool> seen;
    timer->onComplete = [&] { seen.push_back(timer->isBreak()); };
    finishSession();
    finishSession();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(timer->pomodorosCompleted(), 1);
    EXPECT_EQ(timer->todayPomodoros(), 1);
    EXPECT_FALSE(keepAwake.held);
    EXPECT_EQ(prefs->getInt("pomodorosCompleted"), 1);
    EXPECT_EQ(prefs->getInt("todayPomodoros_2026-03-07"), 1);
    restart();
    EXPECT_EQ(timer->todayPomodoros(), 1);
}

TEST_F(TimerFixture, SkipCountsNothingAndAlwaysLeadsToAShortBreak) {
    timer->setUserDurations(25, 5, 1, 15); // every session would earn a long break
    timer->toggleTimer();
    timer->skipSession(25, 5);
    EXPECT_TRUE(timer->isBreak());
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(timer->totalSeconds(), 300);
    EXPECT_EQ(timer->todayPomodoros(), 0);
    timer->skipSession(30, 5);
    EXPECT_FALSE(timer->isBreak());
    EXPECT_EQ(timer->totalSeconds(), 1800);
}

TEST_F(TimerFixture, APendingLengthAppliesAtTheNextPauseEvenAcrossACompletion) {
    timer->toggleTimer();
    advance(10'000);
    timer->setDuration(50);
    EXPECT_EQ(shown(), "24:50") << "the running countdown is untouched";
    timer->toggleTimer();
    EXPECT_EQ(shown(), "50:00");
    EXPECT_FALSE(timer->isBreak());

    timer->toggleTimer();
    timer->setDuration(40);
    advance(50 * 60'000); // completes with the length still pending
    ASSERT_TRUE(timer->isBreak());
    EXPECT_EQ(timer->pendingDuration(), 40);
    timer->toggleTimer();
    advance(1'000);
    timer->toggleTimer();
    EXPECT_EQ(shown(), "40:00");
    EXPECT_TRUE(timer->isBreak()) << "the pending length never changes the kind";
}

TEST_F(TimerFixture, RemainingTimeIsClampedWhenTheClockJumps) {
    timer->toggleTimer();
    clock.advanceMs(-3'600'000);
    EXPECT_EQ(timer->remainingSeconds(), 1500);
    EXPECT_DOUBLE_EQ(timer->progress(), 1.0);
    clock.advanceMs(3'600'000 + 7'200'000);
    EXPECT_EQ(timer->remainingSeconds(), 0);
    EXPECT_DOUBLE_EQ(timer->progress(), 0.0);
    timer->tick();
    EXPECT_TRUE(timer->isBreak()) << "the jump ends the session";
}

TEST_F(TimerFixture, ResetAndCallbacks) {
    int starts = 0, pauses = 0;
    timer->onStart = [&] { ++starts; };
    timer->onPause = [&] { ++pauses; };
    QSignalSpy spy(timer.get(), &TimerProvider::changed);
    timer->toggleTimer();
    timer->toggleTimer();
    timer->toggleTimer();
    timer->resetTimer(45);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(shown(), "45:00");
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(keepAwake.held);
    EXPECT_FALSE(prefs->contains("timerEndTime"));
}

TEST_F(TimerFixture, LongSessionsShowThreeDigitMinutes) {
    timer->setDuration(120);
    EXPECT_EQ(shown(), "120:00");
}
