#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace qb {

// Where the head outline sits in a drawing area: centred, sized by the shorter side.
struct RingPlacement {
    QPointF centre;
    double side;
};
RingPlacement ringPlacement(QSizeF area);

// Design units to pixels for a given side: 0.9 × side / 420.
double quiboScale(double side);

// Arc length, in pixels, of one half of the outline (top centre to chin) at the given side.
double quiboHalfLength(double side);

// The right half of the outline from arc length `from` to `to` (pixels, measured from the
// top centre), cut at the exact arc lengths; it starts with a move to its first point.
QPainterPath quiboRightHalfPiece(QPointF centre, double side, double from, double to);

class QuiboRingPainter;

// A picture of the faint track kept between frames by the view. The track changes only with
// the colour, the size and the area, and a translucent thick stroke costs many times a copy.
class RingTrackCache {
public:
    // The track drawn by `painter` into an area, at a device pixel ratio.
    const QImage& image(const QuiboRingPainter& painter, QSizeF area, qreal dpr);

private:
    QImage _image;
    QColor _color;
    double _size = -1.0;
    QSizeF _area;
    qreal _dpr = 0.0;
};

// Draws the head-shaped ring: a faint track of the whole outline and, over it, two coloured
// arms that start at the top centre and cover the share `progress` of each side.
class QuiboRingPainter {
public:
    // `progress` is clamped into 0..1 (not-a-number stays as it is and draws no arms).
    QuiboRingPainter(double progress, QColor color, double size);

    double progress() const { return _progress; }
    QColor color() const { return _color; }
    double size() const { return _size; }
    // size / 280 × 10, carried as a float.
    float strokeWidth() const;

    // With a cache the track is copied from it (when the painter only translates).
    void paint(QPainter& painter, QSizeF area, RingTrackCache* cache = nullptr) const;

    // The closed outline: right half from the top centre to the chin, then the mirrored left
    // half back up to the top centre.
    static QPainterPath createQuiboHeadPath(QPointF centre, double side);

    // The coloured part: nothing, the closed outline, or the right arm and its mirror image.
    QList<QPainterPath> generateProgressPaths(QPointF centre, double side) const;

    bool shouldRepaint(const QuiboRingPainter& previous) const;

private:
    void paintTrack(QPainter& painter, const QPainterPath& head) const;

    double _progress;
    QColor _color;
    double _size;
};

// The ring view: exactly size × size, drawn by a QuiboRingPainter.
class QuiboRing final : public QWidget {
    Q_OBJECT
public:
    explicit QuiboRing(QWidget* parent = nullptr);

    void setProgress(double progress);
    void setColor(const QColor& color);
    void setSize(double size);
    // Limits the widget to its outline (at every size), so that what animates inside it (the
    // face's blinking eyes and wiggling nose) never repaints the ring.
    void setMaskedToOutline(bool masked);
    // Whether anyone can see the ring. Unseen, new progress is only kept, nothing is worked out
    // or painted; back in sight the ring is drawn once as it is.
    void setSeen(bool seen);
    bool isSeen() const { return _seen; }

    double progress() const { return _progress; }
    QColor color() const { return _color; }
    double ringSize() const { return _size; }
    // How many drawn positions the arms' tips take from full to empty (one per eighth of a
    // pixel of their length): a session of T seconds moves them one every T / drawnSteps().
    double drawnSteps() const;
    QuiboRingPainter painter() const { return {_progress, _color, _size}; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a new progress changes on screen, if anything, in widget coordinates.
    QRegion changedArea(double before, double after) const;
    // Where the ring draws: its outline, as wide as the stroke plus room for antialiasing.
    QRegion outlineArea() const;

    double _progress = 1.0;
    QColor _color = Qt::white;
    double _size = 280.0;
    bool _maskedToOutline = false;
    bool _seen = true;
    bool _owesPaint = false; // the progress changed while unseen
    RingTrackCache _track;
};

} // namespace qb
