#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/preference_store.h"
#include "providers/timer_provider.h"
#include "support/test_support.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qb;

namespace {

class CountingKeepAwake final : public KeepAwake {
public:
    void keepAwake() override { held = true; }
    void release() override { held = false; }
    bool held = false;
};

// A timer on a fake clock and a real preference file, restartable.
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

TEST_F(TimerFixture, AFocusLengthChosenDuringASessionIsForFocusSessionsOnly) {
    timer->toggleTimer();
    advance(10'000);
    timer->setDuration(50);
    EXPECT_EQ(shown(), "24:50") << "the running countdown is untouched";
    timer->toggleTimer();
    EXPECT_EQ(shown(), "50:00");
    EXPECT_FALSE(timer->isBreak());

    // Chosen during a focus session that then completes: the session records what ran, the
    // break keeps its own length, and the next focus session takes the new one.
    int recorded = 0;
    timer->onComplete = [&] { recorded = timer->finishedSessionSeconds(); };
    timer->toggleTimer();
    timer->setDuration(40);
    advance(50 * 60'000);
    EXPECT_EQ(recorded, 50 * 60);
    ASSERT_TRUE(timer->isBreak());
    EXPECT_EQ(timer->pendingDuration(), std::nullopt);
    timer->toggleTimer();
    advance(1'000);
    timer->toggleTimer();
    EXPECT_EQ(shown(), "04:59") << "a paused break keeps its own length";
    EXPECT_TRUE(timer->isBreak());
    finishSession();
    EXPECT_FALSE(timer->isBreak());
    EXPECT_EQ(shown(), "40:00");

    // Chosen during a break: the break runs on, the next focus session has the new length.
    finishSession();
    ASSERT_TRUE(timer->isBreak());
    timer->toggleTimer();
    timer->setDuration(35);
    advance(1'000);
    timer->toggleTimer();
    EXPECT_EQ(shown(), "04:59");
    finishSession();
    EXPECT_EQ(recorded, 5 * 60) << "the break's own length";
    EXPECT_EQ(shown(), "35:00");
}

TEST_F(TimerFixture, AStepOfTheWallClockNeitherFreezesNorEndsASession) {
    const auto storedEnd = [&] { return prefs->getInt("timerEndTime").value_or(-1); };
    timer->toggleTimer();
    ASSERT_EQ(storedEnd(), clock.nowMs() + 1'500'000);
    // Set back an hour, the session still counts down.
    clock.setMs(clock.nowMs() - 3'600'000);
    advance(60'000);
    EXPECT_EQ(timer->remainingSeconds(), 1440);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_DOUBLE_EQ(timer->progress(), 1440.0 / 1500.0);
    // The stored end follows the wall clock, so a restart finds the time that is left.
    EXPECT_EQ(storedEnd(), clock.nowMs() + 1'440'000);
    // Set forward two hours, nothing is completed that never ran.
    clock.setMs(clock.nowMs() + 7'200'000);
    timer->tick();
    EXPECT_FALSE(timer->isBreak());
    EXPECT_EQ(timer->remainingSeconds(), 1440);
    EXPECT_EQ(storedEnd(), clock.nowMs() + 1'440'000);
    // The real time left still ends it, on the dot.
    advance(1'440'000);
    EXPECT_TRUE(timer->isBreak());
    EXPECT_EQ(timer->finishedLateMs(), 0);
    EXPECT_EQ(prefs->getInt("pomodorosCompleted"), 1);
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

TEST_F(TimerFixture, TicksComeWhenTheShownSecondOrTheWatchedProgressMovesAndAtTheEnd) {
    EXPECT_EQ(timer->nextTickMs(), -1);

    // Runs the session out from the present, a tick at a time, with the given step.
    const auto runOut = [&](int stepMs) {
        std::vector<int> waits;
        std::vector<QString> shownAfter;
        timer->setProgressStepMs(stepMs);
        while (timer->isRunning() && waits.size() < 20) {
            waits.push_back(timer->nextTickMs());
            advance(waits.back());
            shownAfter.push_back(shown());
        }
        return std::pair{waits, shownAfter};
    };
    struct Case {
        int stepMs;
        qint64 leftMs;
        std::vector<int> waits;
        std::vector<QString> shownAfter;
    };
    const std::vector<Case> cases{
        // Nobody watches: the shown second drops on the dot, then the end comes on the dot.
        {0, 3'400, {401, 1000, 1000, 999}, {"00:02", "00:01", "00:00", "05:00"}},
        // The ring asks every 300 ms: that, and the seconds and the end in between.
        {300, 1'200, {201, 300, 300, 300, 99}, {"00:00", "00:00", "00:00", "00:00", "05:00"}},
        // A step below the timer's beat is the beat.
        {5, 40, {16, 16, 8}, {"00:00", "00:00", "05:00"}},
    };
    for (const Case& c : cases) {
        if (timer->isBreak())
            timer->skipSession(25, 5); // back to focus, stopped
        timer->setProgressStepMs(TimerProvider::kTickMs);
        timer->toggleTimer();
        advance(1'500'000 - c.leftMs);
        EXPECT_EQ(timer->nextTickMs(), TimerProvider::kTickMs);
        const auto [waits, shownAfter] = runOut(c.stepMs);
        EXPECT_EQ(waits, c.waits) << c.stepMs;
        EXPECT_EQ(shownAfter, c.shownAfter) << c.stepMs;
        EXPECT_EQ(timer->finishedLateMs(), 0) << c.stepMs;
        EXPECT_EQ(timer->nextTickMs(), -1) << c.stepMs;
    }

    // A clock set back an hour still wakes within the second.
    timer->setProgressStepMs(0);
    timer->toggleTimer();
    clock.setMs(clock.nowMs() - 3'600'000);
    timer->tick();
    EXPECT_LE(timer->nextTickMs(), 1000);

    // Watched again: the progress is brought up to now at once.
    QSignalSpy changed(timer.get(), &TimerProvider::changed);
    timer->setProgressStepMs(200);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_LE(timer->nextTickMs(), 200);
    timer->toggleTimer();
    EXPECT_EQ(timer->nextTickMs(), -1);
}

TEST_F(TimerFixture, LongSessionsShowThreeDigitMinutes) {
    timer->setDuration(120);
    EXPECT_EQ(shown(), "120:00");
}

// --- days and stored state ------------------------------------------------------------------

TEST_F(TimerFixture, ACallBeforeTheQueuedLoadWorksOnTheStoredState) {
    prefs->setInt("timerTotalSeconds", 600);
    prefs->setInt("timerRemainingSeconds", 300);
    prefs->setInt("pomodorosCompleted", 7);
    prefs->setInt("todayPomodoros_2026-03-07", 3);
    timer.reset();
    prefs->flush();
    prefs = std::make_unique<PreferenceStore>(dir.filePath("p.json"), log);
    timer = std::make_unique<TimerProvider>(*prefs, clock, keepAwake);
    QSignalSpy spy(timer.get(), &TimerProvider::changed);
    timer->toggleTimer(); // before the event loop has run the load
    EXPECT_EQ(timer->remainingSeconds(), 300);
    advance(300'000);
    EXPECT_EQ(timer->totalSeconds(), 15 * 60)
        << "the fourth session of the day earns the long break";
    EXPECT_EQ(prefs->getInt("pomodorosCompleted"), 8);
    EXPECT_EQ(prefs->getInt("todayPomodoros_2026-03-07"), 4);
    qbtest::drainEvents();
    EXPECT_TRUE(timer->isBreak()) << "the queued load does not undo what happened since";
    EXPECT_EQ(timer->pomodorosCompleted(), 8);
}

TEST_F(TimerFixture, TodaysCountStartsAgainAtMidnightStoppedOrRunning) {
    const auto at = [&](int day, int h, int m) {
        clock.setLocal(QDateTime(QDate(2026, 3, day), QTime(h, m)));
    };
    // Stopped across midnight: the count moves to the new day and listeners hear of it.
    at(7, 22, 0);
    for (int i = 0; i < 3; ++i) {
        finishSession();
        finishSession();
    }
    ASSERT_EQ(timer->todayPomodoros(), 3);
    QSignalSpy spy(timer.get(), &TimerProvider::changed);
    at(8, 0, 1);
    EXPECT_EQ(timer->todayPomodoros(), 0);
    timer->checkDate();
    EXPECT_EQ(spy.count(), 1);
    timer->checkDate();
    EXPECT_EQ(spy.count(), 1) << "only a new day is news";
    finishSession();
    EXPECT_EQ(timer->totalSeconds(), 5 * 60) << "the day's first session: a short break";
    EXPECT_EQ(prefs->getInt("todayPomodoros_2026-03-08"), 1);
    EXPECT_EQ(prefs->getInt("todayPomodoros_2026-03-07"), 3);
    finishSession();

    // Running across midnight, with nothing to wake the store (a computer asleep): the session
    // that ends after midnight is the new day's first.
    at(8, 22, 0);
    finishSession();
    finishSession();
    finishSession();
    finishSession();
    ASSERT_EQ(timer->todayPomodoros(), 3);
    at(8, 23, 50);
    timer->toggleTimer();
    clock.advanceMs(25 * 60'000); // 00:15
    timer->tick();
    ASSERT_TRUE(timer->isBreak());
    EXPECT_EQ(timer->totalSeconds(), 5 * 60);
    EXPECT_EQ(timer->todayPomodoros(), 1);
    EXPECT_EQ(prefs->getInt("todayPomodoros_2026-03-09"), 1);
    EXPECT_EQ(prefs->getInt("todayPomodoros_2026-03-08"), 3);
    EXPECT_EQ(timer->pomodorosCompleted(), 7);
}

TEST_F(TimerFixture, HandEditedNumbersFallBackOrAreClampedWithOneLogLine) {
    struct Case {
        const char* json; // members of the file besides the prefix
        const char* shown;
        int completed;
        int today;
    } cases[] = {
        {R"("timerTotalSeconds": 0, "timerRemainingSeconds": 0)", "25:00", 0, 0},
        {R"("timerTotalSeconds": -60, "timerRemainingSeconds": 30)", "25:00", 0, 0},
        {R"("timerTotalSeconds": 1e300, "timerRemainingSeconds": 5)", "25:00", 0, 0},
        {R"("timerTotalSeconds": 600, "timerRemainingSeconds": 9000)", "10:00", 0, 0},
        {R"("timerTotalSeconds": 600, "timerRemainingSeconds": -1)", "10:00", 0, 0},
        {R"("pomodorosCompleted": 9223372036854775807, "todayPomodoros_2026-03-07": -4)", "25:00",
         1'000'000'000, 0},
        {R"("pomodorosCompleted": "many", "todayPomodoros_2026-03-07": 2.5)", "25:00", 0, 0},
    };
    for (const auto& c : cases) {
        timer.reset();
        prefs.reset();
        QString text = QString::fromUtf8(c.json);
        text.replace(QStringLiteral("\"timer"), QStringLiteral("\"qb.timer"))
            .replace(QStringLiteral("\"pomodoros"), QStringLiteral("\"qb.pomodoros"))
            .replace(QStringLiteral("\"today"), QStringLiteral("\"qb.today"));
        QFile f(dir.filePath("p.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{" + text.toUtf8() + "}");
        f.close();
        log.lines.clear();
        prefs = std::make_unique<PreferenceStore>(dir.filePath("p.json"), log);
        timer = std::make_unique<TimerProvider>(*prefs, clock, keepAwake);
        qbtest::drainEvents();
        EXPECT_EQ(shown(), c.shown) << c.json;
        EXPECT_EQ(timer->pomodorosCompleted(), c.completed) << c.json;
        EXPECT_EQ(timer->todayPomodoros(), c.today) << c.json;
        ASSERT_EQ(log.lines.size(), 1) << c.json;
        EXPECT_TRUE(
            log.lines[0].startsWith("Stored values out of range, using defaults or limits: "))
            << log.lines[0].toStdString();
        // A session of the length shown runs its length; it never completes at once.
        timer->toggleTimer();
        advance(1'000);
        EXPECT_TRUE(timer->isRunning()) << c.json;
        EXPECT_FALSE(timer->isBreak()) << c.json;
    }
}

TEST_F(TimerFixture, MoreTimeMovesTheEndOfARunningSessionAndItsStoredEnd) {
    using E = TimerProvider::Extension;
    EXPECT_FALSE(timer->canExtend()); // nothing runs or has just ended
    EXPECT_EQ(timer->extend(5), E::nothingToExtend);
    timer->toggleTimer();
    advance(20 * 60'000);
    const qint64 storedEnd = *prefs->getInt("timerEndTime");
    EXPECT_EQ(timer->extend(5), E::extended);
    EXPECT_EQ(shown(), "10:00");
    EXPECT_EQ(timer->totalSeconds(), 30 * 60);
    EXPECT_NEAR(timer->progress(), 600.0 / 1800, 1e-9);
    EXPECT_EQ(*prefs->getInt("timerEndTime"), storedEnd + 5 * 60'000);
    // Quit while it runs: back paused at the length it started with, the added minutes kept.
    restart();
    EXPECT_EQ(shown(), "30:00");
    EXPECT_EQ(timer->totalSeconds(), 30 * 60);
    timer->toggleTimer();
    advance(20 * 60'000);
    // A session never grows beyond what a restart can take back.
    EXPECT_EQ(timer->extend(151), E::tooLong);
    EXPECT_EQ(timer->totalSeconds(), 30 * 60);
    timer->toggleTimer();
    EXPECT_FALSE(timer->canExtend()); // a paused session is started again, not extended
    EXPECT_EQ(timer->extend(5), E::nothingToExtend);
    timer->toggleTimer();
    advance(10 * 60'000);
    EXPECT_EQ(timer->finishedSessionSeconds(), 30 * 60); // what ran
    EXPECT_EQ(timer->finishedCountedSeconds(), 0);
    EXPECT_EQ(timer->todayPomodoros(), 1);
}

TEST_F(TimerFixture, AJustFinishedSessionTakenUpAgainIsCountedOnce) {
    timer->setUserDurations(25, 5, 2, 15);
    std::vector<std::pair<bool, int>> ends; // kind, counted seconds
    timer->onComplete = [&] {
        ends.emplace_back(timer->isBreak(), timer->finishedCountedSeconds());
    };
    finishSession();
    ASSERT_TRUE(timer->isBreak());
    EXPECT_TRUE(timer->canExtend());
    EXPECT_EQ(timer->extend(5), TimerProvider::Extension::extended);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_FALSE(timer->isBreak());
    EXPECT_EQ(shown(), "05:00");
    EXPECT_EQ(timer->totalSeconds(), 30 * 60);
    EXPECT_EQ(timer->todayPomodoros(), 1); // counted at its first end, not undone
    // The continuation survives a restart (paused) and still counts once at its end.
    advance(60'000);
    restart();
    timer->setUserDurations(25, 5, 2, 15);
    timer->onComplete = [&] {
        ends.emplace_back(timer->isBreak(), timer->finishedCountedSeconds());
    };
    EXPECT_EQ(shown(), "05:00"); // the time of its last start
    finishSession();
    EXPECT_EQ(timer->finishedSessionSeconds(), 30 * 60);
    EXPECT_EQ(timer->todayPomodoros(), 1);
    EXPECT_EQ(timer->pomodorosCompleted(), 1);
    EXPECT_EQ(timer->totalSeconds(), 5 * 60); // the short break that was waiting
    EXPECT_FALSE(prefs->contains("timerCountedSeconds"));
    // A break taken up again is a break once more; the next focus session counts as usual.
    finishSession();
    EXPECT_EQ(timer->extend(2), TimerProvider::Extension::extended);
    EXPECT_TRUE(timer->isBreak());
    EXPECT_EQ(shown(), "02:00");
    advance(2 * 60'000);
    finishSession();
    EXPECT_EQ(timer->todayPomodoros(), 2);
    EXPECT_TRUE(timer->isLongBreak());
    EXPECT_EQ(ends, (std::vector<std::pair<bool, int>>{
                        {false, 0}, {false, 1500}, {true, 0}, {true, 0}, {false, 0}}));
}

TEST_F(TimerFixture, TheFinishedSessionCanBeTakenUpOnlyUntilTheTimerIsTouched) {
    const std::vector<std::pair<const char*, std::function<void()>>> touches = {
        {"start", [&] { timer->toggleTimer(); }},
        {"reset", [&] { timer->resetTimer(25); }},
        {"skip", [&] { timer->skipSession(25, 5); }},
        {"length", [&] { timer->setDuration(30); }},
        {"restart", [&] { restart(); }},
    };
    for (const auto& [name, touch] : touches) {
        SCOPED_TRACE(name);
        timer->resetTimer(25);
        finishSession();
        ASSERT_TRUE(timer->canExtend());
        touch();
        if (timer->isRunning())
            timer->toggleTimer(); // the next session, started: pausing it ends all running
        EXPECT_FALSE(timer->canExtend());
        EXPECT_EQ(timer->extend(5), TimerProvider::Extension::nothingToExtend);
    }
}
