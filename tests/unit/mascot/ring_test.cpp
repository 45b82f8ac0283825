/*
 * Checks the ring's outline, the arms that show its progress, the pixels it paints and the
 * repaints its widget asks for. Geometry is compared with fixed coordinates, while the cut and
 * pixel tests first sample the right half of the outline into a polyline and look up points on it
 * by length. Where the kind of a pixel matters, the image starts transparent, so that alpha tells
 * arm (255), track (51) and nothing (0) apart. The widget test needs a drained event queue before
 * each look at its paint log, because repaints arrive as events.
 */
#include "widgets/quibo_ring.h"

#include "support/test_support.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using qb::QuiboRing;
using qb::QuiboRingPainter;

// Fully opaque, so a premultiplied image stores it without rounding and pixels can be compared
// with it exactly.
constexpr QRgb kAccent = 0xFF22C55E;

// The right half of the outline sampled densely from the head path's own elements, so that
// lengths here do not come from the code under test.
struct Polyline {
    std::vector<QPointF> points;
    // Runs parallel to points, starts at 0 and never falls; atLength() relies on that order.
    std::vector<double> arc; // cumulative length at each point
    double length() const { return arc.back(); }
    // Finds the first vertex whose cumulative length reaches s and interpolates back from it. With
    // arc = {0, 2, 5} and s = 3 it stops at i = 2 with f = (3 - 2) / (5 - 2), a third of the way
    // along that piece. For s > 0, two equal lengths in a row cannot divide by zero, since the
    // earlier vertex would already have matched. An s beyond the end gives the last point.
    QPointF atLength(double s) const {
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (arc[i] >= s) {
                const double f = (s - arc[i - 1]) / (arc[i] - arc[i - 1]);
                return points[i - 1] + (points[i] - points[i - 1]) * f;
            }
        }
        return points.back();
    }
};

// Evaluates the first 16 cubic segments of the head path with the Bernstein formula. Element 0 is
// the starting point and each cubic takes three more elements, two control points and its end:
// segment 0 reads elements 1 to 3 and segment 15 reads 46 to 48, the last being the chin.
Polyline sampledRightHalf(QPointF centre, double side) {
    const QPainterPath head = QuiboRingPainter::createQuiboHeadPath(centre, side);
    Polyline line;
    QPointF start = head.elementAt(0);
    line.points.push_back(start);
    line.arc.push_back(0.0);
    constexpr int kSamples = 20000;
    for (int seg = 0; seg < 16; ++seg) {
        const QPointF c1 = head.elementAt(1 + 3 * seg);
        const QPointF c2 = head.elementAt(2 + 3 * seg);
        const QPointF end = head.elementAt(3 + 3 * seg);
        // Starts at 1 because the point at t = 0 is already stored, as the end of the segment
        // before or as the first point.
        for (int i = 1; i <= kSamples; ++i) {
            const double t = double(i) / kSamples;
            const double u = 1.0 - t;
            const QPointF p = start * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) +
                              end * (t * t * t);
            // Must come before the push of p: the step is measured from points.back(), which still
            // has to be the previous sample.
            line.arc.push_back(line.arc.back() + std::hypot(p.x() - line.points.back().x(),
                                                            p.y() - line.points.back().y()));
            line.points.push_back(p);
        }
        start = end;
    }
    return line;
}

QPointF lastPoint(const QPainterPath& path) {
    return path.elementAt(path.elementCount() - 1);
}

