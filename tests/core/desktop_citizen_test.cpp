// The program beside the desktop, on the root alone: the notification at a session's end, a
// session that ended while the computer slept, and the commands and status for other programs.
#include "core/root_fixture.h"

#include "platform/notifier.h"
#include "platform/single_instance.h"
#include "platform/sleep_monitor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMinute = 60 * 1000;

class RecordingNotifier final : public qb::Notifier {
public:
    void show(const qb::Notice& notice) override { shown.append(notice); }
    void choose() { emit actionInvoked(); }
    void chooseSecond() { emit secondActionInvoked(); }
    QList<qb::Notice> shown;
};

// Stands in for the link to other programs: ask() delivers a command as if from outside, and the
// published statuses are kept for the tests to read.
class FakeInstance final : public qb::SingleInstance {
public:
    bool claim() override { return true; }
    bool activateRunning(const QString&) override { return false; }
    void publishStatus(const qb::RemoteStatus& status) override {
        // A status equal to the last one is not kept, so the length of the list counts changes,
        // not calls.
        if (published.isEmpty() || !(published.last() == status))
            published.append(status);
    }
    void ask(qb::RemoteCommand command) { emit commandRequested(command); }
    QList<qb::RemoteStatus> published;
};

class FakeSleep final : public qb::SleepMonitor {
public:
    void wake() { emit resumed(); }
};

class DesktopCitizen : public qbtest::RootTest {
protected:
    // Called by start() before the root is built. Ownership of the notifier and the sleep monitor
    // moves into the environment, so plain pointers are taken first; the instance stays a member
    // here and only its address is passed.
    void customize(qb::AppEnvironment& env) override {
        auto n = std::make_unique<RecordingNotifier>();
        notifier = n.get();
        env.notifier = std::move(n);
        auto s = std::make_unique<FakeSleep>();
        sleep = s.get();
        env.sleepMonitor = std::move(s);
        env.instance = &instance;
    }
    void SetUp() override {
        // Builds the app, so it has to come before the lines that use it.
        RootTest::SetUp();
        app->sessionRecorder().registerTimerCallbacks();
        app->sessionNotices();
        app->remoteControl();
    }
    RecordingNotifier* notifier = nullptr;
    FakeSleep* sleep = nullptr;
    FakeInstance instance;
};

// Follows one focus session and its break through their notices, then goes on to the fourth focus
// session, where the text changes to the long break.
TEST_F(DesktopCitizen, EachEndIsAnnouncedWithWhatComesNextAndItsActionStartsIt) {
    runSession();
    ASSERT_EQ(notifier->shown.size(), 1);
    EXPECT_EQ(notifier->shown[0].title, QStringLiteral("Focus session complete"));
    EXPECT_EQ(notifier->shown[0].body, QStringLiteral("Next: a 5-minute break"));
    EXPECT_EQ(notifier->shown[0].actionLabel, QStringLiteral("Start break"));

    notifier->choose();
    EXPECT_TRUE(app->timer().isRunning());
    EXPECT_TRUE(app->timer().isBreak());
    notifier->choose(); // already running: the action changes nothing
    EXPECT_TRUE(app->timer().isRunning());

    // The break was started by the notice's action, so only the clock and a tick are needed to end
    // it.
    clock.advanceMs(5 * kMinute);
    app->timer().tick();
    ASSERT_EQ(notifier->shown.size(), 2);
    EXPECT_EQ(notifier->shown[1].title, QStringLiteral("Break is over"));
    EXPECT_EQ(notifier->shown[1].body, QStringLiteral("Next: 25 minutes of focus"));
    EXPECT_EQ(notifier->shown[1].actionLabel, QStringLiteral("Start focus"));

    // The fourth focus session of the day leads to the long break.
    app->timer().skipSession(25, 5);
    app->timer().resetTimer(25);
    // One focus session ran above and three run here, which makes four. The break after each is
    // skipped, so the last notice is that of the fourth session.
    for (int i = 0; i < 3; ++i) {
        runSession();
        app->timer().skipSession(25, 5);
    }
    EXPECT_EQ(notifier->shown.last().body, QStringLiteral("Next: a 15-minute long break"));
}

