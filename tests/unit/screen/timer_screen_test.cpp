/*
 * Drives a real TimerScreen and checks what a user would see, hear and find stored. The fixture
 * builds a QuiboraApp on a temporary folder with a fake clock and fake audio players, then puts
 * the screen over it with a fake window manager and display list. Tests send keys and clicks, move
 * the clock by hand and call tick(), so a 25 minute session ends at once. They then read the
 * timer, the history, the stored preferences, or the calls and log lines the fakes recorded.
 * Animations and delayed calls run on real time, so checks on those wait in the event loop. Tests
 * outside the fixture build their own app when the stored files or the start-up itself matter.
 */
#include "screens/save_notice.h"
#include "screens/timer_screen.h"

#include "l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/display_enumerator.h"
#include "platform/logger.h"
#include "platform/window_manager.h"
#include "providers/audio_provider.h"
#include "root/quibora_app.h"
#include "screens/achievement_toast.h"
#include "screens/app_root.h"
#include "screens/category_picker.h"
#include "screens/language_dialogs.h"
#include "screens/monitor_picker.h"
#include "screens/settings_sheet.h"
#include "screens/sound_button.h"
#include "screens/timer_screen_chips.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/cross_fade_slot.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/toast_queue.h"
#include "widgets/kit/wrapped_text.h"
#include "widgets/pomodoro_counter.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_face_parts.h"
#include "widgets/quibo_ring.h"

#include "support/test_support.h"
#include "unit/audio/audio_fakes.h"
#include "unit/engagement/engagement_fakes.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using qb::Display;

// In milliseconds, the unit clock.advanceMs takes, while the timer reports seconds: after 3 *
// kMinute a 25 minute session has 22 * 60 left.
constexpr qint64 kMinute = 60 * 1000;

// The top edge is at y = 0, so displays are laid side by side by x alone: one that is 1920 wide at
// x = 0 has its right-hand neighbour at x = 1920.
Display display(const char* id, int w, int h, int x) {
    return Display{QString::fromLatin1(id), QSizeF(w, h), QPointF(x, 0)};
}

// The screen on its own window, over a root with a fake clock, a fake window manager and a fake
// display list.
class TimerScreenTest : public ::testing::Test {
protected:
    // The order matters: the app has to exist before the screen, which takes its stores, and the
    // first-launch answer has to be stored before afterFirstFrame(), or the language question
    // would open over the screen and take the keys from the test.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qb::AppEnvironment env;
        env.logger = &log;
        env.clock = &clock;
        env.appSupportDir = dir.path();
        env.syncTime = false;
        env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
        env.assetsDir = qbtest::sourceDir() + QStringLiteral("/assets");
        auto factory = std::make_unique<qbtest::FakeAudioPlayerFactory>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty; the test
        // reaches the fake players through it afterwards. The URL opener below is handled the same
        // way.
        players = factory.get();
        env.audioPlayers = std::move(factory);
        env.filePicker = std::make_unique<qbtest::FakeFilePicker>();
        auto opener = std::make_unique<qbtest::RecordingUrlOpener>();
        urls = opener.get();
        env.urlOpener = std::move(opener);
        app = std::make_unique<qb::QuiboraApp>(std::move(env));
        displays.setDisplays({display("one", 1920, 1080, 0)});
        qbtest::drainEvents();
        // The first-launch question has tests of its own.
        if (answeredLanguage)
            app->settings().markFirstLaunchDone();
        screen = std::make_unique<qb::TimerScreen>(qb::TimerScreen::Stores::of(*app), app->logo(),
                                                   windowManager, displays);
        screen->resize(800, 600);
        screen->show();
        screen->activateWindow();
        // Qt reports a focus widget only for the active window, and press() sends its keys there,
        // so without this wait the first key of a test could find no target.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        // Called by hand, because the tests do not rely on a first paint to trigger the start-up
        // steps that follow it.
        screen->afterFirstFrame();
        qbtest::drainEvents();
    }

    void TearDown() override {
        // The screen was built on the app's stores, so it goes first; the other way round it would
        // be left with references to destroyed objects.
        screen.reset();
        app.reset();
    }

    // A key as the user types it: to whatever has the keyboard focus.
    void press(int key, bool autoRepeat = false) {
        // Looking up the focus widget on every press is what lets the tests show that an open
        // sheet keeps the keys. A failed ASSERT here leaves only this helper, and the test that
        // called it goes on.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // sendEvent delivers the event before it returns and takes no ownership, so an event on
        // the stack is enough and the caller can check the effect on its next line.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(target, &down);
    }
    void release(int key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Runs the current session to its end.
    void finishSession() {
        // The clock moves by the session's full length from now, whatever has already run, so the
        // end is reached or passed and a single tick() notices it. The session must be running,
        // and afterwards the timer holds the next one, not yet started.
        qb::TimerProvider& t = app->timer();
        ASSERT_TRUE(t.isRunning());
        clock.advanceMs(qint64(t.totalSeconds()) * 1000);
        t.tick();
        qbtest::drainEvents();
    }

    // SetUp reads this once, so changing it in a test body comes too late; it would have to be set
    // before SetUp runs.
    bool answeredLanguage = true;

    // Null when nothing is open. With a dialog over a sheet it gives the dialog, since that lies
    // on top.
    qb::ModalLayer* openLayer() const { return qb::ModalLayer::topmost(screen->window()); }

    // The folder, the logger and the clock are declared before the app, which holds pointers to
    // the last two; members are destroyed in reverse order, so they outlive it.
    QTemporaryDir dir;
    qb::RecordingLogger log;
    // Starting at ten in the morning keeps the minutes a test adds within one day, so the
    // history's totals for today do not roll over midway.
    qb::FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<qb::QuiboraApp> app;
    qb::FakeWindowManager windowManager;
    qb::FakeDisplayEnumerator displays;
    // Neither this pointer nor the next owns anything: SetUp hands the objects themselves to the
    // app, so they may be used only while the app lives.
    qbtest::FakeAudioPlayerFactory* players = nullptr;
    qbtest::RecordingUrlOpener* urls = nullptr;
    std::unique_ptr<qb::TimerScreen> screen;
};

// --- keys -----------------------------------------------------------------------------------

