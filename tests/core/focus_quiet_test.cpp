// Silencing the desktop while focusing, on the root alone: when the desktop is asked to hold
// back its notifications and to give them back, on every way a focus session stops running, at
// the end of the program and after a run that was killed.
#include "core/root_fixture.h"

#include "platform/do_not_disturb.h"
#include "platform/notifier.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One log of the desktop's calls, shared by the silencer and the notifier so their order shows.
using CallLog = QStringList;

class RecordingQuiet final : public qb::DoNotDisturb {
public:
    explicit RecordingQuiet(CallLog& log) : _log(log) {}
    void start() override {
        _log << QStringLiteral("start");
        emit ready();
    }
    bool available() const override { return true; }
    void silence() override { _log << QStringLiteral("silence"); }
    void restore() override { _log << QStringLiteral("restore"); }
    void restoreNow() override { _log << QStringLiteral("restoreNow"); }
    void restoreLeftOver() override { _log << QStringLiteral("restoreLeftOver"); }
    void tell(bool on) { emit leftSilenced(on); }

private:
    CallLog& _log;
};

class LoggingNotifier final : public qb::Notifier {
public:
    explicit LoggingNotifier(CallLog& log) : _log(log) {}
    void show(const qb::Notice& n) override {
        _log << (n.urgent ? QStringLiteral("urgent notice") : QStringLiteral("notice"));
    }

private:
    CallLog& _log;
};

class FocusQuietTest : public qbtest::RootTest {
protected:
    void customize(qb::AppEnvironment& env) override {
        auto q = std::make_unique<RecordingQuiet>(calls);
        quiet = q.get();
        env.doNotDisturb = std::move(q);
        env.notifier = std::make_unique<LoggingNotifier>(calls);
    }
    // The root as the program has it after its first frame.
    void begin(bool optionOn) {
        app->sessionRecorder().registerTimerCallbacks();
        app->sessionNotices();
        app->desktopOptions().setSilenceWhileFocusing(optionOn);
        calls.clear();
        app->focusQuiet().start();
    }
    qb::TimerProvider& timer() { return app->timer(); }

    CallLog calls;
    RecordingQuiet* quiet = nullptr;
};

TEST_F(FocusQuietTest, SilencedOnlyWhileAFocusSessionRuns) {
    struct Step {
        const char* what;
        std::function<void()> act;
        CallLog expected;
    };
    const Step steps[] = {
        {"start", [this] { timer().toggleTimer(); }, {"silence"}},
        {"pause", [this] { timer().toggleTimer(); }, {"restore"}},
        {"start again", [this] { timer().toggleTimer(); }, {"silence"}},
        {"reset", [this] { timer().resetTimer(25); }, {"restore"}},
        // Given back before the end's notice, which is urgent: a desktop that has not taken its
        // banners back yet shows it all the same.
        {"to the end", [this] { runSession(); }, {"silence", "restore", "urgent notice"}},
        {"a break runs to its end", [this] { runSession(); }, {"notice"}},
        {"focus, option off",
         [this] {
             timer().toggleTimer();
             app->desktopOptions().setSilenceWhileFocusing(false);
         },
         {"silence", "restore"}},
        {"option on while running",
         [this] { app->desktopOptions().setSilenceWhileFocusing(true); },
         {"silence"}},
        {"skip", [this] { timer().skipSession(25, 5); }, {"restore"}},
    };
    begin(true);
    for (const Step& step : steps) {
        calls.clear();
        step.act();
        qbtest::drainEvents();
        EXPECT_EQ(calls, step.expected) << step.what;
    }
}

TEST_F(FocusQuietTest, TheDefaultTouchesNothing) {
    begin(false);
    timer().toggleTimer();
    timer().toggleTimer();
    runSession();
    app.reset();
    // Not even asked how this desktop could be silenced.
    EXPECT_EQ(calls, CallLog{"notice"});
}

TEST_F(FocusQuietTest, QuittingWhileSilencedGivesBackAtOnce) {
    begin(true);
    timer().toggleTimer();
    calls.clear();
    app.reset();
    EXPECT_EQ(calls, CallLog{"restoreNow"});
}

TEST_F(FocusQuietTest, OnlyARunThatLeftTheDesktopSilencedIsUndoneAtTheNextStart) {
    begin(true);
    timer().toggleTimer();
    // The desktop's own setting is now off: remembered at once, for a kill.
    quiet->tell(true);
    app->prefs().flush();
    QFile file(dataDir + QStringLiteral("/") + QString::fromUtf8(qb::DataLocation::kFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray killedState = file.readAll();
    file.close();
    EXPECT_TRUE(killedState.contains("\"qb.quietLeftOn\": true") ||
                killedState.contains("\"qb.quietLeftOn\":true"))
        << killedState.toStdString();

    // Given back: forgotten, and the next start leaves the desktop alone.
    quiet->tell(false);
    app.reset();
    start();
    begin(true);
    EXPECT_FALSE(app->prefs().getBool(QStringLiteral("quietLeftOn")).has_value());

    // The file as the killed run left it: the next start gives the setting back first.
    app.reset();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(killedState);
    file.close();
    start();
    app->desktopOptions();
    calls.clear();
    app->focusQuiet().start();
    EXPECT_EQ(calls, (CallLog{"start", "restoreLeftOver"}));
    quiet->tell(false);
    EXPECT_FALSE(app->prefs().getBool(QStringLiteral("quietLeftOn")).has_value());
}

} // namespace
