#include "main/main_window.h"

#include "support/test_support.h"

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

} // namespace
