#include "screens/main_window.h"

#include "widgets/kit/window_drag.h"

#include "support/test_support.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Content like the timer screen's: opaque, covering the whole window.
class OpaqueContent final : public QWidget {
public:
    OpaqueContent() { setAttribute(Qt::WA_OpaquePaintEvent); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QPainter(this).fillRect(event->rect(), Qt::black);
    }
};

TEST(MainWindow, ReportsTheFirstFrameOnceAfterItIsDrawnUnderOpaqueContent) {
    qb::MainWindow window;
    auto* content = new OpaqueContent;
    window.setContent(content);
    int calls = 0;
    int paintsWhenCalled = -1;
    window.setFirstFrameCallback([&] {
        ++calls;
        paintsWhenCalled = content->paints;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(qbtest::waitUntil([&] { return calls == 1; }, 2000));
    EXPECT_GE(paintsWhenCalled, 1) << "called after the content was drawn";
    window.hide();
    window.show();
    window.resize(900, 700);
    QTest::qWait(100);
    EXPECT_EQ(calls, 1);
}

TEST(MainWindow, DoubleClickOnTheBackgroundTogglesMaximisedButNotOnAMarkedControl) {
    qb::MainWindow window;
    auto* content = new OpaqueContent;
    window.setContent(content);
    auto* row = new QWidget(content); // like the sound row: its gaps take no press themselves
    row->setGeometry(300, 400, 200, 60);
    qb::keepFromMovingWindow(row);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(100, 30));
    QTest::qWait(50);
    EXPECT_FALSE(window.isMaximized()) << "a double click on the row";

    QTest::mouseDClick(content, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(qbtest::waitUntil([&] { return window.isMaximized(); }, 2000));
    QTest::mouseDClick(content, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(qbtest::waitUntil([&] { return !window.isMaximized(); }, 2000));

    window.showFullScreen();
    ASSERT_TRUE(qbtest::waitUntil([&] { return window.isFullScreen(); }, 2000));
    QTest::mouseDClick(content, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::qWait(50);
    EXPECT_TRUE(window.isFullScreen()) << "full screen is left with its own button and keys";
}

// A view that follows the pointer itself and keeps its moves, as the timer screen's do.
class TrackingContent final : public QWidget {
public:
    TrackingContent() { setMouseTracking(true); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
};

TEST(MainWindow, TheEdgesShowTheirResizeCursorsOverContentThatKeepsThePointersMoves) {
    qb::MainWindow window;
    auto* content = new OpaqueContent;
    window.setContent(content);
    auto* tracking = new TrackingContent;
    tracking->setParent(content);
    tracking->setGeometry(0, 0, 800, 600);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {{{2, 300}, Qt::SizeHorCursor},   {{797, 300}, Qt::SizeHorCursor},
                 {{400, 2}, Qt::SizeVerCursor},   {{400, 597}, Qt::SizeVerCursor},
                 {{2, 2}, Qt::SizeFDiagCursor},   {{797, 597}, Qt::SizeFDiagCursor},
                 {{797, 2}, Qt::SizeBDiagCursor}, {{2, 597}, Qt::SizeBDiagCursor},
                 {{400, 300}, Qt::ArrowCursor}};
    for (const auto& c : cases) {
        QTest::mouseMove(window.windowHandle(), c.at);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    window.showMaximized();
    ASSERT_TRUE(qbtest::waitUntil([&] { return window.isMaximized(); }, 2000));
    QTest::mouseMove(window.windowHandle(), QPoint(2, 300));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor) << "a maximised window has no edges";
}

} // namespace
