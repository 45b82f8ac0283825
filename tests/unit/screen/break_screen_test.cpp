// The break screen: one window on every screen while a break runs, closed by the rules of its
// hold (gentle: Escape or "Skip break" at once; firm: "Skip break" after a delay, a held
// Escape always), and by anything that ends the break. The delays are shortened here.
#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/appearance_controller.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "screens/break_screen.h"
#include "widgets/kit/controls.h"

#include "support/test_support.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qb;

namespace {

constexpr int kSkipDelayMs = 150;
constexpr int kHoldMs = 150;

class BreakScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        prefs = std::make_unique<PreferenceStore>(dir.filePath("preferences.json"), log);
        settings = std::make_unique<SettingsProvider>(*prefs, [] { return QStringLiteral("en"); });
        timer = std::make_unique<TimerProvider>(*prefs, clock, keepAwake);
        qbtest::drainEvents();
        appearance = std::make_unique<AppearanceController>(*settings);
        cover = std::make_unique<BreakCover>(
            *appearance, *timer, [this] { return hold; }, [] { return 25; },
            [this] {
                ++skips;
                timer->skipSession(25, 5);
            });
        cover->setDelays(kSkipDelayMs, kHoldMs);
    }
    void TearDown() override {
        cover.reset();
        appearance.reset();
        timer.reset();
        settings.reset();
        prefs.reset();
    }
    // Runs a focus session to its end and starts the break.
    void startBreak() {
        if (!timer->isBreak()) {
            timer->toggleTimer();
            clock.advanceMs(qint64(timer->totalSeconds()) * 1000);
            timer->tick();
        }
        ASSERT_TRUE(timer->isBreak());
        timer->toggleTimer();
        ASSERT_TRUE(timer->isRunning());
        qbtest::drainEvents();
    }
    QList<BreakScreen*> shown() const {
        QList<BreakScreen*> views;
        for (const QPointer<BreakScreen>& v : cover->screens())
            if (v && v->isVisible())
                views << v;
        return views;
    }
    static void key(QWidget* w, QEvent::Type type, bool autoRepeat = false) {
        QKeyEvent e(type, Qt::Key_Escape, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(w, &e);
    }

    QTemporaryDir dir;
    RecordingLogger log;
    FakeClock clock{1'700'000'000'000};
    NullKeepAwake keepAwake;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<TimerProvider> timer;
    std::unique_ptr<AppearanceController> appearance;
    std::unique_ptr<BreakCover> cover;
    BreakHold hold = BreakHold::Gentle;
    int skips = 0;
};

TEST_F(BreakScreenTest, OffCoversNothing) {
    hold = BreakHold::Off;
    startBreak();
    EXPECT_TRUE(cover->screens().isEmpty());
}

TEST_F(BreakScreenTest, EveryScreenIsCoveredWithTheTimeLeftAndWhatComesNext) {
    startBreak();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QList<BreakScreen*> views = shown();
    ASSERT_EQ(views.size(), screens.size());
    for (int i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->screen(), screens[i]);
        EXPECT_EQ(views[i]->geometry(), screens[i]->geometry());
        EXPECT_TRUE(views[i]->isWindow());
        EXPECT_EQ(views[i]->nextLine()->text(), appearance->strings().noticeNextFocus(25));
        EXPECT_TRUE(views[i]->accessibleName().contains("05:00") ||
                    views[i]->accessibleName().contains("5:00"))
            << views[i]->accessibleName().toStdString();
    }
}