TEST_F(TimerScreenTest, TheTimerWakesAsTheRingMovesAStepInSightAndForTheSecondsUnseen) {
    qb::TimerProvider& timer = app->timer();
    timer.toggleTimer(); // 25 minutes
    // The time the ring needs to move by one drawn step: 1500 seconds spread over its steps, cut
    // to whole milliseconds. A ring of 3000 steps would give 500 ms. The two bounds below hold
    // only if the ring has more than 1500 steps, and so moves more often than the seconds change.
    const int stepMs = int(1000.0 * 1500 / screen->ring()->drawnSteps());
    EXPECT_GT(stepMs, qb::TimerProvider::kTickMs);
    EXPECT_LT(stepMs, 1000);
    EXPECT_EQ(timer.progressStepMs(), stepMs);
    EXPECT_LE(timer.nextTickMs(), stepMs);

    // Out of sight there is no ring movement to wake for, so the step drops to 0 and only the
    // change of the shown second sets the next tick.
    screen->setSeen(false);
    EXPECT_FALSE(screen->ring()->isSeen());
    EXPECT_FALSE(screen->face()->isSeen());
    EXPECT_EQ(timer.progressStepMs(), 0);
    clock.advanceMs(400);
    timer.tick();
    // 400 ms into the second, 600 ms remain, and one more puts the tick just past the change
    // instead of right on it.
    EXPECT_EQ(timer.nextTickMs(), 601) << "the next shown second";

    // Back in sight after a while without ticks: the ring shows the present, not the past.
    clock.advanceMs(60'000);
    // No tick() was called after the clock moved, so the ring can match the timer only if coming
    // into sight brings it up to date by itself.
    screen->setSeen(true);
    EXPECT_DOUBLE_EQ(screen->ring()->progress(), timer.progress());
    EXPECT_EQ(timer.progressStepMs(), stepMs);

    // A larger ring has more steps to draw; a longer session moves through them more slowly.
    screen->resize(1200, 900);
    qbtest::drainEvents();
    // Read back from the timer instead of computed, since the larger ring has a different number
    // of drawn steps.
    const int largerStep = timer.progressStepMs();
    EXPECT_LT(largerStep, stepMs);
    timer.resetTimer(50);
    timer.toggleTimer();
    // Fifty minutes is twice twenty-five, so a step lasts twice as long. Both values are cut to
    // whole milliseconds, which accounts for the tolerance of 1: 400.6 is cut to 400 and doubles
    // to 800, while 801.2 is cut to 801.
    EXPECT_NEAR(timer.progressStepMs(), 2 * largerStep, 1);
}

TEST_F(TimerScreenTest, SpaceStartsAndPausesAndAHeldSpaceTogglesOnce) {
    qb::TimerProvider& t = app->timer();
    // Without the focus on the screen the presses below would go to another widget and say nothing
    // about the screen's own key handling.
    ASSERT_EQ(QApplication::focusWidget(), screen.get());
    press(Qt::Key_Space);
    EXPECT_TRUE(t.isRunning());
    // Held down: the system repeats the press; releases never count.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Space, true);
    release(Qt::Key_Space);
    EXPECT_TRUE(t.isRunning());
    // A fresh press, without the repeat flag, toggles again. Had any of the five repeats or the
    // release counted, the checks before or after this one would see the wrong state.
    press(Qt::Key_Space);
    release(Qt::Key_Space);
    EXPECT_FALSE(t.isRunning());
}

// E gives five more minutes to the running session, or to the one that has just ended.
TEST_F(TimerScreenTest, TheExtendKeyAddsFiveMinutes) {
    qb::TimerProvider& t = app->timer();
    press(Qt::Key_E); // nothing runs: nothing changes
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.totalSeconds(), 25 * 60);
    press(Qt::Key_Space);
    clock.advanceMs(kMinute);
    press(Qt::Key_E);
    // The five minutes go on both the total and the rest: 25 + 5 = 30 in all, and with one minute
    // gone 29 remain.
    EXPECT_EQ(t.totalSeconds(), 30 * 60);
    EXPECT_EQ(t.remainingSeconds(), 29 * 60);
    // Exactly the rest of the extended session, so this tick ends it and sets up the break.
    clock.advanceMs(29 * kMinute);
    t.tick();
    ASSERT_TRUE(t.isBreak());
    // Pressed after the end, the key turns back from the waiting break to focus and starts at
    // once, with nothing but the five extra minutes left.
    press(Qt::Key_E);
    EXPECT_TRUE(t.isRunning());
    EXPECT_FALSE(t.isBreak());
    EXPECT_EQ(t.remainingSeconds(), 5 * 60);
}

