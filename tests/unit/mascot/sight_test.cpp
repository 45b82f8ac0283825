// The face and the ring where nobody looks, with less motion, and the wiggle's still stretches.
#include "widgets/quibo_face.h"
#include "widgets/quibo_face_parts.h"
#include "widgets/quibo_ring.h"

#include "support/test_support.h"

#include <QMouseEvent>
#include <QPaintEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using qb::FakeAnimationClock;
using qb::QuiboFace;
using qb::QuiboRing;
using namespace qb::face;

// Counts paint events per widget.
class Paints : public QObject {
public:
    std::map<QObject*, int> count;
    void watch(QWidget* w) { w->installEventFilter(this); }
    int total() const {
        int n = 0;
        for (const auto& [w, c] : count)
            n += c;
        return n;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++count[o];
        return false;
    }
};

class Sight : public ::testing::Test {
protected:
    FakeAnimationClock clock;
    QWidget window; // the face sits inside a window, as on the screen
    QuiboFace& face = *new QuiboFace(clock, &window);
    Paints paints;

    void SetUp() override {
        window.resize(300, 300);
        face.setSize(280);
        face.setMinutes("25");
        face.setSeconds("10");
        window.show();
        qbtest::drainEvents();
        for (QWidget* w :
             {static_cast<QWidget*>(face.minutesEye()), static_cast<QWidget*>(face.secondsEye()),
              static_cast<QWidget*>(face.nose()), static_cast<QWidget*>(face.mouth())})
            paints.watch(w);
    }
    void step(int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock.advance(16, 16);
            qbtest::drainEvents();
        }
    }
    void press(QEvent::Type type) {
        QWidget* nose = face.nose();
        const QPointF at = face.nose()->hitBox().center();
        QMouseEvent ev(type, at, nose->mapToGlobal(at), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(nose, &ev);
    }
};

TEST_F(Sight, StoppedFaceTakesNoFramesUnseenAndIsRightAtOnceBackInSight) {
    clock.advance(1000); // wiggling
    ASSERT_TRUE(clock.isTicking());
    face.setSeen(false);
    EXPECT_FALSE(clock.isTicking());
    EXPECT_FALSE(clock.nextWakeMs());
    const int frames = clock.framesTaken();
    paints.count.clear();
    step(4800);
    EXPECT_EQ(clock.framesTaken(), frames);
    EXPECT_EQ(paints.total(), 0);

    // 5.8 s in: the round has gone on by the clock, and the nose shows it before any frame.
    face.setSeen(true);
    EXPECT_NEAR(face.idleValue(), 0.32, 1e-6);
    EXPECT_NEAR(face.nose()->pose().angle, idleNoseAngle(0.32), 1e-6);
    EXPECT_TRUE(clock.isTicking());
    qbtest::drainEvents();
    EXPECT_GT(paints.total(), 0) << "drawn again once back in sight";
}

TEST_F(Sight, RunningFaceShowsTheNewestNumbersUnseenWithoutBlinking) {
    face.setRunning(true);
    step(400); // the mouth's cross-fade is over
    face.setSeconds("09");
    step(100);
    ASSERT_TRUE(face.secondsEye()->isBlinking());

    // Hidden mid-blink: the blink ends at once on the new number, and nothing ticks or paints.
    face.setSeen(false);
    EXPECT_FALSE(face.secondsEye()->isBlinking());
    EXPECT_EQ(face.secondsEye()->displayedText(), "09");
    EXPECT_FALSE(clock.isTicking());
    paints.count.clear();
    face.setSeconds("08");
    face.setMinutes("24");
    face.setRunning(false); // paused unseen: the mouth's fade and the wiggle wait for sight
    clock.advance(1000);
    qbtest::drainEvents();
    EXPECT_FALSE(clock.isTicking());
    EXPECT_EQ(clock.nextWakeMs(), std::nullopt);
    EXPECT_EQ(paints.total(), 0);
    EXPECT_EQ(face.secondsEye()->displayedText(), "08");
    EXPECT_EQ(face.minutesEye()->displayedText(), "24");
    EXPECT_EQ(face.secondsEye()->openness(), 1.0);

    face.setSeen(true);
    EXPECT_EQ(face.mouth()->focusShare(), 0.0) << "the smile, faded in while unseen";
    EXPECT_NEAR(face.idleValue(), 0.4, 1e-6);
    face.setSeconds("07");
    EXPECT_TRUE(face.secondsEye()->isBlinking()) << "blinking again in sight";
}

TEST_F(Sight, AHeldNoseIsLetGoWhenTheWindowGoesOutOfSight) {
    face.setLongPressDelayMs(100);
    press(QEvent::MouseButtonPress);
    step(200);
    ASSERT_TRUE(face.nose()->isLongPressing());
    face.setSeen(false);
    EXPECT_FALSE(face.nose()->isLongPressing());
    EXPECT_FALSE(clock.isTicking());
}

TEST(RingSight, KeepsProgressUnseenAndDrawsItOnceBackInSight) {
    QuiboRing ring;
    ring.setSize(280);
    ring.setProgress(0.6);
    ring.show();
    qbtest::drainEvents();
    Paints paints;
    paints.watch(&ring);

    ring.setSeen(false);
    for (int i = 1; i <= 100; ++i) {
        ring.setProgress(0.6 - i * 0.001);
        qbtest::drainEvents();
    }
    EXPECT_EQ(paints.total(), 0);
    EXPECT_NEAR(ring.progress(), 0.5, 1e-9);

    ring.setSeen(true);
    qbtest::drainEvents();
    EXPECT_GE(paints.total(), 1);
    // Unseen without a change of progress: nothing owed.
    paints.count.clear();
    ring.setSeen(false);
    ring.setSeen(true);
    qbtest::drainEvents();
    EXPECT_EQ(paints.total(), 0);
}

