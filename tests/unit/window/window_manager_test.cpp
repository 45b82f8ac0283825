#include "platform/window_manager.h"

#include "support/test_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class QtWindowManagerTest : public testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(100, 100, 800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QRect screenRect() const { return window.screen()->geometry(); }

    QWindow window;
};

TEST_F(QtWindowManagerTest, FullScreenRoundTripReportsEachTransitionOnce) {
    qb::QtWindowManager wm(&window);
    QSignalSpy entered(&wm, &qb::WindowManager::enteredFullScreen);
    QSignalSpy left(&wm, &qb::WindowManager::leftFullScreen);

    wm.enterFullScreen();
    EXPECT_TRUE(wm.isFullScreen());
    ASSERT_TRUE(qbtest::waitUntil([&] { return window.geometry() == screenRect(); }));
    qbtest::drainEvents();
    EXPECT_EQ(entered.count(), 1);

    wm.enterFullScreen(); // already there: no second event
    qbtest::drainEvents();
    EXPECT_EQ(entered.count(), 1);

    wm.leaveFullScreen();
    wm.maximize();
    qbtest::drainEvents();
    EXPECT_FALSE(wm.isFullScreen());
    EXPECT_GE(left.count(), 1) << "it left full screen on the way";
    EXPECT_EQ(window.windowStates(), Qt::WindowMaximized);
    EXPECT_EQ(window.frameGeometry(), window.screen()->availableGeometry());

    // Leaving when not in full-screen mode (a maximised window after a display change) leaves
    // the window as it is.
    wm.leaveFullScreen();
    qbtest::drainEvents();
    EXPECT_EQ(window.windowStates(), Qt::WindowMaximized);
    EXPECT_GE(left.count(), 1) << "it left full screen on the way";
}

TEST_F(QtWindowManagerTest, SetBoundsMovesAMaximisedWindowThenMaximizeKeepsItThere) {
    qb::QtWindowManager wm(&window);
    wm.maximize();
    qbtest::drainEvents();
    const QRect target(40, 30, 640, 480);
    wm.setBounds(target);
    qbtest::drainEvents();
    EXPECT_EQ(window.windowStates(), Qt::WindowNoState);
    EXPECT_EQ(window.geometry(), target);
    wm.maximize();
    qbtest::drainEvents();
    EXPECT_EQ(window.windowStates(), Qt::WindowMaximized);
}

TEST_F(QtWindowManagerTest, ReportsRestoreFromMinimisedAndActivation) {
    qb::QtWindowManager wm(&window);
    QSignalSpy restored(&wm, &qb::WindowManager::restored);
    QSignalSpy focused(&wm, &qb::WindowManager::focused);

    window.showMaximized();
    qbtest::drainEvents();
    EXPECT_EQ(restored.count(), 0) << "maximising is not a restore";
    window.showMinimized();
    qbtest::drainEvents();
    window.showMaximized();
    qbtest::drainEvents();
    EXPECT_EQ(restored.count(), 1);

    QWindow other;
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const int before = int(focused.count());
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(focused.count(), before + 1);
}

TEST_F(QtWindowManagerTest, MinimiseKeepsTheMaximisedOrFullScreenState) {
    qb::QtWindowManager wm(&window);
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        window.setWindowStates(state);
        qbtest::drainEvents();
        wm.minimize();
        qbtest::drainEvents();
        EXPECT_EQ(window.windowStates(), state | Qt::WindowMinimized);
    }
}

TEST_F(QtWindowManagerTest, PlacedByOutputTheWindowGoesFullScreenOnTheOutputAndStaysSo) {
    // Where windows have no positions: full screen on the output under the bounds, however
    // far the bounds reach beyond it, and again from full screen.
    qb::QtWindowManager wm(&window, true);
    EXPECT_TRUE(wm.placesByOutput());
    window.showMaximized();
    qbtest::drainEvents();
    wm.setBounds(screenRect().adjusted(200, 0, 900, 0));
    qbtest::drainEvents();
    EXPECT_EQ(window.windowStates(), Qt::WindowFullScreen);
    EXPECT_EQ(window.screen(), QGuiApplication::primaryScreen());
    wm.maximize(); // what the chooser's caller may still ask: no move waits for it
    qbtest::drainEvents();
    EXPECT_EQ(window.windowStates(), Qt::WindowMaximized);

    // From full screen: out of it first, in again once the compositor has answered (here the
    // window's new size), or at the bound.
    wm.enterFullScreen();
    qbtest::drainEvents();
    QSignalSpy left(&wm, &qb::WindowManager::leftFullScreen);
    wm.setBounds(screenRect());
    ASSERT_TRUE(qbtest::waitUntil([&] { return window.windowStates() == Qt::WindowFullScreen; },
                                  qb::QtWindowManager::kRefullMs * 3));
    EXPECT_GE(left.count(), 1) << "it left full screen on the way";
    EXPECT_FALSE(qb::FakeWindowManager().placesByOutput());
}

TEST_F(QtWindowManagerTest, CloseHidesTheWindow) {
    qb::QtWindowManager wm(&window);
    wm.close();
    qbtest::drainEvents();
    EXPECT_FALSE(window.isVisible());
}

TEST(QtWindowManagerOnWidget, DrivesAWidgetWindowThroughItsHandle) {
    // The program's window is a QWidget; the manager works on its native window.
    QWidget widget;
    widget.resize(800, 600);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    qb::QtWindowManager wm(widget.windowHandle());
    QSignalSpy entered(&wm, &qb::WindowManager::enteredFullScreen);
    QSignalSpy left(&wm, &qb::WindowManager::leftFullScreen);
    wm.enterFullScreen();
    qbtest::drainEvents();
    EXPECT_TRUE(widget.isFullScreen());
    EXPECT_EQ(widget.size(), widget.screen()->geometry().size());
    wm.leaveFullScreen();
    wm.maximize();
    qbtest::drainEvents();
    EXPECT_FALSE(widget.isFullScreen());
    EXPECT_TRUE(widget.isMaximized());
    EXPECT_EQ(entered.count(), 1);
    EXPECT_GE(left.count(), 1) << "it left full screen on the way";
    wm.close();
    qbtest::drainEvents();
    EXPECT_FALSE(widget.isVisible());
}

} // namespace
