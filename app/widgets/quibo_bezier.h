#pragma once

#include <QPointF>

#include <utility>

namespace qb {

// One cubic Bézier segment with exact-length helpers. Lengths are integrated numerically
// (adaptive Gauss-Legendre), so a cut "at length L" lands on the curve where the arc
// really reaches L, not where a flattened polyline would put it.
struct CubicSegment {
    QPointF p0;
    QPointF c1;
    QPointF c2;
    QPointF p3;

    QPointF derivativeAt(double t) const;
    double speedAt(double t) const;

    // Arc length between the parameters t0 <= t1.
    double length(double t0 = 0.0, double t1 = 1.0) const;

    // The parameter at which the arc measured from t = 0 reaches `arc` (clamped to the curve).
    double parameterAtLength(double arc) const;

    // De Casteljau split at t: the pieces [0, t] and [t, 1].
    std::pair<CubicSegment, CubicSegment> splitAt(double t) const;

    // The piece between the parameters t0 <= t1.
    CubicSegment piece(double t0, double t1) const;
};

// A timing curve through (0, 0) and (1, 1) with two control points, as used for easing:
// for a time fraction x it finds the curve parameter whose x matches and returns its y.
class CubicBezierEasing {
public:
    constexpr CubicBezierEasing(double x1, double y1, double x2, double y2)
        : _x1(x1), _y1(y1), _x2(x2), _y2(y2) {}

    double transform(double x) const;

private:
    double _x1;
    double _y1;
    double _x2;
    double _y2;
};

// Ease in and out, cubic: a slow start and a slow end.
inline constexpr CubicBezierEasing kEaseInOutCubic{0.645, 0.045, 0.355, 1.0};
// Ease out: fast start, gentle stop.
inline constexpr CubicBezierEasing kEaseOut{0.0, 0.0, 0.58, 1.0};

} // namespace qb
