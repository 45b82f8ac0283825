/*
 * Tests the face from its geometry and pure pose functions up to the painted widget. The layout,
 * easing and nose pose tests compare computed numbers with worked ones. The FaceTest cases set
 * minutes, seconds, running and break on a QuiboFace and move a FakeAnimationClock by hand, so a
 * state is reached at an exact millisecond. They then read it from the eyes, nose and mouth, from
 * logged paint events or from pixels of a rendered image. Where repaints are logged, each clock
 * step is followed by draining the event queue.
 */
#include "widgets/quibo_bezier.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_face_parts.h"

#include "support/test_support.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using qb::FakeAnimationClock;
using qb::QuiboFace;
using namespace qb::face;

constexpr QRgb kAccent = 0xFF6366F1;
constexpr double kPi = std::numbers::pi;

// The parts are centred on x = 140: two eyes 60 wide with 20 between them run from 70 to 210. From
// the top, the eye row ends at 155.333, the nose area starts 20 below it and the mouth another 26
// further down.
TEST(QuiboFaceLayout, At280) {
    const FaceLayout l = faceLayout(280);
    EXPECT_DOUBLE_EQ(l.k, 1.0);
    EXPECT_NEAR(l.box.top(), 14.0, 1e-9);
    EXPECT_NEAR(l.box.height(), 252.0, 1e-9);
    EXPECT_NEAR(l.eyeRow.top(), 95.333, 1e-3);
    EXPECT_NEAR(l.eyeRow.bottom(), 155.333, 1e-3);
    EXPECT_EQ(l.minutesEye.left(), 70.0);
    EXPECT_EQ(l.minutesEye.right(), 130.0);
    EXPECT_EQ(l.secondsEye.left(), 150.0);
    EXPECT_EQ(l.secondsEye.right(), 210.0);
    EXPECT_NEAR(l.noseArea.top(), 175.333, 1e-3);
    EXPECT_NEAR(l.mouth.top(), 201.333, 1e-3);
    EXPECT_EQ(l.mouth.size(), QSizeF(40, 20));
    EXPECT_EQ(l.nose.size(), QSizeF(30, 22));
    EXPECT_EQ(l.nose.center().x(), 140.0);

    // Everything scales with size / 280.
    const FaceLayout big = faceLayout(420);
    EXPECT_NEAR(big.eyeRow.top(), 95.333 * 1.5, 1e-3);
    EXPECT_NEAR(big.secondsEye.right(), 210.0 * 1.5, 1e-9);

    // The nose shown at rest is 1.2 times its box.
    const QRectF rest = QTransform::fromScale(1.2, 1.2).mapRect(noseShape(1.0).boundingRect());
    EXPECT_NEAR(rest.width(), 36.0, 1e-9);
    EXPECT_NEAR(rest.height(), 26.4, 1e-9);
}

TEST(QuiboFaceLayout, WidgetsSitOnTheLayout) {
    FakeAnimationClock clock;
    QuiboFace face(clock);
    face.setSize(280);
    EXPECT_EQ(face.size(), QSize(280, 280));
    const QRectF minutes =
        face.minutesEye()->drawRect().translated(face.minutesEye()->mapTo(&face, QPoint(0, 0)));
    EXPECT_NEAR(minutes.left(), 70.0, 1e-9);
    EXPECT_NEAR(minutes.top(), 95.333, 1e-3);
    const QRectF nose = face.nose()->hitBox().translated(face.nose()->mapTo(&face, QPoint(0, 0)));
    EXPECT_NEAR(nose.top(), 175.333, 1e-3);
    EXPECT_NEAR(nose.left(), 125.0, 1e-9);
}

