/*
 * Measures, cuts and evaluates cubic curves. Arc length is the speed integrated over recursively
 * halved parameter intervals, and the inverse, from length to parameter, repeats that integration
 * at each guess, so it costs far more than a cut. Cutting works on parameters alone; a caller with
 * a distance in hand turns it into a parameter first. The easing solves its x polynomial for the
 * curve parameter and then evaluates y there.
 */
#include "widgets/quibo_bezier.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qb {

namespace {

// 8-point Gauss-Legendre nodes and weights on [-1, 1]; the curves here are smooth, so a few
// subdivisions reach double precision.
constexpr std::array<double, 4> kNodes = {0.1834346424956498, 0.5255324099163290,
                                          0.7966664774136267, 0.9602898564975363};
// Each weight serves a node and its mirror image, in the order of kNodes. The four add up to 1, so
// both halves together give 2, the width of [-1, 1].
constexpr std::array<double, 4> kWeights = {0.3626837833783620, 0.3137066458778873,
                                            0.2223810344533745, 0.1012285362903763};

// Maps the nodes onto [a, b]. At a constant speed of 5 over [0, 0.5] the sum is 10 and half is
// 0.25, giving a length of 2.5.
double gaussLegendre(const CubicSegment& s, double a, double b) {
    const double half = 0.5 * (b - a);
    const double mid = 0.5 * (a + b);
    double sum = 0.0;
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const double dx = half * kNodes[i];
        sum += kWeights[i] * (s.speedAt(mid - dx) + s.speedAt(mid + dx));
    }
    return sum * half;
}

// `whole` is the caller's estimate for the same interval; the two halves are trusted once they
// agree with it. Each half gets half the tolerance so the errors still add up to the parent's, and
// `depth` ends the recursion where a sharp turn keeps the estimates apart.
double adaptiveLength(const CubicSegment& s, double a, double b, double whole, double tolerance,
                      int depth) {
    const double mid = 0.5 * (a + b);
    const double left = gaussLegendre(s, a, mid);
    const double right = gaussLegendre(s, mid, b);
    if (depth <= 0 || std::abs(left + right - whole) <= tolerance)
        return left + right;
    return adaptiveLength(s, a, mid, left, 0.5 * tolerance, depth - 1) +
           adaptiveLength(s, mid, b, right, 0.5 * tolerance, depth - 1);
}

QPointF lerp(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}

} // namespace

QPointF CubicSegment::derivativeAt(double t) const {
    const double u = 1.0 - t;
    return (c1 - p0) * (3.0 * u * u) + (c2 - c1) * (6.0 * u * t) + (p3 - c2) * (3.0 * t * t);
}

double CubicSegment::speedAt(double t) const {
    const QPointF d = derivativeAt(t);
    return std::hypot(d.x(), d.y());
}

double CubicSegment::length(double t0, double t1) const {
    if (t1 <= t0)
        return 0.0;
    const double whole = gaussLegendre(*this, t0, t1);
    // Absolute tolerance scaled by the control polygon, which bounds the length.
    const double polygon = std::hypot(c1.x() - p0.x(), c1.y() - p0.y()) +
                           std::hypot(c2.x() - c1.x(), c2.y() - c1.y()) +
                           std::hypot(p3.x() - c2.x(), p3.y() - c2.y());
    // The added 1.0 keeps the tolerance above zero when all four points coincide.
    return adaptiveLength(*this, t0, t1, whole, 1e-12 * (polygon + 1.0), 24);
}

double CubicSegment::parameterAtLength(double arc) const {
    if (arc <= 0.0)
        return 0.0;
    const double total = length();
    // A curve without length ends here too, so the division by total below never meets zero.
    if (arc >= total)
        return 1.0;
    // Newton's method on length(0, t) - arc, kept inside a shrinking bracket; where the speed
    // vanishes (a control point on its end point) or Newton leaves the bracket, bisect instead.
    double lo = 0.0;
    double hi = 1.0;
    // The first guess assumes an even speed: 30 of 120 starts at 0.25.
    double t = arc / total;
    for (int i = 0; i < 60; ++i) {
        const double f = length(0.0, t) - arc;
        if (std::abs(f) <= 1e-11 * (total + 1.0))
            break;
        if (f > 0.0)
            hi = t;
        else
            lo = t;
        const double speed = speedAt(t);
        // With no speed, lo - 1.0 is a value outside the bracket on purpose, so the next test
        // bisects.
        double next = speed > 0.0 ? t - f / speed : lo - 1.0;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (hi - lo < 1e-15)
            break;
        t = next;
    }
    return t;
}

std::pair<CubicSegment, CubicSegment> CubicSegment::splitAt(double t) const {
    const QPointF a = lerp(p0, c1, t);
    const QPointF b = lerp(c1, c2, t);
    const QPointF c = lerp(c2, p3, t);
    const QPointF ab = lerp(a, b, t);
    const QPointF bc = lerp(b, c, t);
    const QPointF mid = lerp(ab, bc, t);
    return {CubicSegment{p0, a, ab, mid}, CubicSegment{mid, bc, c, p3}};
}

CubicSegment CubicSegment::piece(double t0, double t1) const {
    if (t1 >= 1.0)
        return t0 <= 0.0 ? *this : splitAt(t0).second;
    const CubicSegment head = splitAt(t1).first;
    if (t0 <= 0.0)
        return head;
    // The head has its own range from 0 to 1, so t0 must be rescaled: the piece from 0.2 to 0.8
    // starts at 0.25 of the head.
    return head.splitAt(t0 / t1).second;
}

double CubicBezierEasing::transform(double x) const {
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    const auto coord = [](double p1, double p2, double u) {
        const double v = 1.0 - u;
        return 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u;
    };
    const auto slope = [](double p1, double p2, double u) {
        const double v = 1.0 - u;
        return 3.0 * v * v * p1 + 6.0 * v * u * (p2 - p1) + 3.0 * u * u * (1.0 - p2);
    };
    // x(u) rises monotonically for control x within [0, 1]: Newton first, bisection as the net.
    double u = x;
    for (int i = 0; i < 8; ++i) {
        const double err = coord(_x1, _x2, u) - x;
        if (std::abs(err) < 1e-12)
            return coord(_y1, _y2, u);
        const double d = slope(_x1, _x2, u);
        // Dividing by a nearly flat slope would throw u far away; bisection takes over.
        if (std::abs(d) < 1e-9)
            break;
        u -= err / d;
    }
    double lo = 0.0;
    double hi = 1.0;
    // Newton may have left the range, and bisection needs a start inside its bracket.
    u = std::clamp(u, 0.0, 1.0);
    for (int i = 0; i < 60; ++i) {
        const double err = coord(_x1, _x2, u) - x;
        if (std::abs(err) < 1e-12)
            break;
        if (err > 0.0)
            hi = u;
        else
            lo = u;
        u = 0.5 * (lo + hi);
    }
    return coord(_y1, _y2, u);
}

} // namespace qb
