#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/session_recorder.h"
#include "root/quibora_app.h"

#include "core/root_fixture.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr qint64 kMinute = 60 * 1000;

using SessionRecorderTest = qbtest::RootTest;

TEST_F(SessionRecorderTest, AFinishedFocusSessionIsRecordedAndAnnouncedWithoutAnyView) {
    qb::SessionRecorder& recorder = app->sessionRecorder();
    QList<QString> events;
    // Both signals write to one list, so the test can check their order as well as their number.
    QObject::connect(
        &recorder, &qb::SessionRecorder::achievementUnlocked,
        [&](const qb::Achievement& a) { events.append(QStringLiteral("unlocked ") + a.id); });
    QObject::connect(&recorder, &qb::SessionRecorder::focusSessionRecorded,
                     [&] { events.append(QStringLiteral("recorded")); });
    recorder.registerTimerCallbacks();
    recorder.registerTimerCallbacks(); // a second registration changes nothing
    app->settings().setCategory(QStringLiteral("Work"));
    app->settings().setFocusDuration(30);

    runSession();
    EXPECT_EQ(app->history().todayPomodoros(), 1);
    // The session that ran was 25 minutes long; the 30 set meanwhile are the next session's.
    EXPECT_EQ(app->history().todayFocusTime(), 25 * kMinute);
    EXPECT_EQ(app->history().todayEntry()->categories, QStringList{"Work"});
    EXPECT_EQ(app->achievements().totalPomodoros(), 1);
    EXPECT_EQ(app->prefs().getInt("totalCompletedSessions"), 1);
    EXPECT_EQ(recorder.completedSessions(), 1);
    // The achievement is announced before the session is reported as recorded.
    EXPECT_EQ(events, (QList<QString>{"unlocked first_focus", "recorded"}));
    EXPECT_EQ(players->alert().calls.filter(QStringLiteral("play")).size(), 1);

    // A break only sounds the alert.
    ASSERT_TRUE(app->timer().isBreak());
    runSession();
    EXPECT_EQ(app->history().todayPomodoros(), 1);
    EXPECT_EQ(app->achievements().totalPomodoros(), 1);
    EXPECT_EQ(recorder.completedSessions(), 1);
    EXPECT_EQ(events.size(), 2);
    // One alert for the focus session and one for the break.
    EXPECT_EQ(players->alert().calls.filter(QStringLiteral("play")).size(), 2);

    // The next focus session counts on from the stored total and unlocks nothing new.
    runSession();
    EXPECT_EQ(recorder.completedSessions(), 2);
    EXPECT_EQ(events, (QList<QString>{"unlocked first_focus", "recorded", "recorded"}));
}

TEST_F(SessionRecorderTest, TheCountContinuesFromWhatIsStoredAndSurvivesARestart) {
    // Stored before the recorder is first asked for, so that it starts from 41 and the session
    // makes 42.
    app->prefs().setInt(QStringLiteral("totalCompletedSessions"), 41);
    app->sessionRecorder().registerTimerCallbacks();
    runSession();
    EXPECT_EQ(app->sessionRecorder().completedSessions(), 42);
    // The old root is gone before start() builds a new one on the same data folder. No callbacks
    // are registered this time, so the 42 can come only from what was stored.
    app.reset();
    start();
    EXPECT_EQ(app->sessionRecorder().completedSessions(), 42);
}

// The daily-goal achievement as the root wires it: today's sessions in the history against the
// current category's goal; a goal of 0 is never reached.
TEST_F(SessionRecorderTest, TheDailyGoalIsTodaysSessionsAgainstTheCategorysGoal) {
    for (const int goal : {2, 0}) {
        SCOPED_TRACE(goal);
        QTemporaryDir fresh;
        // Each goal gets a root on an empty folder; otherwise first_focus would already be
        // unlocked in the second round.
        app.reset();
        dataDir = fresh.path();
        start();
        app->settings().setDailyGoal(goal);
        qb::SessionRecorder& recorder = app->sessionRecorder();
        QStringList unlocked;
        QObject::connect(&recorder, &qb::SessionRecorder::achievementUnlocked,
                         [&](const qb::Achievement& a) { unlocked.append(a.id); });
        recorder.registerTimerCallbacks();
        runSession(); // focus
        runSession(); // break
        runSession(); // focus: the second of the day
        // With a goal of 2, the second focus session reaches it; the break in between does not
        // count. With 0, just the first-session achievement comes.
        EXPECT_EQ(unlocked, goal == 2 ? (QStringList{"first_focus", "daily_goal"})
                                      : QStringList{"first_focus"});
        // Ends the root while its folder still exists; the temporary folder is removed when the
        // round ends.
        app.reset();
    }
}

