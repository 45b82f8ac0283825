#include "platform/idle_monitor.h"
#include "providers/away_watcher.h"
#include "root/quibora_app.h"

#include "core/root_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMinute = 60 * 1000;

// The desktop's idle time on the test's clock: input() is the user touching a key. With
// `watches`, it tells of the next input at once, as GNOME's idle monitor does.
class FakeIdleMonitor final : public qb::IdleMonitor {
public:
    FakeIdleMonitor(const qb::Clock& clock, bool watches) : _clock(clock), _watches(watches) {}
    void start() override { emit ready(); }
    bool available() const override { return true; }
    void query() override {
        ++queries;
        emit idleTime(_clock.sinceBootMs() - _lastInput);
    }
    bool watchNextInput() override {
        _watching = _watches;
        return _watches;
    }
    void input() {
        _lastInput = _clock.sinceBootMs();
        if (std::exchange(_watching, false))
            emit userActive();
    }
    int queries = 0;

private:
    const qb::Clock& _clock;
    bool _watches;
    bool _watching = false;
    qint64 _lastInput = 0;
};

class AwayTest : public qbtest::RootTest {
protected:
    void customize(qb::AppEnvironment& env) override {
        auto monitor = std::make_unique<FakeIdleMonitor>(clock, watches);
        idle = monitor.get();
        env.idleMonitor = std::move(monitor);
    }
    void SetUp() override {
        RootTest::SetUp();
        app->desktopOptions().setAwayAfterMinutes(5);
        app->sessionRecorder().registerTimerCallbacks();
        app->awayWatcher().start();
        idle->input();
    }
    // One minute passes: the timer ticks, and the watcher asks if it planned to.
    void minutes(int n, bool typing = false) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(kMinute);
            if (typing)
                idle->input();
            app->timer().tick();
            qbtest::drainEvents();
            if (app->awayWatcher().pollMs() == qb::AwayWatcher::kPollMs)
                idle->query();
            qbtest::drainEvents();
        }
    }
    qint64 focusMinutes() { return app->history().todayFocusTime() / kMinute; }
    // The program ends and starts again on the same data.
    void restartKeeping() {
        app.reset();
        start();
        app->sessionRecorder().registerTimerCallbacks();
        app->awayWatcher().start();
        idle->input();
    }

    bool watches = false;
    FakeIdleMonitor* idle = nullptr;
};

TEST_F(AwayTest, EachAnswerRecordsWhatWasReallySpent) {
    using A = qb::AwayWatcher::Answer;
    struct Case {
        A answer;
        qint64 recorded; // minutes of the 25-minute session in the history
    };
    // Five minutes of work, twelve away, then back.
    for (const Case c : {Case{A::keep, 25}, Case{A::discard, 13}, Case{A::pauseNow, 25}}) {
        SCOPED_TRACE(int(c.answer));
        qb::TimerProvider& t = app->timer();
        qb::AwayWatcher& away = app->awayWatcher();
        const qint64 before = focusMinutes();
        t.resetTimer(25);
        t.toggleTimer();
        minutes(5, true);
        minutes(12);
        EXPECT_FALSE(away.pendingMinutes()) << "asked before the user came back";
        idle->input();
        minutes(1);
        ASSERT_EQ(away.pendingMinutes(), 12);
        away.answer(c.answer);
        EXPECT_FALSE(away.pendingMinutes());
        if (c.answer == A::pauseNow) {
            // Paused with the time it had when the user left.
            EXPECT_FALSE(t.isRunning());
            EXPECT_EQ(t.remainingSeconds(), 20 * 60);
            t.toggleTimer();
            minutes(20, true);
        } else {
            if (c.answer == A::discard) {
                // The discarded minutes outlive a restart, and the session still counts.
                t.toggleTimer();
                restartKeeping();
                app->timer().toggleTimer();
            }
            minutes(7, true);
        }
        EXPECT_TRUE(app->timer().isBreak());
        EXPECT_EQ(focusMinutes() - before, c.recorded);
    }
    EXPECT_EQ(app->history().todayPomodoros(), 3);
    EXPECT_EQ(app->timer().pomodorosCompleted(), 3);
}

