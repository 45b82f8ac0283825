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
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(window.windowStates(), Qt::WindowMaximized);
    EXPECT_EQ(window.frameGeometry(), window.screen()->availableGeometry());

    // Leaving when not in full-screen mode (a maximised window after a display change) leaves
    // the window as it is.
    wm.leaveFullScreen();
    qbtest::drainEvents();
    EXPECT_EQ(window.windowStates(), Qt::WindowMaximized);
    EXPECT_EQ(left.count(), 1);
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
    EXPECT_EQ(left.count(), 1);
    wm.close();
    qbtest::drainEvents();
    EXPECT_FALSE(widget.isVisible());
}

} // namespace