TEST_F(SessionRecorderTest, ARecorderThatIsGoneLeavesTheTimerWithoutCallbacks) {
    // Built apart from the app's own recorder, so that the test can end its life while the timer
    // lives on.
    auto recorder =
        std::make_unique<qb::SessionRecorder>(app->timer(), app->settings(), app->history(),
                                              app->achievements(), app->audio(), app->prefs());
    recorder->registerTimerCallbacks();
    recorder.reset();
    runSession();
    // The timer still finishes the session by itself, but nothing is recorded, because the
    // callbacks went away with the recorder.
    EXPECT_FALSE(app->timer().isRunning());
    EXPECT_EQ(app->history().todayPomodoros(), 0);
}

} // namespace

// More time for a session that had already ended: the history gets the minutes that ran in
// all, and the session, the count, the streak and the achievements count it once.
TEST_F(SessionRecorderTest, ASessionTakenUpAgainAfterItsEndAddsOnlyItsMinutes) {
    qb::SessionRecorder& recorder = app->sessionRecorder();
    int recorded = 0;
    QObject::connect(&recorder, &qb::SessionRecorder::focusSessionRecorded, [&] { ++recorded; });
    recorder.registerTimerCallbacks();
    runSession();
    qb::TimerProvider& t = app->timer();
    ASSERT_EQ(t.extend(5), qb::TimerProvider::Extension::extended);
    clock.advanceMs(5 * kMinute);
    t.tick();
    qbtest::drainEvents();
    EXPECT_TRUE(t.isBreak());
    EXPECT_EQ(app->history().todayPomodoros(), 1);
    EXPECT_EQ(app->history().todayFocusTime(), 30 * kMinute);
    EXPECT_EQ(app->history().currentStreak(), 1);
    EXPECT_EQ(app->achievements().totalPomodoros(), 1);
    EXPECT_EQ(recorder.completedSessions(), 1);
    EXPECT_EQ(t.todayPomodoros(), 1);
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(players->alert().calls.filter(QStringLiteral("play")).size(), 2); // each end sounds

    // Extended while it runs, the session is recorded once with all its minutes.
    runSession(); // the break
    t.toggleTimer();
    clock.advanceMs(20 * kMinute);
    ASSERT_EQ(t.extend(5), qb::TimerProvider::Extension::extended);
    clock.advanceMs(10 * kMinute);
    t.tick();
    qbtest::drainEvents();
    EXPECT_EQ(app->history().todayPomodoros(), 2);
    EXPECT_EQ(app->history().todayFocusTime(), 60 * kMinute);
    EXPECT_EQ(recorder.completedSessions(), 2);
    EXPECT_EQ(recorded, 2);
}

// Each of the two choices starts its kind of session when the other kind ends, and nothing
// else; a session found finished long after its end (a sleep) waits for the user.
TEST_F(SessionRecorderTest, TheNextSessionStartsByItselfWhereTheCategorySaysSo) {
    struct Case {
        bool breaks, focus;
        bool breakStarts, focusStarts;
    } cases[] = {{false, false, false, false},
                 {true, false, true, false},
                 {false, true, false, true},
                 {true, true, true, true}};
    app->sessionRecorder().registerTimerCallbacks();
    qb::TimerProvider& t = app->timer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.breaks << c.focus);
        app->settings().setAutoStartBreaks(c.breaks);
        app->settings().setAutoStartFocus(c.focus);
        t.resetTimer(25);
        runSession();
        EXPECT_TRUE(t.isBreak());
        EXPECT_EQ(t.isRunning(), c.breakStarts);
        if (!t.isRunning())
            t.toggleTimer();
        clock.advanceMs(qint64(t.totalSeconds()) * 1000);
        t.tick();
        qbtest::drainEvents();
        EXPECT_FALSE(t.isBreak());
        EXPECT_EQ(t.isRunning(), c.focusStarts);
    }
    // Asleep through the end: the break waits.
    t.resetTimer(25);
    t.toggleTimer();
    clock.advanceMs(25 * kMinute + qb::SessionRecorder::kAutoStartWithinMs + 1000);
    t.tick();
    qbtest::drainEvents();
    EXPECT_TRUE(t.isBreak());
    EXPECT_FALSE(t.isRunning());
}