TEST_F(TimerScreenTest, ResetKeysLeaveARunningFocusSessionAloneAndEndABreak) {
    qb::TimerProvider& t = app->timer();
    for (int key : {Qt::Key_R, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        // The second pass has to start from the same stopped 25 minutes as the first, whatever the
        // first key left behind.
        t.resetTimer(25);
        press(Qt::Key_Space);
        clock.advanceMs(3 * kMinute);
        press(key);
        EXPECT_TRUE(t.isRunning()) << "a running focus session goes on";
        EXPECT_EQ(t.remainingSeconds(), 22 * 60);

        // During a running break the key ends it and sets up a fresh focus session.
        t.skipSession(25, 5);
        ASSERT_TRUE(t.isBreak());
        press(Qt::Key_Space);
        clock.advanceMs(kMinute);
        press(key);
        EXPECT_FALSE(t.isRunning());
        EXPECT_FALSE(t.isBreak());
        EXPECT_EQ(t.remainingSeconds(), 25 * 60);
        EXPECT_EQ(t.totalSeconds(), 25 * 60);

        // A paused focus session is reset too.
        press(Qt::Key_Space);
        clock.advanceMs(kMinute);
        press(Qt::Key_Space);
        press(key);
        EXPECT_EQ(t.remainingSeconds(), 25 * 60);
    }
    // Outside full-screen mode neither key may reach the window, and Escape is the one that could,
    // since it also leaves full-screen mode.
    EXPECT_TRUE(windowManager.calls.isEmpty());
}

TEST_F(TimerScreenTest, EscapeInFullScreenOnlyLeavesFullScreen) {
    qb::TimerProvider& t = app->timer();
    press(Qt::Key_Space);
    clock.advanceMs(kMinute);
    press(Qt::Key_Space); // paused: Escape would reset it outside full-screen mode
    press(Qt::Key_F);
    EXPECT_TRUE(screen->isFullscreen());
    EXPECT_EQ(screen->fullscreenButton()->glyph(), qb::Icons::fullscreenExit);
    press(Qt::Key_Escape);
    EXPECT_FALSE(screen->isFullscreen());
    EXPECT_EQ(screen->fullscreenButton()->glyph(), qb::Icons::fullscreen);
    // One of the 25 minutes ran before the pause. A reset would show 25 * 60 here, so 24 * 60
    // proves that Escape went no further than the window.
    EXPECT_EQ(t.remainingSeconds(), 24 * 60) << "the timer is untouched";
    // The first two calls are made during the key presses, while maximise follows after a short
    // pause, so the third has to be waited for.
    EXPECT_TRUE(qbtest::waitUntil([&] { return windowManager.calls.size() == 3; }));
    // The inner parentheses keep the preprocessor from taking the commas between the braces as
    // separators of the macro's arguments.
    EXPECT_EQ(windowManager.calls, (QStringList{"enterFullScreen", "leaveFullScreen", "maximize"}));
}

TEST_F(TimerScreenTest, FTwiceEndsMaximisedAndWindowEventsGiveTheKeysBack) {
    press(Qt::Key_F);
    // The test sends the window manager's signals itself, so that it decides when the window
    // reports a change relative to the key presses.
    emit windowManager.enteredFullScreen();
    press(Qt::Key_F);
    // Maximising waits a moment for the window to leave full-screen mode.
    EXPECT_EQ(windowManager.calls, (QStringList{"enterFullScreen", "leaveFullScreen"}));
    EXPECT_TRUE(qbtest::waitUntil([&] { return windowManager.calls.size() == 3; }));
    EXPECT_EQ(windowManager.calls.last(), QStringLiteral("maximize"));
    emit windowManager.leftFullScreen();
    EXPECT_FALSE(screen->isFullscreen());

    // Something else took the keyboard (a click elsewhere, another program); each window event
    // hands it back to the screen without a click.
    QWidget other(screen.get());
    // A child of the screen, so both are in the same active window and the focus can move between
    // them. It has to be shown, because Qt does not focus a hidden widget.
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    for (int event = 0; event < 3; ++event) {
        other.setFocus();
        // Makes sure that the focus has really left the screen; otherwise the wait below would
        // succeed without the window event having done anything.
        ASSERT_EQ(QApplication::focusWidget(), &other);
        if (event == 0)
            emit windowManager.focused();
        else if (event == 1)
            emit windowManager.restored();
        else
            emit windowManager.enteredFullScreen();
        EXPECT_TRUE(qbtest::waitUntil([&] { return QApplication::focusWidget() == screen.get(); }))
            << "event " << event;
    }
    press(Qt::Key_Space);
    EXPECT_TRUE(app->timer().isRunning());
}

TEST_F(TimerScreenTest, AQuickThirdFStaysInFullScreen) {
    // The maximise that follows leaving full screen must not undo an entry made meanwhile.
    press(Qt::Key_F);
    press(Qt::Key_F);
    press(Qt::Key_F);
    // Three times the pause, so a maximise still pending from the second press would have arrived
    // by now and would show up as a fourth call.
    QTest::qWait(3 * qb::TimerScreen::kFullscreenPauseMs);
    EXPECT_EQ(windowManager.calls,
              (QStringList{"enterFullScreen", "leaveFullScreen", "enterFullScreen"}));
    EXPECT_TRUE(screen->isFullscreen());
}

// --- the face, the category chip and the sheets ----------------------------------------------

TEST_F(TimerScreenTest, LongPressResetsAFocusSessionAndSkipsABreak) {
    qb::TimerProvider& t = app->timer();
    // Calls the nose's handler directly, so the test need not hold a mouse button for as long as a
    // real long press takes.
    auto longPress = [&] { screen->face()->nose()->onLongPress(); };
    press(Qt::Key_Space);
    clock.advanceMs(2 * kMinute);
    longPress();
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.isBreak());
    EXPECT_EQ(t.remainingSeconds(), 25 * 60);

    // From here on the timer holds a break. The same gesture now has to move on to focus instead
    // of setting the break up again.
    t.skipSession(25, 5);
    press(Qt::Key_Space);
    clock.advanceMs(kMinute);
    longPress();
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.isBreak()) << "skipped to focus";
    EXPECT_EQ(t.remainingSeconds(), 25 * 60);
    // Neither the focus session that was reset nor the break that was skipped reached its end, so
    // no pomodoro may be added.
    EXPECT_EQ(t.todayPomodoros(), 0) << "nothing counted";

    // A tap on the nose is the start button.
    screen->face()->nose()->onTap();
    EXPECT_TRUE(t.isRunning());
}

TEST_F(TimerScreenTest, TheCategoryCanOnlyBeChangedWhileStopped) {
    qb::CategoryChip* chip = screen->categoryChip();
    EXPECT_EQ(chip->shownText(), QStringLiteral("STUDY"));
    press(Qt::Key_Space);
    // The chip is checked twice while running: it says it takes no input, and a real click on it
    // opens nothing.
    EXPECT_FALSE(chip->isInteractive());
    click(chip);
    EXPECT_EQ(openLayer(), nullptr);
    // A pause is enough to unlock the chip; the session need not be reset first.
    press(Qt::Key_Space);
    EXPECT_TRUE(chip->isInteractive());
    click(chip);
    EXPECT_NE(openLayer(), nullptr);
}

TEST_F(TimerScreenTest, ButtonsAndChipsOpenTheirSheetsWhichKeepTheKeys) {
    for (QWidget* opener : std::initializer_list<QWidget*>{
             screen->settingsButton(), screen->achievementsButton(), screen->streakChip()}) {
        click(opener);
        qb::ModalLayer* layer = openLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->host(), screen.get());
        press(Qt::Key_Space);
        EXPECT_FALSE(app->timer().isRunning()) << "keys belong to the open sheet";
        // Closing takes time, so both the layer's end and the return of the focus are waited for.
        // Without the second wait the next opener's test could start with the keys still
        // elsewhere.
        layer->dismiss();
        EXPECT_TRUE(qbtest::waitUntil([&] { return openLayer() == nullptr; }));
        EXPECT_TRUE(qbtest::waitUntil([&] { return QApplication::focusWidget() == screen.get(); }));
    }
    click(screen->closeButton());
    // The list holds this one entry, which also shows that opening and dismissing the three sheets
    // made no calls to the window manager.
    EXPECT_EQ(windowManager.calls, QStringList{"close"});
}

// An open sheet follows the appearance: a theme change recolours its panel and its text, a
// language change re-translates it, without reopening.
TEST_F(TimerScreenTest, AnOpenSheetRecoloursAndRetranslates) {
    click(screen->settingsButton());
    qb::ModalLayer* layer = openLayer();
    ASSERT_NE(layer, nullptr);
    // findChild returns the first label it meets. The text check below confirms that this is the
    // heading; a label placed ahead of it in the sheet would break the test.
    auto* heading = layer->content()->findChild<QLabel*>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Settings"));
    // A copy, not a reference, so the old colours are still there to compare with after the theme
    // changes.
    const qb::AppColors first = app->appearance().colors();
    EXPECT_EQ(layer->background(), first.surface);

    app->settings().setTheme(qb::AppThemeType::forest);
    const qb::AppColors forest = qb::AppTheme::colorsFor(qb::AppThemeType::forest);
    // If both themes shared a surface colour, the wait below would succeed at once and prove
    // nothing about the recolouring.
    ASSERT_NE(forest.surface, first.surface);
    EXPECT_TRUE(qbtest::waitUntil([&] { return layer->background() == forest.surface; }, 2000));
    // fromRgba keeps the alpha channel, which QColor's constructor from a plain QRgb value would
    // drop, so a partly transparent text colour compares correctly as well.
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor::fromRgba(forest.text));

    app->settings().setLocale(QStringLiteral("de"));
    qbtest::drainEvents();
    EXPECT_EQ(heading->text(), qb::catalogFor(QStringLiteral("de")).settings());
    EXPECT_NE(heading->text(), QStringLiteral("Settings"));
    // Comparing pointers rules out a sheet that was closed and built anew in the new language.
    EXPECT_EQ(openLayer(), layer) << "still the same sheet";
}