TEST_F(BreakScreenTest, GentleClosesAtEscapeOrSkipsAtTheButton) {
    startBreak();
    ASSERT_FALSE(shown().isEmpty());
    BreakScreen* view = shown().first();
    EXPECT_TRUE(view->skipButton()->isVisible());
    EXPECT_FALSE(view->hint()->isVisible());
    key(view, QEvent::KeyPress);
    qbtest::drainEvents();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(timer->isBreak() && timer->isRunning()) << "the break goes on";

    // The next break is covered again; its button skips it.
    timer->skipSession(25, 5);
    startBreak();
    ASSERT_FALSE(shown().isEmpty());
    QTest::mouseClick(shown().first()->skipButton(), Qt::LeftButton);
    qbtest::drainEvents();
    EXPECT_EQ(skips, 1);
    EXPECT_FALSE(timer->isBreak());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(BreakScreenTest, FirmShowsTheSkipLaterAndClosesOnlyAtAHeldEscape) {
    hold = BreakHold::Firm;
    startBreak();
    ASSERT_FALSE(shown().isEmpty());
    BreakScreen* view = shown().first();
    EXPECT_FALSE(view->skipButton()->isVisible());
    EXPECT_TRUE(view->hint()->isVisible());
    EXPECT_EQ(view->hint()->text(), "Hold Esc for 3 seconds to close");
    ASSERT_TRUE(qbtest::waitUntil([&] { return view->skipButton()->isVisible(); }, 2000));

    // Let go too soon: it stays, also past the hold's length.
    key(view, QEvent::KeyPress);
    key(view, QEvent::KeyRelease);
    QTest::qWait(kHoldMs * 2);
    EXPECT_EQ(shown().size(), QGuiApplication::screens().size());
    // Held (the key repeats meanwhile, which starts nothing anew): closed once the hold is over.
    QElapsedTimer held;
    held.start();
    key(view, QEvent::KeyPress);
    QTest::qWait(kHoldMs / 2);
    key(view, QEvent::KeyPress, true);
    ASSERT_TRUE(qbtest::waitUntil([&] { return shown().isEmpty(); }, 2000));
    EXPECT_GE(held.elapsed(), kHoldMs - 10);
    EXPECT_TRUE(timer->isRunning());

    // Held on a busy machine, where the repeats come as releases and presses that look real,
    // each at once after the other: the hold goes on and closes the next break's screen.
    timer->skipSession(25, 5);
    startBreak();
    ASSERT_FALSE(shown().isEmpty());
    view = shown().first();
    key(view, QEvent::KeyPress);
    for (int i = 0; i < 20 && !shown().isEmpty(); ++i) {
        QTest::qWait(kHoldMs / 5);
        if (shown().isEmpty())
            break;
        key(view, QEvent::KeyRelease);
        key(view, QEvent::KeyPress);
    }
    qbtest::drainEvents();
    EXPECT_TRUE(shown().isEmpty()) << "the repeats started the hold anew each time";
}

TEST_F(BreakScreenTest, EnterOrSpaceSkipsOnlyOnceTheButtonShows) {
    hold = BreakHold::Firm;
    startBreak();
    ASSERT_FALSE(shown().isEmpty());
    BreakScreen* view = shown().first();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(view, &space);
    qbtest::drainEvents();
    EXPECT_EQ(skips, 0) << "no way out by a key before the button shows";
    ASSERT_TRUE(qbtest::waitUntil([&] { return view->skipButton()->isVisible(); }, 2000));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(view, &enter);
    qbtest::drainEvents();
    EXPECT_EQ(skips, 1);
    EXPECT_FALSE(timer->isBreak());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(BreakScreenTest, ClosesWhenTheBreakStopsOrEndsAnywhere) {
    struct Case {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"paused", [this] { timer->toggleTimer(); }},
        {"skipped elsewhere", [this] { timer->skipSession(25, 5); }},
        {"ran out",
         [this] {
             clock.advanceMs(qint64(timer->totalSeconds()) * 1000);
             timer->tick();
         }},
    };
    for (const Case& c : cases) {
        startBreak();
        ASSERT_FALSE(shown().isEmpty()) << c.what;
        c.end();
        qbtest::drainEvents();
        EXPECT_TRUE(shown().isEmpty()) << c.what;
        if (timer->isBreak())
            timer->skipSession(25, 5);
    }
}

} // namespace