TEST_F(AwayTest, AwayThroughTheEndRecordsTheSessionAsEndingWhenTheUserLeft) {
    using A = qb::AwayWatcher::Answer;
    for (const auto& [answer, recorded] : {std::pair{A::keep, 25}, std::pair{A::discard, 18}}) {
        qb::TimerProvider& t = app->timer();
        qb::AwayWatcher& away = app->awayWatcher();
        const qint64 before = focusMinutes();
        t.resetTimer(25);
        t.toggleTimer();
        minutes(18, true);
        minutes(14); // the session ends after seven of them
        EXPECT_TRUE(t.isBreak());
        EXPECT_EQ(focusMinutes() - before, 25);
        EXPECT_FALSE(away.canPause()); // nothing runs
        idle->input();
        minutes(1);
        ASSERT_EQ(away.pendingMinutes(), 14);
        away.answer(answer);
        away.answer(A::discard); // answered already: nothing more
        EXPECT_EQ(focusMinutes() - before, recorded);
    }
    EXPECT_EQ(app->history().todayPomodoros(), 2);
}

TEST_F(AwayTest, NothingIsAskedWhereNoFocusRunsOrTheQuestionIsOff) {
    qb::AwayWatcher& away = app->awayWatcher();
    qb::TimerProvider& t = app->timer();
    EXPECT_EQ(away.pollMs(), -1); // nothing runs
    t.toggleTimer();
    EXPECT_EQ(away.pollMs(), qb::AwayWatcher::kPollMs);
    t.toggleTimer();
    EXPECT_EQ(away.pollMs(), -1); // paused
    app->desktopOptions().setAwayAfterMinutes(0);
    t.toggleTimer();
    EXPECT_EQ(away.pollMs(), -1);
    const int asked = idle->queries;
    minutes(25);
    EXPECT_EQ(idle->queries, asked);
    EXPECT_FALSE(away.pendingMinutes());
    EXPECT_EQ(focusMinutes(), 25);
    // A break never asks either.
    app->desktopOptions().setAwayAfterMinutes(5);
    t.toggleTimer();
    EXPECT_TRUE(t.isBreak() && t.isRunning());
    EXPECT_EQ(away.pollMs(), -1);
}

class AwayWatchTest : public AwayTest {
protected:
    void customize(qb::AppEnvironment& env) override {
        watches = true;
        AwayTest::customize(env);
    }
};

TEST_F(AwayWatchTest, TheDesktopsWatchTellsOfTheReturnAtOnce) {
    qb::AwayWatcher& away = app->awayWatcher();
    app->timer().toggleTimer();
    minutes(10);
    // Known away: the watch waits for the input, nothing asks meanwhile.
    EXPECT_EQ(away.pollMs(), -1);
    idle->input();
    EXPECT_EQ(away.pendingMinutes(), 10);
}

void startsWhenBack(qb::QuiboraApp& app, FakeIdleMonitor& idle, qb::FakeClock& clock,
                    const std::function<void(int)>& minutes) {
    qb::TimerProvider& t = app.timer();
    app.settings().setStartFocusWhenBack(true);
    app.settings().setAutoStartFocus(true);
    app.settings().setAutoStartBreaks(true);
    t.toggleTimer();
    minutes(25);
    ASSERT_TRUE(t.isBreak() && t.isRunning());
    minutes(5);
    // The break is over; the focus session waits for the user.
    EXPECT_FALSE(t.isBreak());
    EXPECT_FALSE(t.isRunning());
    EXPECT_NE(app.awayWatcher().pollMs(), qb::AwayWatcher::kPollMs);
    clock.advanceMs(3000);
    idle.input();
    // Without the desktop's watch, the next ask (a few seconds on) finds the input.
    if (app.awayWatcher().pollMs() == qb::AwayWatcher::kWaitPollMs)
        idle.query();
    qbtest::drainEvents();
    EXPECT_TRUE(t.isRunning());
    EXPECT_FALSE(t.isBreak());
}

TEST_F(AwayTest, FocusStartsWhenTheUserIsBack) {
    startsWhenBack(*app, *idle, clock, [this](int n) { minutes(n, false); });
}

TEST_F(AwayWatchTest, FocusStartsAtTheFirstInputTheWatchTells) {
    startsWhenBack(*app, *idle, clock, [this](int n) { minutes(n, false); });
}

} // namespace
