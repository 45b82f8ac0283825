/*
 * Checks a queue that shows notices one at a time in a bar along the bottom of a host widget. The
 * tests hand over labels, then let the event loop run and follow the queue's signals and the bar's
 * geometry. The expected rectangles rest on the 400 x 600 host.
 */
#include "widgets/kit/toast_queue.h"

#include "support/test_support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kAccent = 0xFF6366F1;

class ToastQueueTest : public testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 600);
        host.show();
        qbtest::drainEvents();
    }
    QWidget host;
};

TEST_F(ToastQueueTest, ShowsNoticesOneAfterAnotherEachForItsDuration) {
    constexpr int kHoldMs = 300;
    qb::ToastQueue queue(&host);
    queue.setAnimationDuration(0);
    // What happened when, in order: "+First" when shown, "-First" when gone.
    QElapsedTimer clock;
    clock.start();
    QList<std::pair<QString, qint64>> log;
    const auto record = [&](QChar sign) {
        // Copies sign, which is gone once record() returns, and refers to log and clock, which
        // live on in the test body.
        return [&, sign](QWidget* w) {
            log.append({sign + static_cast<QLabel*>(w)->text(), clock.elapsed()});
        };
    };
    QObject::connect(&queue, &qb::ToastQueue::toastShown, &queue, record(QLatin1Char('+')));
    QObject::connect(&queue, &qb::ToastQueue::toastHidden, &queue, record(QLatin1Char('-')));
    QPointer<QLabel> first = new QLabel(QStringLiteral("First"));
    QPointer<QLabel> second = new QLabel(QStringLiteral("Second"));

    queue.show(first, kAccent, kHoldMs);
    queue.show(second, kAccent, kHoldMs);
    // The first notice is taken up within show() itself, so only the second counts as pending.
    EXPECT_EQ(queue.current(), first);
    EXPECT_EQ(queue.pendingCount(), 1);
    EXPECT_FALSE(second->isVisible()) << "the second waits until the first has gone";

    ASSERT_TRUE(qbtest::waitUntil([&] { return log.size() == 4; }));
    QStringList order;
    for (const auto& [what, at] : log)
        order << what;
    EXPECT_EQ(order, (QStringList{QStringLiteral("+First"), QStringLiteral("-First"),
                                  QStringLiteral("+Second"), QStringLiteral("-Second")}));
    // Only a lower bound, since a busy machine may fire the timer late. Entries 0 and 1 belong to
    // the first notice, 2 and 3 to the second.
    EXPECT_GE(log[1].second - log[0].second, kHoldMs);
    EXPECT_GE(log[3].second - log[2].second, kHoldMs);
    EXPECT_EQ(queue.current(), nullptr);
    EXPECT_TRUE(qbtest::waitUntil([&] { return first.isNull() && second.isNull(); }))
        << "a finished notice's content is deleted";
}

TEST_F(ToastQueueTest, BarSpansTheBottomEdgeAndFollowsResizes) {
    qb::ToastQueue queue(&host);
    // With a real slide the test has to wait for the resting place, y 600 - 68 = 532. The 5000 ms
    // hold keeps the notice up during the checks that follow.
    queue.setAnimationDuration(80);
    auto* content = new QLabel(QStringLiteral("Achievement Unlocked!"));
    content->setFixedHeight(40);
    queue.show(content, kAccent, 5000);
    QWidget* bar = content->parentWidget();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(qbtest::waitUntil([&] { return bar->y() == 600 - bar->height(); }));
    EXPECT_EQ(bar->geometry(), QRect(0, 600 - 68, 400, 68)); // 40 + 2 x 14 padding
    EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    host.resize(300, 500);
    qbtest::drainEvents();
    EXPECT_EQ(bar->geometry(), QRect(0, 500 - 68, 300, 68));
}

} // namespace