// --- displays -------------------------------------------------------------------------------

TEST_F(TimerScreenTest, MonitorButtonFollowsTheDisplayCountAndMOpensTheChooserAnyway) {
    EXPECT_EQ(screen->displayCount(), 1);
    EXPECT_FALSE(screen->monitorButton()->isVisible());
    // With one display the button is hidden, but the key does not depend on it and still opens the
    // chooser with its single row.
    press(Qt::Key_M);
    qb::ModalLayer* layer = openLayer();
    ASSERT_NE(layer, nullptr);
    auto* picker = qobject_cast<qb::MonitorPicker*>(layer->content());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->rows().size(), 1);
    layer->dismiss();
    EXPECT_TRUE(qbtest::waitUntil([&] { return openLayer() == nullptr; }));

    displays.setDisplays({display("one", 1920, 1080, 0), display("two", 1024, 768, 1920)});
    EXPECT_EQ(screen->displayCount(), 2);
    // The edge check after this one subtracts 1 because QRect::right() is the last pixel column
    // inside the rectangle: in a window 800 wide that is 799, less the margin.
    EXPECT_TRUE(screen->monitorButton()->isVisible());
    // The button row grew: it still ends at the window's edge.
    EXPECT_EQ(screen->monitorButton()->parentWidget()->geometry().right(),
              screen->width() - 1 - qb::TimerScreen::kEdgeMargin);
    displays.setDisplays({display("one", 1920, 1080, 0)});
    EXPECT_FALSE(screen->monitorButton()->isVisible());
}

TEST_F(TimerScreenTest, ChooserListsDisplaysAndMovesTheWindowToTheChosenOne) {
    // The x offsets add up the widths to the left: 1920 for the second display and 1920 + 1024 =
    // 2944 for the third.
    displays.setDisplays({display("DP-1", 1920, 1080, 0), display("HDMI-1", 1024, 768, 1920),
                          display("DP-2", 1280, 1024, 2944)});
    click(screen->monitorButton());
    qb::ModalLayer* layer = openLayer();
    ASSERT_NE(layer, nullptr);
    auto* picker = qobject_cast<qb::MonitorPicker*>(layer->content());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Select Display"));
    ASSERT_EQ(picker->rows().size(), 3);
    const QStringList titles = {picker->rows()[0]->title(), picker->rows()[1]->title(),
                                picker->rows()[2]->title()};
    // The titles come from the position in the list; the system's ids, such as HDMI-1, do not
    // appear in them.
    EXPECT_EQ(titles, (QStringList{"Primary Display", "Display 2", "Display 3"}));
    EXPECT_EQ(picker->rows()[1]->subtitle(), QString::fromUtf8("1024 × 768"));

    click(picker->rows()[1]);
    // The bounds are the second display's own origin and size, sent during the click. Maximise
    // comes a moment later, so that at this point the list holds one call.
    EXPECT_EQ(windowManager.calls, QStringList{"setBounds 1920,0 1024x768"});
    EXPECT_TRUE(qbtest::waitUntil([&] { return windowManager.calls.size() == 2; }));
    EXPECT_EQ(windowManager.calls.last(), QStringLiteral("maximize"));
    EXPECT_FALSE(screen->isFullscreen()) << "maximised there, not in full-screen mode";
    EXPECT_TRUE(qbtest::waitUntil([&] { return openLayer() == nullptr; }));
    // So the next F enters full-screen mode there, and Escape then leaves it.
    press(Qt::Key_F);
    EXPECT_EQ(windowManager.calls.last(), QStringLiteral("enterFullScreen"));
    press(Qt::Key_Escape);
    // Checked right after the key press, before the delayed maximise can be added behind it.
    EXPECT_EQ(windowManager.calls.last(), QStringLiteral("leaveFullScreen"));
    EXPECT_FALSE(screen->isFullscreen());
}

// --- recording finished sessions --------------------------------------------------------------

TEST_F(TimerScreenTest, AFinishedFocusSessionIsRecordedAndAnnounced) {
    press(Qt::Key_Space);
    // The length of the session that ran counts, not the focus length set meanwhile.
    app->settings().setFocusDuration(30);
    // Called while the session runs, this may not stretch it: finishSession() reads the running
    // total, and the history below has to show 25 minutes, not 30.
    app->timer().setDuration(30);
    finishSession();

    EXPECT_EQ(app->history().todayPomodoros(), 1);
    EXPECT_EQ(app->history().todayFocusTime(), 25 * kMinute);
    // The history keeps the category as "Study", although the chip on the screen shows it in
    // capitals.
    EXPECT_EQ(app->history().todayEntry()->categories, QStringList{"Study"});
    EXPECT_EQ(app->prefs().getInt("totalCompletedSessions"), 1);
    EXPECT_EQ(app->achievements().totalPomodoros(), 1);
    EXPECT_EQ(screen->counter()->completed(), 1);
    EXPECT_TRUE(app->timer().isBreak());
    // The toast comes in through the event loop and not during finishSession(), so its presence is
    // waited for before it is cast.
    EXPECT_TRUE(qbtest::waitUntil([&] { return screen->toasts()->current() != nullptr; }));
    auto* toast = qobject_cast<qb::AchievementToast*>(screen->toasts()->current());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->achievementId(), QStringLiteral("first_focus"));
    EXPECT_EQ(toast->title(), QStringLiteral("Achievement Unlocked!"));
    EXPECT_EQ(toast->name(), QStringLiteral("First Steps"));
    // Fully in, it lies above the bottom row and leaves every control there uncovered.
    QWidget* bar = toast->parentWidget();
    ASSERT_TRUE(qbtest::waitUntil(
        [&] { return bar->y() + bar->height() == bar->parentWidget()->height(); }));
    // The bar in screen coordinates, cut to its container. If the cut rectangle is as high as the
    // bar itself, no part of the bar's height is hidden.
    const QRect onScreen = QRect(bar->mapTo(screen.get(), QPoint(0, 0)), bar->size())
                               .intersected(bar->parentWidget()->geometry());
    EXPECT_GE(onScreen.height(), bar->height());
    // The slot is taller than the controls, which fill its lowest kRowHeight pixels. With a bottom
    // row of 599 and a height of 50 they would cover 550 to 599, and the toast could reach down to
    // 549.
    const QWidget* slot = screen->bottomChip()->parentWidget();
    EXPECT_LE(onScreen.bottom(), slot->geometry().bottom() - qb::SoundButton::kRowHeight);

    // The break that follows changes nothing that was recorded.
    press(Qt::Key_Space);
    finishSession();
    EXPECT_FALSE(app->timer().isBreak());
    EXPECT_EQ(app->history().todayPomodoros(), 1);
    EXPECT_EQ(app->history().todayFocusTime(), 25 * kMinute);
    EXPECT_EQ(app->prefs().getInt("totalCompletedSessions"), 1);
    EXPECT_EQ(app->achievements().totalPomodoros(), 1);
    EXPECT_EQ(screen->toasts()->pendingCount(), 0);
    // The 30 minutes set during the first session take effect here, once the break is over and a
    // new focus session is set up.
    EXPECT_EQ(app->timer().totalSeconds(), 30 * 60) << "the next focus session has the new length";

    // Each new session takes the lengths configured when it starts.
    app->settings().setBreakDuration(7);
    press(Qt::Key_Space);
    finishSession();
    EXPECT_EQ(app->timer().totalSeconds(), 7 * 60);
    EXPECT_EQ(app->prefs().getInt("totalCompletedSessions"), 2);
}

