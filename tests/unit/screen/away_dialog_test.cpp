// The question after time away on the timer screen: opened by the watcher's word of the return,
// read by its name, answered from the keyboard, and gone when answered elsewhere (the
// notification).
#include "platform/clock.h"
#include "platform/display_enumerator.h"
#include "platform/idle_monitor.h"
#include "platform/logger.h"
#include "platform/window_manager.h"
#include "providers/away_watcher.h"
#include "root/quibora_app.h"
#include "screens/away_dialog.h"
#include "screens/timer_screen.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/modal_layer.h"

#include "support/test_support.h"
#include "unit/audio/audio_fakes.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Idle since the start: every answer is the whole time the test's clock moved.
class StillIdle final : public qb::IdleMonitor {
public:
    explicit StillIdle(const qb::Clock& clock) : _clock(clock), _since(clock.sinceBootMs()) {}
    void start() override { emit ready(); }
    bool available() const override { return true; }
    void query() override { emit idleTime(_clock.sinceBootMs() - _since); }
    void input() { _since = _clock.sinceBootMs(); }

private:
    const qb::Clock& _clock;
    qint64 _since;
};

class AwayDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qb::AppEnvironment env;
        env.logger = &log;
        env.clock = &clock;
        env.appSupportDir = dir.path();
        env.syncTime = false;
        env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
        env.assetsDir = qbtest::sourceDir() + QStringLiteral("/assets");
        env.audioPlayers = std::make_unique<qbtest::FakeAudioPlayerFactory>();
        auto monitor = std::make_unique<StillIdle>(clock);
        idle = monitor.get();
        env.idleMonitor = std::move(monitor);
        app = std::make_unique<qb::QuiboraApp>(std::move(env));
        displays.setDisplays({{QStringLiteral("one"), QSizeF(1920, 1080), QPointF(0, 0)}});
        qbtest::drainEvents();
        app->settings().markFirstLaunchDone();
        app->desktopOptions().setAwayAfterMinutes(5);
        screen = std::make_unique<qb::TimerScreen>(qb::TimerScreen::Stores::of(*app), app->logo(),
                                                   windowManager, displays);
        screen->setAwayWatcher(app->awayWatcher());
        screen->resize(800, 600);
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        screen->afterFirstFrame();
        app->awayWatcher().start();
        qbtest::drainEvents();
    }
    void TearDown() override {
        screen.reset();
        app.reset();
    }
    // Twelve minutes away from a running focus session, then a key: the question opens.
    qb::AwayDialog* awayAndBack() {
        app->timer().toggleTimer();
        clock.advanceMs(12 * 60'000);
        idle->query();
        idle->input();
        clock.advanceMs(1000);
        idle->query();
        qbtest::waitUntil([&] { return questionOpen(); });
        return screen->awayDialog() ? qobject_cast<qb::AwayDialog*>(screen->awayDialog()->content())
                                    : nullptr;
    }
    // Closing is enough; the layer deletes itself later.
    bool questionOpen() const { return screen->awayDialog() && screen->awayDialog()->isOpen(); }
    void press(int key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key));
    }

    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0)).toMSecsSinceEpoch()};
    StillIdle* idle = nullptr;
    std::unique_ptr<qb::QuiboraApp> app;
    qb::FakeWindowManager windowManager;
    qb::FakeDisplayEnumerator displays;
    std::unique_ptr<qb::TimerScreen> screen;
};

TEST_F(AwayDialogTest, TheKeyboardAnswersAndEscapeKeepsItAll) {
    qb::AwayDialog* dialog = awayAndBack();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->accessibleName(), "Away for 12 minutes");
    EXPECT_EQ(dialog->keepButton()->accessibleName(), "Keep");
    EXPECT_EQ(dialog->discardButton()->accessibleName(), "Discard");
    EXPECT_EQ(dialog->pauseButton()->accessibleName(), "Pause Now");
    EXPECT_TRUE(dialog->pauseButton()->isVisible()); // the session runs
    EXPECT_TRUE(dialog->keepButton()->hasFocus());
    // Tab, Tab, Space: Pause Now, from when the user left.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_TRUE(dialog->pauseButton()->hasFocus());
    press(Qt::Key_Space);
    ASSERT_TRUE(qbtest::waitUntil([&] { return !questionOpen(); }));
    EXPECT_FALSE(app->timer().isRunning());
    EXPECT_EQ(app->timer().remainingSeconds(), 25 * 60);
    EXPECT_FALSE(app->awayWatcher().pendingMinutes());

    // Escape closes the next one as Keep: nothing changes.
    dialog = awayAndBack();
    ASSERT_NE(dialog, nullptr);
    press(Qt::Key_Escape);
    ASSERT_TRUE(qbtest::waitUntil([&] { return !questionOpen(); }));
    EXPECT_TRUE(app->timer().isRunning());
    EXPECT_FALSE(app->awayWatcher().pendingMinutes());
}

TEST_F(AwayDialogTest, AnAnswerFromTheNotificationClosesTheQuestion) {
    ASSERT_NE(awayAndBack(), nullptr);
    app->awayWatcher().answer(qb::AwayWatcher::Answer::discard);
    ASSERT_TRUE(qbtest::waitUntil([&] { return !questionOpen(); }));
    EXPECT_TRUE(app->timer().isRunning());
}

} // namespace