TEST(QuiboFaceLayout, EyesStayLeftToRightInRightToLeftLanguages) {
    // The direction belongs to the whole application. The face lives in an inner block so that it
    // is gone before the direction is put back, which later tests in the process rely on.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    {
        FakeAnimationClock clock;
        QuiboFace face(clock);
        face.setSize(280);
        EXPECT_EQ(face.eyeRow()->layoutDirection(), Qt::LeftToRight);
        EXPECT_LT(face.minutesEye()->mapTo(&face, QPoint(0, 0)).x(),
                  face.secondsEye()->mapTo(&face, QPoint(0, 0)).x());
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(QuiboFaceEasing, CurvesMatchTheirControlPoints) {
    // Its x controls are symmetric, so x = 0.5 is reached at parameter 0.5:
    // y = 3/8 × 0.045 + 3/8 × 1.0 + 1/8.
    EXPECT_NEAR(qb::kEaseInOutCubic.transform(0.5), 0.516875, 1e-9);
    EXPECT_EQ(qb::kEaseInOutCubic.transform(0.0), 0.0);
    EXPECT_EQ(qb::kEaseInOutCubic.transform(1.0), 1.0);
    // Checked against Qt's own Bézier easing, which approximates the same curves.
    const auto qt = [](double x1, double y1, double x2, double y2) {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
        return c;
    };
    const QEasingCurve inOut = qt(0.645, 0.045, 0.355, 1.0);
    const QEasingCurve out = qt(0.0, 0.0, 0.58, 1.0);
    for (double x : {0.1, 0.25, 0.4, 0.7, 0.9}) {
        EXPECT_NEAR(qb::kEaseInOutCubic.transform(x), inOut.valueForProgress(x), 2e-3) << x;
        EXPECT_NEAR(qb::kEaseOut.transform(x), out.valueForProgress(x), 2e-3) << x;
    }
}

TEST(QuiboNosePose, IdleWiggleAndHold) {
    struct Case {
        double t;
        double angle;
    };
    // The dying phase spans 0.6 to 1.0 and holds three wiggles, so a quarter wiggle is 1/12 of it.
    // There the sine is 1, and what remains is the amplitude 0.25 less the fade.
    const double fadedPeak = 0.25 * (1.0 - qb::kEaseOut.transform(1.0 / 12.0));
    // The first phase runs from 0.1 to 0.6 with four wiggles of 0.125 each: a quarter is 0.03125,
    // giving the peak at 0.13125, and three quarters give the trough at 0.19375. At 0.35 two
    // wiggles are complete, so the angle is back at 0.
    const Case idle[] = {
        {0.0, 0.0},
        {0.05, 0.0},
        {0.0999, 0.0},
        {0.1, 0.0},
        {0.13125, 0.25}, // a quarter of the first of four wiggles
        {0.19375, -0.25},
        {0.35, 0.0},
        {0.6, 0.0},
        {0.6 + 0.4 / 12.0, fadedPeak}, // a quarter of the first of three dying wiggles
        {0.999, 0.25 * std::sin(6 * kPi * 0.9975) * (1 - qb::kEaseOut.transform(0.9975))},
    };
    for (const Case& c : idle) {
        EXPECT_NEAR(idleNoseAngle(c.t), c.angle, 1e-9) << c.t;
        EXPECT_EQ(nosePose(false, 0.0, false, c.t), (NosePose{1.2, idleNoseAngle(c.t)}));
        EXPECT_EQ(nosePose(false, 0.0, true, c.t), (NosePose{1.2, 0.0})) << "running: still";
    }
    EXPECT_GT(fadedPeak, 0.2);

    struct Hold {
        double h;
        double scale;
        double angle;
    };
    // The scale grows evenly as 1.2 + 1.8 × h, so 0.5 gives 2.1. A wiggle takes 0.1 of h, with its
    // peak at a quarter (0.025) and its trough at three quarters (0.075).
    const Hold hold[] = {{0.0, 1.2, 0.0},
                         {0.025, 1.245, 0.15},
                         {0.075, 1.335, -0.15},
                         {0.5, 2.1, 0.0},
                         {1.0, 3.0, 0.0}};
    for (const Hold& c : hold) {
        // Running stills the idle wiggle but not this one: the third argument is true and the nose
        // still tilts.
        const NosePose p = nosePose(true, c.h, true, 0.3);
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.h;
        EXPECT_NEAR(p.angle, c.angle, 1e-9) << c.h;
    }
}

// Gives each test a face of size 280 with both eyes open on "25" and "10", since a first text
// shows without a blink, and the clock still at its start. The clock is declared before the face
// that is built on it, so it is constructed first and destroyed last.
class FaceTest : public ::testing::Test {
protected:
    FakeAnimationClock clock;
    QuiboFace face{clock};

    void SetUp() override {
        face.setSize(280);
        face.setColor(QColor::fromRgba(kAccent));
        face.setTextColor(Qt::white);
        face.setMinutes("25");
        face.setSeconds("10");
    }

    // Hands the event straight to the nose, past the usual hit testing, with a position in the
    // nose's own coordinates. The handler has run when sendEvent returns, so a test can check the
    // result on its next line.
    void sendMouse(QEvent::Type type, QPointF local) {
        QWidget* nose = face.nose();
        QMouseEvent ev(type, local, nose->mapToGlobal(local), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(nose, &ev);
    }
    QPointF noseCentre() const { return face.nose()->hitBox().center(); }
};

TEST_F(FaceTest, BlinkRevealsTheNewestNumberChangedWhileClosing) {
    auto* eye = face.secondsEye();
    EXPECT_EQ(eye->displayedText(), "10");
    EXPECT_FALSE(eye->isBlinking()) << "the first number shows without a blink";

    face.setSeconds("09");
    EXPECT_TRUE(eye->isBlinking());
    clock.advance(150);
    // A blink closes for 300 ms and reopens for 300. At 150 the easing stands at 0.516875 and
    // closing takes away 95 %, so the openness is about 0.509.
    EXPECT_NEAR(eye->openness(), 1.0 - 0.95 * 0.516875, 1e-9);
    EXPECT_EQ(eye->displayedText(), "10");
    face.setSeconds("08"); // still closing: replaces the number to reveal
    clock.advance(150);
    // Fully closed is 0.05, not 0, and this is the moment the text is swapped. The "09" set first
    // is skipped.
    EXPECT_NEAR(eye->openness(), 0.05, 1e-9);
    EXPECT_EQ(eye->displayedText(), "08");
    EXPECT_TRUE(eye->isBlinking());
    clock.advance(300);
    EXPECT_EQ(eye->openness(), 1.0);
    EXPECT_FALSE(eye->isBlinking());
    EXPECT_FALSE(face.minutesEye()->isBlinking());
}

TEST_F(FaceTest, ChangeWhileReopeningWaitsForTheEyeToOpen) {
    auto* eye = face.secondsEye();
    face.setSeconds("09");
    clock.advance(450); // closed at 300, half reopened now
    EXPECT_EQ(eye->displayedText(), "09");
    face.setSeconds("00");
    EXPECT_EQ(eye->pendingText(), "00");
    clock.advance(150);
    EXPECT_EQ(eye->displayedText(), "09") << "the reopening eye keeps its number";
    // Then it blinks once more to show the number that waited.
    EXPECT_TRUE(eye->isBlinking());
    // The second blink began at 600 ms, so it is closed at 900 and open again at 1200.
    clock.advance(300);
    EXPECT_EQ(eye->displayedText(), "00");
    clock.advance(300);
    EXPECT_FALSE(eye->isBlinking());
    EXPECT_EQ(eye->openness(), 1.0);
}

TEST_F(FaceTest, ResetBlinksBothEyesAtOnce) {
    face.setMinutes("01");
    face.setSeconds("05");
    // Lets the first blinks finish. Otherwise the next texts would be taken into blinks already
    // under way instead of starting new ones.
    clock.advance(600);
    face.setMinutes("25");
    face.setSeconds("00");
    EXPECT_TRUE(face.minutesEye()->isBlinking());
    EXPECT_TRUE(face.secondsEye()->isBlinking());
    clock.advance(600);
    EXPECT_EQ(face.minutesEye()->displayedText(), "25");
    EXPECT_EQ(face.secondsEye()->displayedText(), "00");
}

// Where and how long the nose is pressed decides what runs: a short press taps; a hold of the
// long-press delay plus 1.5 s fires the long press once, at once, even with the finger still
// down; a release before that runs nothing; a press outside the nose's own box (but inside its
// widget) does nothing.
TEST_F(FaceTest, PressesOfTheNose) {
    face.setRunning(true); // no idle wiggle: the nose at rest is exactly (1.2, 0)
    auto* nose = face.nose();
    const int delay = nose->longPressDelayMs();
    const QPointF outside = nose->hitBox().bottomRight() + QPointF(3, 3);
    const NosePose rest{1.2, 0.0};
    const struct {
        const char* what;
        bool inside;
        int heldMs;
        int taps;
        int holds;
    } cases[] = {
        {"tap", true, 100, 1, 0},
        {"outside the nose", false, 100, 0, 0},
        {"released before the hold completes", true, delay + 1400, 0, 0},
        {"held to the end, the finger staying down", true, delay + 1500 + 2000, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int taps = 0;
        int holds = 0;
        face.setOnTap([&] { ++taps; });
        face.setOnLongPress([&] { ++holds; });
        const QPointF at = c.inside ? noseCentre() : outside;
        sendMouse(QEvent::MouseButtonPress, at);
        clock.advance(c.heldMs);
        // The long press has to come from the clock alone, so it is counted before the release is
        // sent, and again later to show that the release adds none.
        EXPECT_EQ(holds, c.holds) << "before the release";
        if (c.holds) {
            EXPECT_FALSE(nose->isLongPressing());
            // A completed hold lets go of the nose by itself, so it is back at rest although the
            // button is down.
            EXPECT_EQ(nose->pose(), rest);
        }
        sendMouse(QEvent::MouseButtonRelease, at);
        EXPECT_FALSE(nose->isLongPressing());
        EXPECT_EQ(nose->pose(), rest);
        clock.advance(500);
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(holds, c.holds);
    }

    // While held, the nose grows towards three times its size over the 1.5 s.
    sendMouse(QEvent::MouseButtonPress, noseCentre());
    clock.advance(delay);
    EXPECT_TRUE(nose->isLongPressing());
    clock.advance(1400);
    EXPECT_NEAR(nose->pose().scale, 1.2 + 1.8 * 1400.0 / 1500.0, 1e-9);
    sendMouse(QEvent::MouseButtonRelease, noseCentre());
}

TEST_F(FaceTest, RunningStateDrivesNoseMouthAndIdleWiggle) {
    struct Case {
        bool running;
        bool isBreak;
        QRgb nose;
        const char* mouth;
    };
    // The nose colour follows running alone. The mouth is "focus_x" only when running and not on a
    // break.
    const Case cases[] = {{true, false, kRunningNoseColor, "focus_x"},
                          {true, true, kRunningNoseColor, "smile"},
                          {false, false, kAccent, "smile"},
                          {false, true, kAccent, "smile"}};
    for (const Case& c : cases) {
        face.setBreak(c.isBreak);
        face.setRunning(c.running);
        EXPECT_EQ(face.nose()->fillColor().rgba(), c.nose);
        EXPECT_EQ(face.mouth()->key(), c.mouth);
    }

    // Idle: the wiggle driver runs; running stops it at 0 and no frames are taken at all.
    face.setBreak(false);
    face.setRunning(false);
    // The clock has not moved since the loop stopped the face, so the wiggle is at its start and
    // 1000 of 2500 ms gives 0.4.
    clock.advance(1000);
    EXPECT_NEAR(face.idleValue(), 0.4, 1e-9);
    face.setRunning(true);
    clock.advance(400); // lets the mouth finish its cross-fade
    EXPECT_EQ(face.idleValue(), 0.0);
    EXPECT_EQ(face.mouth()->focusShare(), 1.0);
    // With the wiggle stopped, the fade over and no blink under way, no animation may keep the
    // clock going.
    EXPECT_FALSE(clock.isTicking());
    // Stopping restarts the wiggle from its beginning, repeating every 2.5 s.
    face.setRunning(false);
    clock.advance(2600);
    // 2600 is one round of 2500 plus 100, and 100 / 2500 is 0.04.
    EXPECT_NEAR(face.idleValue(), 0.04, 1e-9);
}

TEST_F(FaceTest, MouthCrossFades) {
    face.setRunning(true);
    clock.advance(150);
    EXPECT_NEAR(face.mouth()->focusShare(), 0.5, 1e-9);
    clock.advance(150);
    EXPECT_EQ(face.mouth()->focusShare(), 1.0);
    face.setBreak(true);
    clock.advance(300);
    EXPECT_EQ(face.mouth()->focusShare(), 0.0);
}

// Records the paint events of several widgets.
class PaintLog : public QObject {
public:
    // Looking up a widget that was not painted adds an empty list, so the tests can ask for it
    // directly.
    std::map<QObject*, std::vector<QRect>> rects;
    void watch(QWidget* w) { w->installEventFilter(this); }
    // Only paint events may be cast to QPaintEvent. Returning false passes each event on, so the
    // widgets paint as usual while being logged.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            rects[o].push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
};

TEST_F(FaceTest, BlinkRepaintsOneEyeAndWiggleOnlyTheNose) {
    face.setRunning(true);
    face.show();
    // Ends the mouth's fade; the drain after it flushes the first paints of the shown window, so
    // that the log starts from silence.
    clock.advance(400);
    qbtest::drainEvents();
    PaintLog log;
    log.watch(face.minutesEye());
    log.watch(face.secondsEye());
    log.watch(face.mouth());
    log.watch(face.nose());

    face.setSeconds("09");
    // 40 × 16 = 640 ms outlasts the 600 ms blink. Updates are delivered through the event loop and
    // would merge if it were drained only at the end.
    for (int i = 0; i < 40; ++i) {
        clock.advance(16);
        qbtest::drainEvents();
    }
    EXPECT_FALSE(log.rects[face.secondsEye()].empty());
    EXPECT_TRUE(log.rects[face.minutesEye()].empty());
    EXPECT_TRUE(log.rects[face.nose()].empty());

    log.rects.clear();
    face.setRunning(false);
    clock.advance(400); // past the mouth's fade
    qbtest::drainEvents();
    // The change to idle recolours the nose and fades the mouth; those paints are dropped so that
    // only the wiggle counts.
    log.rects.clear();
    // 960 ms more carries the idle value from 0.16 to about 0.54, inside the phase where the nose
    // wiggles.
    for (int i = 0; i < 60; ++i) {
        clock.advance(16);
        qbtest::drainEvents();
    }
    EXPECT_FALSE(log.rects[face.nose()].empty());
    // The nose at rest is 36 by 26.4, so a tilted one fits in 50. A larger rectangle would mean
    // that more than the nose is repainted.
    for (const QRect& r : log.rects[face.nose()]) {
        EXPECT_LT(r.width(), 50);
        EXPECT_LT(r.height(), 50);
    }
    EXPECT_TRUE(log.rects[face.secondsEye()].empty());
    EXPECT_TRUE(log.rects[face.minutesEye()].empty());
}

TEST_F(FaceTest, ABlinkSqueezesAPictureOfTheOpenEyeThatMatchesTheDrawing) {
    face.show();
    qbtest::drainEvents();
    SimpleEye* eye = face.secondsEye();
    const auto drawn = [&] {
        QImage img(eye->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.translate(eye->drawRect().topLeft());
        eye->painter().paint(p, eye->drawRect().size());
        return img;
    };
    const auto shown = [&] {
        QImage img(eye->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // DrawChildren without the window background keeps the image transparent around the eye,
        // as it is in the reference.
        eye->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    };
    // Rows of the eye that are mostly covered.
    const auto coveredRows = [](const QImage& img) {
        std::vector<int> rows;
        for (int y = 0; y < img.height(); ++y)
            if (qAlpha(img.pixel(img.width() / 2, y)) > 128)
                rows.push_back(y);
        return rows;
    };
    // The share of pixels that differ clearly (not just along an antialiased edge).
    const auto clearlyDifferent = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                count +=
                    std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > 64;
            }
        return double(count) / (a.width() * a.height());
    };

    // Open, the eye is drawn as such: the very pixels.
    EXPECT_EQ(shown(), drawn());

    face.setSeconds("09");
    // Closing, nearly shut, reopening on the new number, nearly open.
    for (const int ms : {100, 150, 150, 150}) {
        // The steps add up to 100, 250, 400 and 550 ms, each short of the 600 ms at which the
        // blink ends and the openness is back at 1.
        clock.advance(ms);
        const double openness = eye->openness();
        ASSERT_LT(openness, 1.0) << ms;
        const QImage squeezed = shown();
        const QImage reference = drawn();
        const std::vector<int> a = coveredRows(squeezed), b = coveredRows(reference);
        // front() and back() below need at least one row, so an empty result has to stop the test.
        ASSERT_FALSE(b.empty()) << openness;
        ASSERT_FALSE(a.empty()) << openness;
        EXPECT_LE(std::abs(a.front() - b.front()), 1) << openness;
        EXPECT_LE(std::abs(a.back() - b.back()), 1) << openness;
        EXPECT_LT(clearlyDifferent(squeezed, reference), 0.02) << openness;
    }
    EXPECT_EQ(eye->displayedText(), "09");
}

TEST_F(FaceTest, PixelsOfEyesNoseAndMouth) {
    face.setRunning(true);
    clock.advance(400);
    QImage img(280, 280, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    face.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // Eye discs: radius 27 around (100, 125.33) and (180, 125.33).
    EXPECT_EQ(img.pixel(100 - 24, 125), kAccent);
    EXPECT_EQ(img.pixel(180 + 24, 125), kAccent);
    EXPECT_EQ(img.pixel(100 - 29, 125), qRgb(0, 0, 0));
    // The red nose around (140, 186.33), 36 wide at rest.
    EXPECT_EQ(img.pixel(140, 186), kRunningNoseColor);
    // Half of 36 is 18: 16 from the centre is still nose, 20 is not.
    EXPECT_EQ(img.pixel(140 - 16, 186), kRunningNoseColor);
    EXPECT_EQ(img.pixel(140 - 20, 186), qRgb(0, 0, 0));
    // The X mouth's lines cross at the middle of its box (140, 211.33).
    EXPECT_EQ(img.pixel(140, 211), kAccent);

    // The still mouth is drawn from a copy: a new colour and the smile after the fade show.
    const auto render = [&] {
        // Each call starts from black, so a pixel left over from the last render can't pass for a
        // fresh one.
        img.fill(Qt::black);
        face.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img.pixel(140, 211);
    };
    face.setColor(QColor(0, 200, 0));
    EXPECT_EQ(render(), qRgb(0, 200, 0));
    face.setRunning(false);
    clock.advance(400);
    EXPECT_EQ(render(), qRgb(0, 0, 0)); // the smile's curve runs below the X's crossing
}

TEST(EyePainter, DiscDigitsAndClosing) {
    struct Case {
        qb::AppThemeType theme;
        QRgb digits;
    };
    // The digits take whichever colour reads on the accent: near-black on neon, white on cherry.
    const Case cases[] = {{qb::AppThemeType::neon, 0xFF1A1A1A},
                          {qb::AppThemeType::cherry, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        const qb::AppColors colors = qb::AppTheme::colorsFor(c.theme);
        ASSERT_EQ(colors.eyeTextColor(), c.digits);
        EyePainter eye{"88",
                       QColor::fromRgba(colors.accent),
                       QColor::fromRgba(colors.eyeTextColor()),
                       1.0,
                       1.0,
                       QFont()};
        QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        eye.paint(p, QSizeF(60, 60));
        // The painter has to be finished before the image is read and before a second one opens on
        // it.
        p.end();
        int digitPixels = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                digitPixels += img.pixel(x, y) == c.digits;
        EXPECT_GT(digitPixels, 20);
        EXPECT_EQ(img.pixel(30 + 25, 30), colors.accent);
        EXPECT_EQ(qAlpha(img.pixel(30 + 28, 30)), 0);

        // Closed: 5 % of its height, squeezed about the centre.
        eye.openness = 0.05;
        img.fill(Qt::transparent);
        QPainter closed(&img);
        eye.paint(closed, QSizeF(60, 60));
        closed.end();
        // A disc 54 high shrinks to 2.7, about 1.35 above and below the centre: 3 pixels off is
        // clear, while 10 to the side is still covered.
        EXPECT_EQ(qAlpha(img.pixel(30 + 10, 30)), 255);
        EXPECT_EQ(qAlpha(img.pixel(30, 30 - 3)), 0);
        EXPECT_EQ(qAlpha(img.pixel(30, 30 + 3)), 0);
    }
}

} // namespace