TEST_F(TimerScreenTest, EveryFifthFocusSessionAsksForARatingUntilRatedOrDeclined) {
    // Closing is enough; the layer deletes itself later.
    const auto rateDialogOpen = [&] {
        // The pointer is tested first because there may be no dialog at all, either before the
        // first prompt or after a closed one has gone.
        return screen->rateDialog() != nullptr && screen->rateDialog()->isOpen();
    };
    // One focus session and the break after it; only the focus session counts.
    const auto focusAndBreak = [&] {
        press(Qt::Key_Space);
        finishSession();
        qbtest::drainEvents();
        const bool asked = rateDialogOpen();
        // When the dialog is open it has the keys, so the break cannot be started here. It stays
        // waiting, and the caller runs it after closing the dialog.
        if (!asked) {
            press(Qt::Key_Space);
            finishSession();
        }
        return asked;
    };
    // Finds a button by its visible text and gives null when there is none; callers use the result
    // at once, so the dialog must be open. The return type is spelled out because a pointer and
    // nullptr would not deduce to one type.
    const auto rateButton = [&](const QString& text) -> QAbstractButton* {
        for (auto* b : screen->rateDialog()->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    };
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(focusAndBreak()) << "session " << i;
    ASSERT_TRUE(focusAndBreak());
    EXPECT_EQ(openLayer(), screen->rateDialog());
    // Closed without an answer: nothing stored, asked again after the next session.
    press(Qt::Key_Escape);
    ASSERT_TRUE(qbtest::waitUntil([&] { return !rateDialogOpen(); }));
    // Closing without an answer leaves the count at 5. The next session makes it 6 and is asked
    // about too, so the prompt appears from five upwards and not just at multiples of five.
    EXPECT_EQ(app->prefs().getInt("totalCompletedSessions"), 5);
    press(Qt::Key_Space); // the break
    finishSession();
    ASSERT_TRUE(focusAndBreak());
    // "Later" counts from zero again.
    rateButton(QStringLiteral("Later"))->click();
    ASSERT_TRUE(qbtest::waitUntil([&] { return !rateDialogOpen(); }));
    // Back at 0, the following four sessions bring the count to 4 without a question and the next
    // one brings it to 5.
    EXPECT_EQ(app->prefs().getInt("totalCompletedSessions"), 0);
    press(Qt::Key_Space); // the break
    finishSession();
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(focusAndBreak()) << "session " << i << " after Later";
    ASSERT_TRUE(focusAndBreak());
    // "Rate Now" opens the software centre's page and ends the prompt.
    rateButton(QStringLiteral("Rate Now"))->click();
    ASSERT_TRUE(qbtest::waitUntil([&] { return !rateDialogOpen(); }));
    ASSERT_TRUE(qbtest::waitUntil([&] { return !urls->opened.isEmpty(); }));
    EXPECT_EQ(urls->opened, QStringList{QStringLiteral("appstream://com.quiboralabs.Quibora")});
    EXPECT_EQ(app->prefs().getBool("hasRated"), true);
    press(Qt::Key_Space); // the break
    finishSession();
    // Six sessions are one more than it takes to bring up the question, so a prompt that had
    // merely started counting afresh would appear within this loop.
    for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE(focusAndBreak()) << "session " << i << " after Rate Now";
}

TEST_F(TimerScreenTest, SessionsDriveTheAmbientSoundAndEverySessionEndsWithTheAlert) {
    qb::AudioProvider& audio = app->audio();
    ASSERT_TRUE(audio.init());
    audio.selectSound(QStringLiteral("rain"));
    qbtest::FakeAudioPlayer& ambient = players->ambient();
    qbtest::FakeAudioPlayer& alert = players->alert();
    // Counts the requests to stop by their log lines, since the fade that follows a stop keeps the
    // player going for a while.
    const auto stopLines = [&] {
        return log.lines.filter(QStringLiteral("stopAmbientSound called")).size();
    };

    press(Qt::Key_Space);
    EXPECT_TRUE(ambient.isPlaying());
    EXPECT_TRUE(ambient.source.endsWith(QStringLiteral("/sounds/rain.ogg")))
        << qPrintable(ambient.source);
    press(Qt::Key_Space);
    EXPECT_FALSE(ambient.isPlaying());
    // A pause and not a stop, which is what lets the next Space carry on from the same position.
    EXPECT_EQ(ambient.calls.last(), QStringLiteral("pause"));
    press(Qt::Key_Space);
    EXPECT_TRUE(ambient.isPlaying());
    EXPECT_EQ(ambient.calls.last(), QStringLiteral("play")) << "resumed where it paused";

    finishSession();
    EXPECT_EQ(stopLines(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Starting fade out...")));
    EXPECT_TRUE(alert.source.endsWith(QStringLiteral("/sounds/notification.m4a")));
    EXPECT_EQ(alert.calls.filter(QStringLiteral("play")).size(), 1);
    // The stop was logged during finishSession(), but the volume goes down in real time, so
    // silence is given up to three seconds.
    EXPECT_TRUE(qbtest::waitUntil([&] { return !ambient.isPlaying(); }, 3000)) << "faded out";

    // Breaks have no ambient sound; their end only sounds the alert.
    ASSERT_TRUE(app->timer().isBreak());
    // Taken after the fade has ended, so that any later growth could come only from the break.
    const qsizetype ambientCalls = ambient.calls.size();
    // Start, pause, start: the odd number leaves the break running, as finishSession() requires,
    // and also covers a pause and a resume without sound.
    press(Qt::Key_Space);
    press(Qt::Key_Space);
    press(Qt::Key_Space);
    finishSession();
    EXPECT_EQ(ambient.calls.size(), ambientCalls);
    EXPECT_EQ(stopLines(), 1);
    // One alert for the end of the focus session and one for the end of the break.
    EXPECT_EQ(alert.calls.filter(QStringLiteral("play")).size(), 2);

    // The face's long press ends a running focus session and its sound.
    press(Qt::Key_Space);
    EXPECT_TRUE(ambient.isPlaying());
    screen->face()->nose()->onLongPress();
    EXPECT_EQ(stopLines(), 2);
    EXPECT_FALSE(audio.ambientWanted());
}

TEST_F(TimerScreenTest, TheBottomShowsTheBreakChipOnlyDuringBreaks) {
    // The class of the widget tells which control is current. During a change bottomChip() already
    // gives the new one while the old one is still fading out.
    EXPECT_NE(qobject_cast<qb::SoundButton*>(screen->bottomChip()), nullptr);
    app->timer().skipSession(25, 5);
    auto* chip = qobject_cast<qb::BreakChip*>(screen->bottomChip());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("BREAK TIME"));
    // The sound control fades out over 400 ms, then goes.
    EXPECT_TRUE(qbtest::waitUntil(
        [&] { return screen->findChildren<qb::SoundButton*>().isEmpty(); }, 2000));
    // The second skip leads from the break back to focus.
    app->timer().skipSession(25, 5);
    EXPECT_NE(qobject_cast<qb::SoundButton*>(screen->bottomChip()), nullptr);
}

TEST_F(TimerScreenTest, TheMascotStaysPutWhenTheBottomRowChangesAndFitsAtTheSmallestSize) {
    // Measured in screen coordinates, so a shift of any widget between the ring and the screen
    // shows up too.
    const auto ringAt = [&] { return screen->ring()->mapTo(screen.get(), QPoint(0, 0)); };
    // While one control fades into the other, both exist. The layout is compared only after the
    // old one has gone and exactly the wanted kind is left.
    const auto settle = [&](bool wantSound) {
        EXPECT_TRUE(qbtest::waitUntil(
            [&] {
                const bool sound = !screen->findChildren<qb::SoundButton*>().isEmpty();
                const bool chip = !screen->findChildren<qb::BreakChip*>().isEmpty();
                return sound == wantSound && chip != wantSound;
            },
            2000));
    };
    // One roomy size and one small one, where a change of the bottom row is most likely to push
    // the mascot or cause scrolling.
    for (const QSize size : {QSize(1280, 800), QSize(400, 500)}) {
        screen->resize(size);
        qbtest::drainEvents();
        // Taken with the sound control at the bottom, and then compared once during the break and
        // once back in focus.
        const QPoint focus = ringAt();
        app->timer().skipSession(25, 5);
        settle(false);
        EXPECT_EQ(ringAt(), focus) << "break at " << size.width();
        app->timer().skipSession(25, 5);
        settle(true);
        EXPECT_EQ(ringAt(), focus) << "focus at " << size.width();

        // The whole counter is on screen, above the row, with nothing to scroll.
        QWidget* slot = screen->bottomChip()->parentWidget();
        const QRect counter(screen->counter()->mapTo(screen.get(), QPoint(0, 0)),
                            screen->counter()->size());
        const int rowTop = slot->geometry().bottom() + 1 - qb::SoundButton::kRowHeight;
        EXPECT_LE(counter.bottom(), rowTop) << size.width();
        EXPECT_GE(counter.top(), 0);
        // A scroll bar whose maximum is 0 has no range to move through, so the content fits.
        const auto bars = screen->findChildren<QScrollBar*>();
        for (const QScrollBar* bar : bars)
            EXPECT_EQ(bar->maximum(), 0) << size.width();
        // The closed volume bar's room takes no clicks from what lies under it.
        EXPECT_FALSE(slot->mask().contains(QPoint(slot->width() / 2, 2)));
        EXPECT_TRUE(slot->mask().contains(QPoint(slot->width() / 2, slot->height() - 2)));
    }
}

// --- appearance -----------------------------------------------------------------------------

TEST_F(TimerScreenTest, TheCounterStaysCentredUnderTheMascotWhenItsSizeChanges) {
    // Both centres are converted to screen coordinates, since the counter and the ring need not
    // share a parent.
    const auto centreX = [&](QWidget* w) { return w->mapTo(screen.get(), w->rect().center()).x(); };
    // Dots up to ten, a number and a bar beyond: the counter changes its width both ways.
    for (int goal : {12, 3, 10}) {
        // 12 is shown as a number with a bar, 3 as a few dots and 10 as the longest row of dots,
        // so the width changes on every step. Halving odd widths rounds, hence the tolerance of
        // one pixel.
        app->settings().setDailyGoal(goal);
        qbtest::drainEvents();
        EXPECT_NEAR(centreX(screen->counter()), centreX(screen->ring()), 1) << "goal " << goal;
    }
}

TEST(TimerScreenLayout, MascotIsFortyPercentOfTheHeightWithinLimits) {
    // Forty percent of 500 is 200, which is raised to 220, and of 1440 is 576, which is cut to
    // 450. The heights 550 and 1125 hit the limits exactly, and 800 gives 320 in between.
    const std::pair<int, int> cases[] = {
        {500, 220}, {550, 220}, {800, 320}, {1125, 450}, {1440, 450}};
    for (const auto& [height, side] : cases)
        EXPECT_EQ(qb::TimerScreen::mascotSide(height), side) << height;
}

TEST_F(TimerScreenTest, TheLanguagesFontLastsAsLongAsTheRoot) {
    const QFont before = QApplication::font();
    app->settings().setLocale(QStringLiteral("ja"));
    qbtest::drainEvents();
    {
        // A second root on the same app, in a scope of its own: building it applies the Japanese
        // font to the whole application, and the end of the scope has to take it back.
        qb::AppRoot root(*app, windowManager, displays);
        EXPECT_NE(QApplication::font(), before);
    }
    EXPECT_EQ(QApplication::font(), before) << "the next view starts from the same font";
    // The direction belongs to the application and not to this fixture, so it is put back for the
    // tests that run later in the same process.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(TimerScreenTest, ArabicMirrorsTheScreenButNotTheEyes) {
    app->settings().setLocale(QStringLiteral("ar"));
    qbtest::drainEvents();
    // The direction is set here by hand from the app's appearance, because the screen stands alone
    // without the root around it.
    QApplication::setLayoutDirection(app->appearance().layoutDirection());
    qbtest::drainEvents();
    const int middle = screen->width() / 2;
    EXPECT_GT(screen->closeButton()->mapTo(screen.get(), QPoint(0, 0)).x(), middle);
    EXPECT_LT(screen->settingsButton()->mapTo(screen.get(), QPoint(0, 0)).x(), middle);
    // The eyes show minutes and seconds, and a time reads from left to right in Arabic as well, so
    // the minutes stay on the left.
    qb::QuiboFace* face = screen->face();
    EXPECT_LT(face->minutesEye()->mapTo(face, QPoint(0, 0)).x(),
              face->secondsEye()->mapTo(face, QPoint(0, 0)).x());
    // Texts follow the language.
    const std::unique_ptr<qb::S> ar = qb::lookupS(QStringLiteral("ar"));
    EXPECT_EQ(screen->streakChip()->label(), ar->dayStreak(app->history().currentStreak()));
    EXPECT_EQ(screen->categoryChip()->name(), ar->categoryStudy());
    // The checks above are EXPECTs, which do not leave the test when they fail, so the direction
    // is restored in that case too.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The ring is masked to its outline so that the face's animations inside it do not repaint it;
// the mask must hold every pixel the ring draws, at any size.
TEST_F(TimerScreenTest, TheRingsMaskHoldsAllItDraws) {
    // These heights give mascot sides of 220, 320 and 450: the lower limit, a size in between and
    // the upper limit.
    for (int height : {500, 800, 1200}) {
        screen->resize(800, height);
        qb::QuiboRing* ring = screen->ring();
        const QRegion mask = ring->mask();
        ASSERT_FALSE(mask.isEmpty());
        QImage drawn(ring->size(), QImage::Format_ARGB32_Premultiplied);
        // From a fully transparent start, any pixel with an alpha above 0 afterwards was drawn by
        // the ring, even the faint ones at smoothed edges.
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        ring->painter().paint(p, QSizeF(ring->ringSize(), ring->ringSize()));
        // Painted again at full extent, because the ring's current state may leave out parts that
        // it draws later while the mask stays the same.
        qb::QuiboRingPainter(1.0, Qt::white, ring->ringSize())
            .paint(p, QSizeF(ring->ringSize(), ring->ringSize()));
        // The painter has to be finished before the image it draws on is read.
        p.end();
        int outside = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) && !mask.contains(QPoint(x, y)))
                    ++outside;
        EXPECT_EQ(outside, 0) << "height " << height;
        // The eyes are mapped to the face and then looked up in the ring's mask as they are, so
        // this check relies on the ring and the face having the same origin.
        qb::QuiboFace* face = screen->face();
        EXPECT_FALSE(
            mask.contains(face->minutesEye()->mapTo(face, face->minutesEye()->rect().center())))
            << "the eyes are outside";
    }
}

// While a session runs, a tick repaints the ring's and the face's changing parts, never the
// chips, the buttons or the whole screen.
TEST_F(TimerScreenTest, TicksRepaintOnlyWhatChanged) {
    // Sorts paint events by receiver: for the screen it gathers the repainted area, for the
    // watched widgets it counts the events, and one is already too many.
    struct PaintCounter : QObject {
        QRegion screenArea;
        int others = 0;
        QWidget* screen = nullptr;
        QList<QWidget*> watched;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                if (o == screen)
                    screenArea += static_cast<QPaintEvent*>(e)->region();
                else
                    ++others;
            }
            // False passes the event on, so the widgets paint as they would without the filter.
            return false;
        }
    } counter;
    counter.screen = screen.get();
    counter.watched = {screen->streakChip(),     screen->categoryChip(),     screen->closeButton(),
                       screen->settingsButton(), screen->fullscreenButton(), screen->counter(),
                       screen->bottomChip(),     screen->keyboardHints()};
    press(Qt::Key_Space);
    QTest::qWait(50); // the start's own changes are drawn
    // Installed after the start's own repaints, which rightly include the category chip and would
    // otherwise be counted.
    screen->installEventFilter(&counter);
    for (QWidget* w : counter.watched)
        w->installEventFilter(&counter);
    // 120 steps of 16 ms make 1920 ms, so the run includes a change of the shown second as well as
    // the ring's smaller movements.
    for (int i = 0; i < 120; ++i) {
        clock.advanceMs(16);
        app->timer().tick();
        // Paint events are delivered here, once per step; without it Qt would merge the updates of
        // many ticks into one.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.others, 0);
    const QRect bounds = counter.screenArea.boundingRect();
    // At 800 by 600 the limit is 120,000 of 480,000 pixels. The rectangle around the whole region
    // is measured, so two small repaints far apart would exceed it as well.
    EXPECT_LT(bounds.width() * bounds.height(), screen->width() * screen->height() / 4)
        << "repainted " << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x"
        << bounds.height();
}