// The head is placed by area, while size sets only the stroke, so a test can vary the two
// separately. The transparent fill leaves in alpha nothing but what the ring drew.
QImage paintRing(double progress, QSize area, double size) {
    QImage img(area, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QuiboRingPainter(progress, QColor::fromRgba(kAccent), size).paint(p, QSizeF(area));
    return img;
}

// Takes the pixel that contains the point: x = 140.5 lies in column 140, whose centre it is.
// Rounding to the nearest integer could pick the neighbour instead.
int alphaAt(const QImage& img, QPointF at) {
    return qAlpha(img.pixel(int(std::floor(at.x())), int(std::floor(at.y()))));
}

TEST(QuiboRingGeometry, OutlineAt280) {
    EXPECT_DOUBLE_EQ(qb::quiboScale(280), 0.6);
    EXPECT_FLOAT_EQ(QuiboRingPainter(1.0, Qt::red, 280).strokeWidth(), 10.0f);

    const QPainterPath head = QuiboRingPainter::createQuiboHeadPath({140, 140}, 280);
    ASSERT_EQ(head.elementCount(), 1 + 32 * 3);
    EXPECT_NEAR(head.elementAt(0).x, 140.0, 1e-9);
    EXPECT_NEAR(head.elementAt(0).y, 34.4, 1e-9);
    // After the sixteen right-hand segments: the chin.
    EXPECT_NEAR(head.elementAt(48).x, 140.0, 1e-9);
    EXPECT_NEAR(head.elementAt(48).y, 257.0, 1e-9);
    // Closed without a seam: the last curve ends on the first point.
    EXPECT_EQ(lastPoint(head), QPointF(head.elementAt(0)));

    // Control points reach the ear tops and outer edges given in design units...
    const QRectF control = head.controlPointRect();
    // Left and right add up to 280, so the outline is symmetrical about the centre line at x =
    // 140.
    EXPECT_NEAR(control.left(), 5.8598, 1e-4);
    EXPECT_NEAR(control.right(), 274.1402, 1e-4);
    EXPECT_NEAR(control.top(), 19.907, 1e-4);
    EXPECT_NEAR(control.bottom(), 257.0, 1e-9);
    // ...the drawn curve stays inside them.
    const QRectF drawn = head.boundingRect();
    EXPECT_NEAR(drawn.left(), 10.117, 2e-3);
    EXPECT_NEAR(drawn.right(), 269.883, 2e-3);
    EXPECT_NEAR(drawn.top(), 20.168, 2e-3);
    // Same bottom as the control points, because the chin is itself a point on the curve.
    EXPECT_NEAR(drawn.bottom(), 257.0, 1e-6);
}

TEST(QuiboRingGeometry, NonSquareAreaUsesShorterSideAndCentres) {
    const qb::RingPlacement wide = qb::ringPlacement(QSizeF(400, 280));
    EXPECT_EQ(wide.centre, QPointF(200, 140));
    EXPECT_EQ(wide.side, 280.0);
    const qb::RingPlacement tall = qb::ringPlacement(QSizeF(280, 500));
    EXPECT_EQ(tall.centre, QPointF(140, 250));
    EXPECT_EQ(tall.side, 280.0);

    // Drawn in a 560 × 280 area the head sits in the middle; the stroke follows `size` (140 →
    // 5 px), not the area.
    const QImage img = paintRing(1.0, QSize(560, 280), 140);
    // The outline passes y = 34.4 here, so a 5 px stroke covers about 31.9 to 36.9 and fills row
    // 34. Rows 30 and 37, checked below, lie just outside it, but a 10 px stroke from 29.4 to 39.4
    // would cover both.
    EXPECT_EQ(alphaAt(img, {280.5, 34.5}), 255);     // top centre
    EXPECT_EQ(alphaAt(img, {280.5, 256.5}), 255);    // chin
    EXPECT_EQ(alphaAt(img, {140.5, 34.5}), 0);       // where a left-aligned head would be
    EXPECT_EQ(alphaAt(img, {280.5, 34.4 - 4.0}), 0); // a 10 px stroke would reach here
    EXPECT_EQ(alphaAt(img, {280.5, 34.4 + 3.5}), 0);
}

TEST(QuiboRingPainter, ClampsProgress) {
    EXPECT_EQ(QuiboRingPainter(1.7, Qt::red, 280).progress(), 1.0);
    EXPECT_EQ(QuiboRingPainter(-0.3, Qt::red, 280).progress(), 0.0);
    QuiboRing ring;
    ring.setProgress(2.0);
    EXPECT_EQ(ring.progress(), 1.0);
    ring.setProgress(-1.0);
    EXPECT_EQ(ring.progress(), 0.0);
}

TEST(QuiboRingPainter, PathCountAtThresholds) {
    struct Case {
        double progress;
        int paths;
    };
    // Both limits belong to the outer ranges: 0.001 still gives no path and 0.999 already gives
    // the whole outline. Strictly between them there are two arms.
    const Case cases[] = {{-0.5, 0}, {0.0, 0},    {0.0005, 0}, {0.001, 0}, {0.0011, 2},
                          {0.5, 2},  {0.9989, 2}, {0.999, 1},  {1.0, 1},   {1.5, 1}};
    for (const Case& c : cases) {
        const auto paths =
            QuiboRingPainter(c.progress, Qt::red, 280).generateProgressPaths({140, 140}, 280);
        EXPECT_EQ(paths.size(), c.paths) << "progress " << c.progress;
    }
    // The whole outline is the closed head path itself.
    const auto full = QuiboRingPainter(0.999, Qt::red, 280).generateProgressPaths({140, 140}, 280);
    EXPECT_EQ(full.front(), QuiboRingPainter::createQuiboHeadPath({140, 140}, 280));
}

TEST(QuiboRingPainter, ArmsStartAtTopCentreAsMirrorImages) {
    const QPointF centre(170, 140); // off the origin, so a mirror about x = 0 would show
    // All of these lie strictly between the 0.001 and 0.999 limits, the outermost close to them,
    // so there are two arms each time.
    for (double p : {0.002, 0.1, 0.37, 0.5, 0.8, 0.998}) {
        const auto paths = QuiboRingPainter(p, Qt::red, 280).generateProgressPaths(centre, 280);
        ASSERT_EQ(paths.size(), 2);
        const QPainterPath& right = paths[0];
        const QPainterPath& left = paths[1];
        ASSERT_EQ(right.elementCount(), left.elementCount());
        EXPECT_TRUE(right.elementAt(0).isMoveTo());
        EXPECT_NEAR(right.elementAt(0).x, 170.0, 1e-9);
        EXPECT_NEAR(right.elementAt(0).y, 34.4, 1e-9);
        for (int i = 0; i < right.elementCount(); ++i) {
            // A mirror about x = 170 maps x to 2 * 170 - x. That arithmetic may round, hence the
            // tolerance, while y is left alone and must match exactly.
            EXPECT_NEAR(left.elementAt(i).x, 340.0 - right.elementAt(i).x, 1e-9);
            EXPECT_EQ(left.elementAt(i).y, right.elementAt(i).y);
            EXPECT_EQ(left.elementAt(i).type, right.elementAt(i).type);
        }
        // The right arm runs on the right: over the right ear, not the left one.
        EXPECT_GE(right.boundingRect().left(), 170.0 - 1e-9) << p;
    }
}

TEST(QuiboRingPainter, CutLandsAtExactArcLength) {
    const QPointF centre(140, 140);
    const Polyline half = sampledRightHalf(centre, 280);
    EXPECT_NEAR(qb::quiboHalfLength(280), half.length(), 1e-3);
    for (double p : {0.5, 0.123, 0.77}) {
        const auto paths = QuiboRingPainter(p, Qt::red, 280).generateProgressPaths(centre, 280);
        ASSERT_EQ(paths.size(), 2);
        // Progress is a share of half the outline, since both arms grow together: at 0.5 each arm
        // covers half of its own side, and they meet at the chin only at 1.
        const QPointF expected = half.atLength(half.length() * p);
        const QPointF cut = lastPoint(paths[0]);
        EXPECT_NEAR(cut.x(), expected.x(), 0.05) << p;
        EXPECT_NEAR(cut.y(), expected.y(), 0.05) << p;
        const QPointF mirroredCut = lastPoint(paths[1]);
        EXPECT_NEAR(mirroredCut.x(), 280.0 - expected.x(), 0.05) << p;
        EXPECT_NEAR(mirroredCut.y(), expected.y(), 0.05) << p;
    }
}

TEST(QuiboRingPainter, PixelsShowArmsFromTheTopAndTrackBelow) {
    const QPointF centre(140, 140);
    const Polyline half = sampledRightHalf(centre, 280);
    const auto onRight = [&](double share) { return half.atLength(half.length() * share); };
    const auto mirrored = [](QPointF p) { return QPointF(280.0 - p.x(), p.y()); };
    constexpr int kTrack = 51; // 20 % of 255

    const QImage halfway = paintRing(0.5, QSize(280, 280), 280);
    // These shares and the ones below stop short of the cut at 0.5, so no sample falls on the end
    // of an arm.
    for (double share : {0.05, 0.25, 0.45}) {
        EXPECT_EQ(alphaAt(halfway, onRight(share)), 255) << share;
        EXPECT_EQ(alphaAt(halfway, mirrored(onRight(share))), 255) << share;
    }
    for (double share : {0.56, 0.75, 0.95}) {
        EXPECT_EQ(alphaAt(halfway, onRight(share)), kTrack) << share;
        EXPECT_EQ(alphaAt(halfway, mirrored(onRight(share))), kTrack) << share;
    }
    EXPECT_EQ(alphaAt(halfway, {140.5, 256.5}), kTrack); // chin
    EXPECT_EQ(alphaAt(halfway, {140.5, 140.5}), 0);      // inside the head
    EXPECT_EQ(halfway.pixel(140, 35), kAccent);

    const QImage full = paintRing(1.0, QSize(280, 280), 280);
    EXPECT_EQ(full.pixel(140, 256), kAccent);
    EXPECT_EQ(full.pixel(mirrored(onRight(0.75)).toPoint()), kAccent);

    // At 0.001 no arm is drawn, so even the top centre, where the arms begin, shows only the
    // track.
    const QImage spent = paintRing(0.001, QSize(280, 280), 280);
    EXPECT_EQ(alphaAt(spent, {140.5, 34.5}), kTrack);
}

TEST(QuiboRingPainter, CachedTrackDrawsTheSamePixels) {
    const QuiboRingPainter painter(0.42, QColor::fromRgba(kAccent), 280);
    QImage direct(300, 280, QImage::Format_ARGB32_Premultiplied);
    direct.fill(0xFF101010);
    QImage cached = direct;
    {
        QPainter p(&direct);
        painter.paint(p, QSizeF(300, 280));
    }
    qb::RingTrackCache cache;
    for (int frame = 0; frame < 2; ++frame) { // filling the cache, then using it
        // Each frame starts from the bare background, otherwise the second would blend over the
        // first. What is left after the loop is the frame that used the filled cache.
        cached.fill(0xFF101010);
        QPainter p(&cached);
        painter.paint(p, QSizeF(300, 280), &cache);
    }
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = direct.pixel(x, y);
            const QRgb b = cached.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    // Two levels out of 255 leave room for rounding when the translucent track is blended by way
    // of the cache.
    EXPECT_LE(worst, 2);
}

TEST(QuiboRingPainter, ShouldRepaint) {
    const QuiboRingPainter base(0.5, Qt::red, 280);
    EXPECT_FALSE(QuiboRingPainter(0.5, Qt::red, 280).shouldRepaint(base));
    EXPECT_TRUE(QuiboRingPainter(0.4, Qt::red, 280).shouldRepaint(base));
    EXPECT_TRUE(QuiboRingPainter(0.5, Qt::blue, 280).shouldRepaint(base));
    // NaN is unequal even to itself, so a painter that holds it has to ask for a repaint against
    // itself too.
    const QuiboRingPainter nan(std::nan(""), Qt::red, 280);
    EXPECT_TRUE(nan.shouldRepaint(nan));
    EXPECT_TRUE(base.shouldRepaint(nan));
}

// Records the paint events of a widget.
class PaintLog : public QObject {
public:
    // Sees only paint events delivered after this point. One event can add several rectangles, one
    // for each part of its region.
    explicit PaintLog(QWidget* w) { w->installEventFilter(this); }
    std::vector<QRect> rects;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                rects.push_back(r);
        // Lets the event through, so the widget still paints.
        return false;
    }
};