// Being at the window or having notifications off is each enough to silence the notice; it takes
// neither for one to appear.
TEST_F(DesktopCitizen, NothingIsAnnouncedToAUserWhoLooksOrWhoTurnedItOff) {
    struct Case {
        const char* name;
        bool looking;
        bool notificationsOn;
        bool shown;
    } cases[] = {{"looking at the window", true, true, false},
                 {"turned off", false, false, false},
                 {"away and on", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier->shown.clear();
        app->sessionNotices().userIsLooking = [&c] { return c.looking; };
        app->desktopOptions().setNotifications(c.notificationsOn);
        // Each round leaves a finished session behind, so the timer is set back before the next.
        app->timer().resetTimer(25);
        runSession();
        EXPECT_EQ(notifier->shown.size(), c.shown ? 1 : 0);
    }
    // The last case turned notifications on, and the choice must have reached the stored
    // preferences.
    EXPECT_EQ(app->prefs().getBool(QStringLiteral("notifications")), true);
}

TEST_F(DesktopCitizen, ASessionThatEndedInASleepFinishesOnceAtTheWake) {
    app->timer().toggleTimer();
    // The machine sleeps through the end: no tick runs until it wakes two hours later.
    clock.advanceMs(25 * kMinute + 120 * kMinute);
    // The wake alone has to finish the session; no tick has been made since the clock moved.
    sleep->wake();
    qbtest::drainEvents();
    EXPECT_FALSE(app->timer().isRunning());
    EXPECT_TRUE(app->timer().isBreak());
    EXPECT_EQ(app->history().todayPomodoros(), 1);
    // The planned 25 minutes count, not the 145 that passed on the clock.
    EXPECT_EQ(app->history().todayFocusTime(), 25 * kMinute);
    EXPECT_EQ(players->alert().calls.filter(QStringLiteral("play")).size(), 1);
    ASSERT_EQ(notifier->shown.size(), 1);
    EXPECT_EQ(notifier->shown[0].body, QStringLiteral("It ended while the computer was asleep. "
                                                      "Next: a 5-minute break"));

    // Later ticks and wakes find nothing more to do.
    sleep->wake();
    app->timer().tick();
    qbtest::drainEvents();
    EXPECT_EQ(app->history().todayPomodoros(), 1);
    EXPECT_EQ(players->alert().calls.filter(QStringLiteral("play")).size(), 1);
    EXPECT_EQ(notifier->shown.size(), 1);
}

// Runs toggle, skip and reset through the fake instance and checks both the timer and the status
// published after each step.
TEST_F(DesktopCitizen, CommandsFromOutsideDoWhatTheWindowsGesturesDo) {
    qb::TimerProvider& t = app->timer();
    ASSERT_FALSE(instance.published.isEmpty());
    // 25 minutes are 1500 seconds; the last number is today's count of focus sessions, still 0.
    EXPECT_EQ(instance.published.last(),
              (qb::RemoteStatus{QStringLiteral("ready"), QStringLiteral("focus"), 1500, 0}));

    instance.ask(qb::RemoteCommand::skip); // a focus session is never skipped
    EXPECT_FALSE(t.isBreak());
    instance.ask(qb::RemoteCommand::toggle);
    EXPECT_TRUE(t.isRunning());
    EXPECT_EQ(instance.published.last().state, QStringLiteral("running"));
    clock.advanceMs(1500);
    t.tick();
    // 1.5 of 1500 seconds are gone; the 1498.5 left are published as 1498.
    EXPECT_EQ(instance.published.last().secondsLeft, 1498);
    const qsizetype before = instance.published.size();
    // Now 1498.484 seconds are left, still 1498 when cut to whole seconds.
    clock.advanceMs(16);
    t.tick(); // the same second: nothing new to tell
    EXPECT_EQ(instance.published.size(), before);

    instance.ask(qb::RemoteCommand::toggle);
    EXPECT_EQ(instance.published.last().state, QStringLiteral("paused"));
    instance.ask(qb::RemoteCommand::reset);
    EXPECT_EQ(instance.published.last(),
              (qb::RemoteStatus{QStringLiteral("ready"), QStringLiteral("focus"), 1500, 0}));

    runSession();
    // The break is up next but not started: 5 minutes are 300 seconds, and today's count is now 1.
    EXPECT_EQ(instance.published.last(),
              (qb::RemoteStatus{QStringLiteral("ready"), QStringLiteral("break"), 300, 1}));
    instance.ask(qb::RemoteCommand::skip);
    EXPECT_FALSE(t.isBreak());
    for (int i = 0; i < 3; ++i) {
        runSession();
        // The break after the last round is kept, so the status read below is that of the long
        // break.
        if (i < 2)
            instance.ask(qb::RemoteCommand::skip);
    }
    EXPECT_EQ(instance.published.last().kind, QStringLiteral("longBreak"));
    // One session before the loop and three inside it.
    EXPECT_EQ(instance.published.last().todayCount, 4);
}

// More time from outside: the request's minutes, and a refusal when nothing runs or has just
// ended, or when the session would grow beyond three hours.
TEST_F(DesktopCitizen, MoreTimeFromOutsideExtendsTheRunningOrJustEndedSession) {
    qb::TimerProvider& t = app->timer();
    const QString nothing =
        QStringLiteral("Quibora has no running or just-ended session to extend");
    EXPECT_EQ(instance.answerExtend(5), nothing);
    EXPECT_EQ(instance.answerExtend(0), QStringLiteral("Quibora adds 1 to 180 minutes at a time"));
    t.toggleTimer();
    EXPECT_EQ(instance.answerExtend(5), QString());
    EXPECT_EQ(instance.published.last().secondsLeft, 30 * 60);
    EXPECT_EQ(instance.answerExtend(180),
              QStringLiteral("Quibora cannot make a session longer than 180 minutes"));
    clock.advanceMs(30 * kMinute);
    t.tick();
    qbtest::drainEvents();
    EXPECT_EQ(instance.published.last().kind, QStringLiteral("break"));
    EXPECT_EQ(instance.answerExtend(5), QString()); // the focus session again
    EXPECT_EQ(instance.published.last(),
              (qb::RemoteStatus{QStringLiteral("running"), QStringLiteral("focus"), 300, 1}));
    clock.advanceMs(5 * kMinute);
    t.tick();
    qbtest::drainEvents();
    EXPECT_EQ(app->history().todayPomodoros(), 1);
    EXPECT_EQ(app->history().todayFocusTime(), 35 * kMinute);
    t.toggleTimer(); // the break starts: the focus session is no longer there to take up
    t.toggleTimer();
    EXPECT_EQ(instance.answerExtend(5), nothing);
}

// The notice's second action, where chosen: five more minutes for the session that ended.
TEST_F(DesktopCitizen, TheNoticeOffersMoreTimeOnlyWhereChosen) {
    qb::TimerProvider& t = app->timer();
    runSession();
    ASSERT_EQ(notifier->shown.size(), 1);
    EXPECT_TRUE(notifier->shown[0].secondActionLabel.isEmpty());

    app->desktopOptions().setNotificationMoreTime(true);
    EXPECT_EQ(app->prefs().getBool(QStringLiteral("notificationMoreTime")), true);
    t.resetTimer(25);
    runSession();
    ASSERT_EQ(notifier->shown.size(), 2);
    EXPECT_EQ(notifier->shown[1].secondActionLabel, QStringLiteral("+5 min"));
    notifier->chooseSecond();
    EXPECT_TRUE(t.isRunning());
    EXPECT_FALSE(t.isBreak());
    EXPECT_EQ(t.remainingSeconds(), 5 * 60);
    clock.advanceMs(5 * kMinute);
    t.tick();
    qbtest::drainEvents();
    EXPECT_EQ(app->history().todayPomodoros(), 2);
    EXPECT_EQ(app->history().todayFocusTime(), 55 * kMinute);
    // Once the break has been started from the notice, its second action has nothing to add to.
    ASSERT_EQ(notifier->shown.size(), 3);
    notifier->choose();
    t.toggleTimer();
    notifier->chooseSecond();
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.totalSeconds(), 5 * 60);
}

// A break that starts by itself needs no button to start it; a focus session that does not
// still offers its own.
TEST_F(DesktopCitizen, ANextSessionThatStartsByItselfIsOfferedNoStartButton) {
    app->settings().setAutoStartBreaks(true);
    runSession();
    qbtest::drainEvents();
    ASSERT_EQ(notifier->shown.size(), 1);
    EXPECT_TRUE(notifier->shown[0].actionLabel.isEmpty());
    EXPECT_EQ(notifier->shown[0].body, QStringLiteral("Next: a 5-minute break"));
    ASSERT_TRUE(app->timer().isRunning());
    clock.advanceMs(5 * kMinute);
    app->timer().tick();
    ASSERT_EQ(notifier->shown.size(), 2);
    EXPECT_EQ(notifier->shown[1].actionLabel, QStringLiteral("Start focus"));
}

} // namespace