// --- the sheets the screen opens, and the first-launch question

TEST_F(TimerScreenTest, GearAndCategoryChipOpenTheirSheetsAndTheLanguageRowItsDialog) {
    EXPECT_EQ(screen->settingsButton()->accessibleName(), "Settings");
    EXPECT_EQ(screen->fullscreenButton()->accessibleName(), "Fullscreen");
    EXPECT_EQ(screen->categoryChip()->accessibleName(), "Select Category");
    click(screen->settingsButton());
    // Gives the sheet time to open fully before a row in it is clicked.
    QTest::qWait(300);
    auto* sheet = qobject_cast<qb::SettingsSheet*>(openLayer()->content());
    ASSERT_NE(sheet, nullptr);
    // With no chosen language the row shows the system's.
    EXPECT_EQ(sheet->row(qb::SettingsSheet::Language)->value(), QString::fromUtf8("🇺🇸 English"));
    click(sheet->row(qb::SettingsSheet::Language));
    QTest::qWait(300);
    // The dialog opens above the settings sheet, so the topmost layer is now the dialog.
    auto* dialog = qobject_cast<qb::LanguagePickerDialog*>(openLayer()->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->rows()[2]->isChecked()); // English, the language in effect
    // One click on a row is the whole choice: it stores the language, re-translates the screen and
    // closes both the dialog and the sheet below it, as the checks that follow show.
    dialog->rows()[1]->click();
    QTest::qWait(300);
    EXPECT_EQ(app->settings().locale(), "de");
    EXPECT_EQ(screen->settingsButton()->accessibleName(), "Einstellungen");
    EXPECT_EQ(openLayer(), nullptr);

    app->timer().toggleTimer();
    click(screen->categoryChip()); // not while a session runs
    QTest::qWait(300);
    EXPECT_EQ(openLayer(), nullptr);
    // The second toggle pauses the session, and the same click that was ignored before now opens
    // the sheet.
    app->timer().toggleTimer();
    click(screen->categoryChip());
    QTest::qWait(300);
    EXPECT_NE(qobject_cast<qb::CategoryPickerSheet*>(openLayer()->content()), nullptr);
}

