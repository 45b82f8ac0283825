/*
 * Draws a head-shaped progress ring: a faint full outline with a solid arm growing from the top
 * centre down each side until the two meet at the chin. The outline is stored as one half in
 * design units, and placement, scaling, mirroring and cutting by length turn it into painter paths
 * in pixels. The painter strokes the track, through a cache when the transform allows, and then
 * the arms over it. The widget clamps incoming progress, works out which pixels a change touches
 * and requests only those. While unseen it just remembers that a repaint is due. Widget painting,
 * dirty areas and the mask are all derived from the same fractional size, so they must keep using
 * one placement.
 */
#include "widgets/quibo_ring.h"

#include "widgets/quibo_bezier.h"

#include <QBitmap>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace qb {

namespace {

// The right half of the head outline in design units: the head's axis is x = 300, the
// drawing's centre (300, 270). Each row is one cubic segment: control 1, control 2, end point;
// the chain starts at the top centre and ends at the chin.
constexpr QPointF kTopCentre{300.0, 94.0};
constexpr QPointF kDesignCentre{300.0, 270.0};
// A segment has no start of its own: it begins where the previous row ends, so changing one end
// point also moves the start of the next segment.
struct DesignSegment {
    QPointF c1;
    QPointF c2;
    QPointF end;
};
constexpr std::array<DesignSegment, 16> kRightHalf = {{
    // crown
    {{315, 94}, {330, 96}, {341, 98}},
    {{386.227, 110.035}, {388.717, 110.885}, {389.327, 109.795}},
    // right ear, down to the notch that parts it from the side of the head
    {{391.937, 105.125}, {400.287, 95.285}, {406.807, 89.205}},
    {{420.637, 76.285}, {431.927, 71.155}, {448.157, 70.415}},
    {{460.417, 69.845}, {467.197, 71.015}, {476.087, 75.215}},
    {{489.467, 81.545}, {500.547, 92.845}, {508.187, 107.925}},
    {{523.567, 138.315}, {517.157, 177.155}, {492.077, 205.515}},
    {{488.187, 209.919}, {474.047, 221.999}, {470.397, 224.039}},
    {{469.197, 224.709}, {470.297, 226.779}, {475.997, 234.619}},
    // cheek
    {{488.517, 251.819}, {498.197, 274.249}, {501.187, 292.959}},
    {{502.317, 300.049}, {502.567, 321.089}, {501.587, 327.029}},
    // jaw and chin
    {{495.737, 362.619}, {478.734, 386.787}, {448.964, 410.827}},
    {{444.34, 413.7}, {439.72, 416.6}, {435.097, 419.489}},
    {{435.097, 419.489}, {410.053, 433.946}, {389.581, 438.505}},
    {{372.497, 442.309}, {347.456, 446.892}, {332.229, 455.543}},
    {{320.911, 461.973}, {311.525, 464.822}, {300, 465}},
}};

CubicSegment designSegment(std::size_t i) {
    const QPointF start = i == 0 ? kTopCentre : kRightHalf[i - 1].end;
    return {start, kRightHalf[i].c1, kRightHalf[i].c2, kRightHalf[i].end};
}

// Segment lengths in design units. A uniform scale keeps length ratios, so these, measured
// once, serve every size.
struct DesignLengths {
    std::array<double, 16> segment{};
    double total = 0.0;
};
// Measured on the first call and kept for the life of the program. The table is constant, so the
// lengths never need refreshing.
const DesignLengths& designLengths() {
    static const DesignLengths lengths = [] {
        DesignLengths l;
        for (std::size_t i = 0; i < kRightHalf.size(); ++i) {
            l.segment[i] = designSegment(i).length();
            l.total += l.segment[i];
        }
        return l;
    }();
    return lengths;
}

// Maps design points to pixels around a centre. With centre (140, 140) and scale 0.6 the top
// centre (300, 94) lands at y = 140 + (94 − 270) × 0.6 = 34.4. Mirroring happens in design space
// before scaling: x becomes 600 − x.
struct Placer {
    QPointF centre;
    double scale;
    QPointF operator()(QPointF design) const {
        return {centre.x() + (design.x() - kDesignCentre.x()) * scale,
                centre.y() + (design.y() - kDesignCentre.y()) * scale};
    }
    QPointF mirrored(QPointF design) const {
        return (*this)(QPointF(2.0 * kDesignCentre.x() - design.x(), design.y()));
    }
};

void addRightHalf(QPainterPath& path, const Placer& place) {
    for (const DesignSegment& s : kRightHalf)
        path.cubicTo(place(s.c1), place(s.c2), place(s.end));
}

QPen ringPen(const QColor& color, float width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Close to full counts as full, so the closed outline replaces two arms that almost touch at the
// chin.
bool coversAll(double p) {
    return p >= 0.999;
}
// The negated comparison makes a progress that is not a number count as nothing, so it draws the
// track alone.
bool coversNothing(double p) {
    return !(p > 0.001);
}

} // namespace

// The largest square centred in the area: 300 × 200 gives side 200 around (150, 100).
RingPlacement ringPlacement(QSizeF area) {
    return {QPointF(area.width() / 2.0, area.height() / 2.0),
            std::min(area.width(), area.height())};
}

// Pixels per design unit. For a positive side the 420 divisor decides: side 280 gives 0.9 × 280 /
// 420 = 0.6.
double quiboScale(double side) {
    return 0.9 * std::min(side / 420.0, side / 400.0);
}

double quiboHalfLength(double side) {
    return designLengths().total * quiboScale(side);
}

// Cuts the stretch between two distances from the top centre, given in pixels along the right
// half. Distances beyond either end are clamped; an empty or reversed range, or one that is not a
// number, gives an empty path.
QPainterPath quiboRightHalfPiece(QPointF centre, double side, double from, double to) {
    QPainterPath path;
    const double scale = quiboScale(side);
    if (!(scale > 0.0))
        return path;
    const DesignLengths& lengths = designLengths();
    // Back to design units, in which the segment lengths were measured.
    from = std::clamp(from / scale, 0.0, lengths.total);
    to = std::clamp(to / scale, 0.0, lengths.total);
    if (!(to > from))
        return path;
    const Placer place{centre, scale};
    double segmentStart = 0.0;
    for (std::size_t i = 0; i < kRightHalf.size() && segmentStart < to; ++i) {
        const double segmentEnd = segmentStart + lengths.segment[i];
        if (segmentEnd > from) {
            const CubicSegment seg = designSegment(i);
            // Only the segments holding the two ends are cut; those between keep 0 to 1. For a
            // segment spanning 100 to 150 and a range of 120 to 200, t0 is the parameter at length
            // 20 and t1 is 1.
            const double t0 =
                from > segmentStart ? seg.parameterAtLength(from - segmentStart) : 0.0;
            const double t1 = to < segmentEnd ? seg.parameterAtLength(to - segmentStart) : 1.0;
            const CubicSegment cut = seg.piece(t0, t1);
            // Only the first piece moves the pen. Later ones continue from its end, so the arm
            // stays one subpath with joins rather than caps inside it.
            if (path.isEmpty())
                path.moveTo(place(cut.p0));
            path.cubicTo(place(cut.c1), place(cut.c2), place(cut.p3));
        }
        segmentStart = segmentEnd;
    }
    return path;
}

QuiboRingPainter::QuiboRingPainter(double progress, QColor color, double size)
    : _progress(std::isnan(progress) ? progress : std::clamp(progress, 0.0, 1.0)), _color(color),
      _size(size) {}

// 10 pixels at size 280, in proportion otherwise. It follows the painter's size, not the area
// handed to paint.
float QuiboRingPainter::strokeWidth() const {
    return float(_size / 280.0 * 10.0);
}

QPainterPath QuiboRingPainter::createQuiboHeadPath(QPointF centre, double side) {
    const Placer place{centre, quiboScale(side)};
    QPainterPath path;
    path.moveTo(place(kTopCentre));
    addRightHalf(path, place);
    // The left half: the mirrored segments, chin first, each traversed backwards.
    for (std::size_t i = kRightHalf.size(); i-- > 0;) {
        // Reversing a cubic swaps its control points and ends at its former start, so the last
        // segment drawn returns to the top centre.
        const QPointF start = i == 0 ? kTopCentre : kRightHalf[i - 1].end;
        path.cubicTo(place.mirrored(kRightHalf[i].c2), place.mirrored(kRightHalf[i].c1),
                     place.mirrored(start));
    }
    path.closeSubpath();
    return path;
}

// Gives no path, the one closed outline, or two open arms. Progress is a share of the half length,
// as both arms grow together: 0.5 colours the upper half of each side's length.
QList<QPainterPath> QuiboRingPainter::generateProgressPaths(QPointF centre, double side) const {
    if (coversNothing(_progress))
        return {};
    if (coversAll(_progress))
        return {createQuiboHeadPath(centre, side)};
    const QPainterPath right =
        quiboRightHalfPiece(centre, side, 0.0, quiboHalfLength(side) * _progress);
    // Reflects about the vertical line through the centre, x to 2 × centre − x: with centre 140,
    // 200 becomes 80.
    const QTransform mirror(-1.0, 0.0, 0.0, 1.0, 2.0 * centre.x(), 0.0);
    return {right, mirror.map(right)};
}

void QuiboRingPainter::paintTrack(QPainter& painter, const QPainterPath& head) const {
    QColor track = _color;
    track.setAlphaF(0.2f);
    painter.setPen(ringPen(track, strokeWidth()));
    painter.drawPath(head);
}

void QuiboRingPainter::paint(QPainter& painter, QSizeF area, RingTrackCache* cache) const {
    const RingPlacement at = ringPlacement(area);
    const float width = strokeWidth();
    if (!(at.side > 0.0) || !(width > 0.0f))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The cached image matches device pixels only when the painter is at most translated. Under
    // scaling or rotation it would be resampled, so the track is stroked directly.
    if (cache && painter.transform().type() <= QTransform::TxTranslate)
        painter.drawImage(QPointF(0.0, 0.0), cache->image(*this, area, dpr));
    else
        paintTrack(painter, createQuiboHeadPath(at.centre, at.side));

    if (!coversNothing(_progress)) {
        // The colour's own alpha is replaced here, as it is for the track.
        QColor full = _color;
        full.setAlphaF(1.0f);
        painter.setPen(ringPen(full, width));
        for (const QPainterPath& path : generateProgressPaths(at.centre, at.side))
            painter.drawPath(path);
    }
    painter.restore();
}

// Rebuilds the track when colour, size, area or pixel ratio differ from the stored ones. Progress
// is left out of the key because the track doesn't depend on it. The returned reference is to the
// cache's own image, which a later call may replace.
const QImage& RingTrackCache::image(const QuiboRingPainter& painter, QSizeF area, qreal dpr) {
    if (!_image.isNull() && _color == painter.color() && _size == painter.size() && _area == area &&
        _dpr == dpr)
        return _image;
    _color = painter.color();
    _size = painter.size();
    _area = area;
    _dpr = dpr;
    const QSize pixels = (area * dpr).toSize().expandedTo(QSize(1, 1));
    _image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so the drawing below uses logical coordinates while filling the
    // full pixel resolution.
    _image.setDevicePixelRatio(dpr);
    _image.fill(Qt::transparent);
    QPainter p(&_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const RingPlacement at = ringPlacement(area);
    // Stroked opaque, then faded to 20 % as a whole: the same pixels as a translucent stroke,
    // at a third of its cost.
    QColor opaque = painter.color();
    opaque.setAlphaF(1.0f);
    p.setPen(ringPen(opaque, painter.strokeWidth()));
    p.drawPath(QuiboRingPainter::createQuiboHeadPath(at.centre, at.side));
    // This mode multiplies what is already drawn by the source's alpha and ignores its colour, so
    // an opaque 255 becomes 51 and empty pixels stay empty.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QColor fade(0, 0, 0);
    fade.setAlphaF(0.2f);
    p.fillRect(QRectF(QPointF(0.0, 0.0), area), fade);
    return _image;
}

bool QuiboRingPainter::shouldRepaint(const QuiboRingPainter& previous) const {
    // `!(a == b)` also holds when either side is not a number.
    return !(previous._progress == _progress) || previous._color != _color;
}

// Mouse events pass through to whatever lies beneath the ring.
QuiboRing::QuiboRing(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSize(280.0);
}

void QuiboRing::setProgress(double progress) {
    const double p = std::isnan(progress) ? progress : std::clamp(progress, 0.0, 1.0);
    const double before = _progress;
    // Not-a-number never equals itself, so that repeat needs its own test to avoid a needless
    // update.
    if (p == before || (std::isnan(p) && std::isnan(before)))
        return;
    _progress = p;
    // The new value is stored but no area is kept, as several changes may pass before the ring is
    // seen again.
    if (!_seen) {
        _owesPaint = true;
        return;
    }
    const QRegion area = changedArea(before, p);
    if (!area.isEmpty())
        update(area);
}

void QuiboRing::setColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

void QuiboRing::setSize(double size) {
    // With the zero first, a size that is not a number also becomes 0.
    size = std::max(0.0, size);
    // The width is compared too, so a size equal to the stored one still gets applied if the
    // widget doesn't have that width yet.
    if (size == _size && width() == int(std::ceil(size)))
        return;
    _size = size;
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    if (_maskedToOutline)
        setMask(outlineArea());
    updateGeometry();
    update();
}

// Coming back into sight repaints the whole ring once if progress changed meanwhile.
void QuiboRing::setSeen(bool seen) {
    if (seen == _seen)
        return;
    _seen = seen;
    if (seen && _owesPaint)
        update();
    _owesPaint = false;
}

void QuiboRing::setMaskedToOutline(bool masked) {
    if (masked == _maskedToOutline)
        return;
    _maskedToOutline = masked;
    if (masked)
        setMask(outlineArea());
    else
        clearMask();
}

// The band around the outline, 3 pixels wider on each side than the stroke, so a mask made from it
// doesn't shave the antialiased edge. The inside of the head is not part of it.
QRegion QuiboRing::outlineArea() const {
    const int side = int(std::ceil(_size));
    if (side <= 0)
        return {};
    const RingPlacement at = ringPlacement(QSizeF(_size, _size));
    QPainterPathStroker stroker;
    stroker.setWidth(painter().strokeWidth() + 6.0);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.fillPath(stroker.createStroke(QuiboRingPainter::createQuiboHeadPath(at.centre, at.side)),
               Qt::black);
    p.end();
    return QRegion(QBitmap::fromImage(mask.createAlphaMask()));
}

QSize QuiboRing::sizeHint() const {
    const int side = int(std::ceil(_size));
    return {side, side};
}

namespace {
// Changes of the coloured length under an eighth of a pixel are left for the next visible step.
constexpr double kStepsPerPixel = 8.0;
} // namespace

// How many eighth-of-a-pixel steps one arm takes from empty to full.
double QuiboRing::drawnSteps() const {
    return kStepsPerPixel * quiboHalfLength(ringPlacement(QSizeF(_size, _size)).side);
}

// Gives the region to repaint between two progress values, empty when the difference would not be
// visible.
QRegion QuiboRing::changedArea(double before, double after) const {
    // The arms grow or shrink at their tips only; so does the repaint.
    const bool noneBefore = coversNothing(before);
    const bool noneAfter = coversNothing(after);
    const bool allBefore = coversAll(before);
    const bool allAfter = coversAll(after);
    if (noneBefore && noneAfter)
        return {};
    if (allBefore && allAfter)
        return {};
    const QRect whole = rect();
    // Entering or leaving the full state swaps the closed outline for two arms, so more than the
    // tips changes.
    if (allBefore || allAfter)
        return whole;
    const RingPlacement at = ringPlacement(QSizeF(_size, _size));
    const double half = quiboHalfLength(at.side);
    const double l0 = noneBefore ? 0.0 : before * half;
    const double l1 = noneAfter ? 0.0 : after * half;
    // Positions on a fixed grid are compared, not the difference, so slow drift is not lost: 3.05
    // to 3.07 pixels is 24.4 to 24.56 steps, which round to 24 and 25 and repaint. Crossing the
    // nothing threshold repaints even within one step, because the round caps appear or vanish.
    if (std::lround(l0 * kStepsPerPixel) == std::lround(l1 * kStepsPerPixel) &&
        noneBefore == noneAfter)
        return {};
    const QPainterPath piece =
        quiboRightHalfPiece(at.centre, at.side, std::min(l0, l1), std::max(l0, l1));
    if (piece.isEmpty())
        return {};
    // A cubic stays within the hull of its control points, so this box holds the piece without
    // solving for its extremes.
    const QRectF right = piece.controlPointRect();
    const QRectF left(2.0 * at.centre.x() - right.right(), right.top(), right.width(),
                      right.height());
    // Round caps reach half the stroke past the tip; antialiasing one pixel more.
    const double margin = painter().strokeWidth() / 2.0 + 2.0;
    const auto grown = [&](const QRectF& r) {
        return r.adjusted(-margin, -margin, margin, margin).toAlignedRect() & whole;
    };
    return QRegion(grown(right)).united(grown(left));
}

// Paints everything each time; Qt clips it to the requested region. The track image is kept
// between frames, so a progress step strokes only the arms.
void QuiboRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painter().paint(p, QSizeF(_size, _size), &_track);
}

} // namespace qb