// What still moves with less motion: information and fades stay, wiggles and blinks go.
TEST(ReducedMotion, WhatStillMoves) {
    struct Case {
        const char* what;
        bool movesWhenReduced;
        // Sets the face up, runs the clock and tells whether the thing moved.
        std::function<bool(QuiboFace&, FakeAnimationClock&)> moved;
    };
    const auto holdNose = [](QuiboFace& face, FakeAnimationClock& clock) {
        face.setLongPressDelayMs(100);
        QWidget* nose = face.nose();
        const QPointF at = face.nose()->hitBox().center();
        QMouseEvent ev(QEvent::MouseButtonPress, at, nose->mapToGlobal(at), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(nose, &ev);
        clock.advance(140); // 40 ms into the hold: a shake is near its widest
        return face.nose()->pose();
    };
    const Case cases[] = {
        {"idle wiggle", false,
         [](QuiboFace& face, FakeAnimationClock& clock) {
             clock.advance(600);
             return face.nose()->pose().angle != 0.0 || clock.isTicking();
         }},
        {"blink", false,
         [](QuiboFace& face, FakeAnimationClock& clock) {
             face.setRunning(true);
             clock.advance(400);
             face.setSeconds("09");
             clock.advance(100);
             return face.secondsEye()->isBlinking() || face.secondsEye()->openness() < 1.0;
         }},
        {"numbers change", true,
         [](QuiboFace& face, FakeAnimationClock& clock) {
             face.setSeconds("09");
             clock.advance(700);
             return face.secondsEye()->displayedText() == "09";
         }},
        {"mouth cross-fade", true,
         [](QuiboFace& face, FakeAnimationClock& clock) {
             face.setRunning(true);
             clock.advance(150);
             return face.mouth()->focusShare() > 0.0 && face.mouth()->focusShare() < 1.0;
         }},
        {"held nose grows", true,
         [&](QuiboFace& face, FakeAnimationClock& clock) {
             return holdNose(face, clock).scale > 1.2;
         }},
        {"held nose shakes", false,
         [&](QuiboFace& face, FakeAnimationClock& clock) {
             return holdNose(face, clock).angle != 0.0;
         }},
    };
    for (const Case& c : cases) {
        for (const bool reduced : {false, true}) {
            FakeAnimationClock clock;
            QuiboFace face(clock);
            face.setMinutes("25");
            face.setSeconds("10");
            face.setReduceMotion(reduced);
            EXPECT_EQ(c.moved(face, clock), reduced ? c.movesWhenReduced : true)
                << c.what << (reduced ? " (reduced)" : "");
        }
    }
}

TEST(ReducedMotion, TurnedOnMidWiggleStopsTheNoseAtRest) {
    FakeAnimationClock clock;
    QuiboFace face(clock);
    clock.advance(600);
    ASSERT_NE(face.nose()->pose().angle, 0.0);
    face.setReduceMotion(true);
    EXPECT_EQ(face.nose()->pose().angle, 0.0);
    EXPECT_FALSE(clock.isTicking());
    face.setReduceMotion(false);
    EXPECT_EQ(clock.nextWakeMs(), clock.nowMs() + 250) << "the wiggle comes back, from its start";
}

TEST(IdleWiggle, StillStretchesTakeNoFramesAndTheMotionIsUnchanged) {
    for (const double size : {220.0, 280.0, 450.0}) {
        FakeAnimationClock clock(0);
        QuiboFace face(clock);
        face.setSize(size);
        const double k = size / 280.0;
        const double reach = 1.2 * std::hypot(15.0 * k, 11.0 * k);
        const double stillFrom = idleStillFrom(k);
        EXPECT_GT(stillFrom, 0.6);
        EXPECT_LT(stillFrom, 1.0);

        // The first 250 ms of a round are still: no frame at all.
        clock.advance(240);
        EXPECT_EQ(clock.framesTaken(), 0) << size;
        EXPECT_EQ(clock.nextWakeMs(), 250) << size;

        // Over two rounds, every 10 ms frame's nose lies within the still rule of the exact
        // wiggle at that moment (twice it in a rest, where both lie within it of angle 0), and
        // the rounds' still stretches take no frames.
        int framesInRound = 0;
        for (qint64 t = 250; t < 5000; t += 10) {
            const int before = clock.framesTaken();
            clock.advance(10);
            const double idle = std::fmod(double(clock.nowMs()) / kIdleMs, 1.0);
            const double shown = face.nose()->pose().angle;
            EXPECT_LT(std::abs(shown - idleNoseAngle(idle)) * reach, 2.0 * kNoseStillPixels)
                << size << " at " << clock.nowMs();
            if (clock.nowMs() > 2500 && clock.nowMs() <= 5000)
                framesInRound += clock.framesTaken() - before;
        }
        const int stillFrames = int(std::round(0.1 * 250)) + int((1.0 - stillFrom) * 250);
        EXPECT_LE(framesInRound, 250 - stillFrames + 2) << size;
    }
}

} // namespace