TEST_F(TimerScreenTest, StreakLabelAgreesWithTheCount) {
    app->settings().setLocale("ru");
    qbtest::drainEvents();
    EXPECT_EQ(screen->streakChip()->accessibleName(), QString::fromUtf8("Статистика"));
    // No history: a streak of 0 reads with the plural of "many".
    EXPECT_EQ(app->history().currentStreak(), 0);
    // The result holds the words alone, without the number, so the count serves here just to
    // choose the plural form.
    EXPECT_EQ(app->appearance().strings().dayStreak(0), QString::fromUtf8("дней подряд"));
}

// The question waits for the stored settings: asked after the first frame even when the load
// ends later, and never when it was answered before.
// The screen reads the settings when it is built, and a read completes their load, so the
// question always sees the stored answer.
TEST(FirstLaunchCheck, AsksOnlyUntilAnswered) {
    // Each pass has a folder, an app and a screen of its own, so the answer stored for the second
    // cannot affect the first.
    for (const bool answered : {false, true}) {
        QTemporaryDir dir;
        qb::RecordingLogger log;
        qb::FakeClock clock(1'700'000'000'000);
        if (answered) {
            // The file is closed at the end of this block, which writes its content out before the
            // app is built and reads it.
            QFile file(dir.filePath("preferences.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"qb.isFirstLaunch": false})");
        }
        qb::AppEnvironment env;
        env.logger = &log;
        env.clock = &clock;
        env.appSupportDir = dir.path();
        env.syncTime = false;
        env.systemLanguages = [] { return QStringList{QStringLiteral("de-DE")}; };
        env.assetsDir = qbtest::sourceDir() + QStringLiteral("/assets");
        env.audioPlayers = std::make_unique<qbtest::FakeAudioPlayerFactory>();
        env.filePicker = std::make_unique<qbtest::FakeFilePicker>();
        qb::QuiboraApp app(std::move(env));
        qb::FakeWindowManager windowManager;
        qb::FakeDisplayEnumerator displays;
        qb::TimerScreen screen(qb::TimerScreen::Stores::of(app), app.logo(), windowManager,
                               displays);
        // The languages given to the app and those given to the screen are separate; this is the
        // list the screen is to use for its question.
        screen.setSystemLanguages([] { return QStringList{QStringLiteral("de-DE")}; });
        screen.resize(800, 600);
        screen.show();
        screen.afterFirstFrame();
        // Long enough for the question to open, which matters most in the answered pass: a check
        // made at once would find no layer even if one were about to appear.
        QTest::qWait(400);
        ASSERT_TRUE(app.settings().isLoaded());
        qb::ModalLayer* layer = qb::ModalLayer::topmost(&screen);
        if (answered) {
            EXPECT_EQ(layer, nullptr);
            continue;
        }
        ASSERT_NE(layer, nullptr);
        auto* picker = qobject_cast<qb::FirstLaunchLanguagePicker*>(layer->content());
        ASSERT_NE(picker, nullptr);
        // The system reports "de-DE" and the picker preselects plain "de", the language without
        // its region.
        EXPECT_EQ(picker->selected(), "de");
        // The question cannot be closed without an answer, unlike the other sheets.
        EXPECT_FALSE(layer->isDismissible());
    }
}

} // namespace