TEST(QuiboRing, RepaintsOnlyVisibleChangesAndOnlyNearTheTips) {
    QuiboRing ring;
    ring.setSize(280);
    EXPECT_EQ(ring.size(), QSize(280, 280));
    ring.setProgress(0.6);
    ring.show();
    qbtest::drainEvents();
    // Made after the first drain, so the full paint caused by show() is not in the log.
    PaintLog log(&ring);

    // A thousandth of a pixel along the outline: nothing to draw.
    ring.setProgress(0.6 - 1e-6);
    qbtest::drainEvents();
    EXPECT_TRUE(log.rects.empty());

    // A visible step repaints a small area around the two tips, not the ring.
    ring.setProgress(0.59);
    qbtest::drainEvents();
    ASSERT_FALSE(log.rects.empty());
    // Rectangles are measured one by one, not by their union, which would span the distance
    // between the two tips.
    for (const QRect& r : log.rects) {
        EXPECT_LT(r.width(), 40);
        EXPECT_LT(r.height(), 40);
    }

    // Crossing into the whole outline repaints everything.
    log.rects.clear();
    // 1.0 is past the 0.999 limit, so two arms become one closed outline and a patch around the
    // old tips would not be enough.
    ring.setProgress(1.0);
    qbtest::drainEvents();
    ASSERT_FALSE(log.rects.empty());
    EXPECT_EQ(log.rects.back(), ring.rect());
}

} // namespace