// --- stored data that cannot be trusted ------------------------------------------------------

TEST(TimerScreenStart, AnUnreadablePreferenceFileIsToldOnScreenAndNeverWrittenOver) {
    QTemporaryDir dir;
    // A folder in the file's place: it can be neither read nor replaced, even by root.
    ASSERT_TRUE(QDir(dir.path()).mkpath("preferences.json/kept"));
    qb::RecordingLogger log;
    qb::FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0)).toMSecsSinceEpoch()};
    qb::AppEnvironment env;
    env.logger = &log;
    env.clock = &clock;
    env.appSupportDir = dir.path();
    env.syncTime = false;
    env.systemLanguages = [] { return QStringList{QStringLiteral("de")}; };
    env.assetsDir = qbtest::sourceDir() + QStringLiteral("/assets");
    env.audioPlayers = std::make_unique<qbtest::FakeAudioPlayerFactory>();
    env.filePicker = std::make_unique<qbtest::FakeFilePicker>();
    qb::QuiboraApp app(std::move(env));
    qb::FakeWindowManager windowManager;
    qb::FakeDisplayEnumerator displays;
    displays.setDisplays({display("one", 1920, 1080, 0)});
    qb::TimerScreen screen(qb::TimerScreen::Stores::of(app), app.logo(), windowManager, displays);
    screen.resize(800, 600);
    screen.show();
    screen.afterFirstFrame();

    // The notice stays over the screen, in the user's language, and names the folder.
    qb::SaveNotice* notice = screen.saveNotice();
    // Visible as soon as afterFirstFrame() returns, without a turn of the event loop.
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->message()->text(), qb::lookupS("de")->changesNotSaved());
    EXPECT_EQ(notice->folder()->text(), QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(notice->dismissButton()->accessibleName(), qb::lookupS("de")->dismiss());
    EXPECT_EQ(log.lines.filter("Could not read preferences").size(), 1);
    // Above the first start's language question, which opens after it.
    ASSERT_TRUE(qbtest::waitUntil([&] { return qb::ModalLayer::topmost(&screen) != nullptr; }));
    qbtest::drainEvents();
    // Qt stacks siblings in the order of the children list, so the last child lies on top. Here
    // that has to be the notice, though the question's layer was added after it.
    EXPECT_EQ(screen.children().last(), notice);
    QTest::mouseClick(notice->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());

    app.settings().setFocusDuration(40); // the run goes on from memory
    EXPECT_EQ(app.settings().focusDuration(), 40);
    // Forces out any write that is still waiting. Without it the missing log line below could just
    // mean that the save had not come due yet.
    app.prefs().flush();
    EXPECT_TRUE(QFileInfo(dir.filePath("preferences.json/kept")).isDir());
    EXPECT_TRUE(log.lines.filter("Could not save").isEmpty()) << "no write was even tried";
}

TEST(QuiboraAppQuit, ReleasingTheSoundWaitsInTheEventLoopWithoutSpinning) {
    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock;
    qb::AppEnvironment env;
    env.logger = &log;
    env.clock = &clock;
    env.appSupportDir = dir.path();
    env.syncTime = false;
    env.assetsDir = qbtest::sourceDir() + QStringLiteral("/assets");
    env.audioPlayers = std::make_unique<qbtest::FakeAudioPlayerFactory>();
    env.filePicker = std::make_unique<qbtest::FakeFilePicker>();
    qb::QuiboraApp app(std::move(env));
    app.audio();
    // A busy wait runs the dispatcher round and round; a wait in the event loop wakes for what
    // arrives and otherwise sleeps.
    int wakes = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    // The lambda refers to a local variable and has no context object to end the connection for
    // it. The dispatcher outlives the test, so the handle is kept and used to disconnect before
    // the counter goes out of scope.
    const auto counting =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakes; });
    app.releaseAudio();
    QObject::disconnect(counting);
    // A bound and not an exact count, because a few wake-ups are normal while the release waits; a
    // loop that spins would go far beyond 20.
    EXPECT_LT(wakes, 20);
}
