#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <algorithm>

class QPainter;

namespace qb {

// Today's finished focus sessions against the daily goal: a pill with one dot per session of
// the goal (goals up to 10), or the count, "/goal" and a small bar (goals from 11).
class PomodoroCounter final : public QWidget {
    Q_OBJECT
public:
    explicit PomodoroCounter(QWidget* parent = nullptr);

    void setCompleted(int completed);
    void setGoal(int goal);
    void setActiveColor(const QColor& color);
    void setGlowColor(const QColor& color);
    void setBackgroundColor(const QColor& color);

    int completed() const { return _completed; }
    int goal() const { return _goal; }

    // Layout, in widget coordinates (for drawing and for tests).
    static constexpr int kMaxDots = 10;
    static constexpr double kDotDiameter = 10.0;
    static constexpr double kDotBorder = 1.5;
    static constexpr double kDotMargin = 3.0;
    static constexpr double kBarWidth = 50.0;
    static constexpr double kBarHeight = 6.0;
    bool showsDots() const { return _goal <= kMaxDots; }
    int dotCount() const { return showsDots() ? std::max(0, _goal) : 0; }
    int filledDotCount() const { return std::clamp(_completed, 0, dotCount()); }
    QRectF dotRect(int index) const;
    QRectF barRect() const;
    // Share of the bar that is filled, 0..1.
    double barFill() const;
    QString countText() const;
    QString goalText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont countFont() const;
    QFont goalFont() const;
    QSizeF contentSize() const;
    QPointF contentOrigin() const;
    const QImage& glowSprite() const;
    void paintDots(QPainter& p) const;
    // The count, the goal and the bar of the day's progress.
    void paintCountAndBar(QPainter& p) const;
    void changed(bool resized);

    int _completed = 0;
    int _goal = 0;
    QColor _active = QColor(0xFF6366F1);
    QColor _glow = QColor::fromRgba(0x4D6366F1);
    QColor _background = QColor(0xFF14141F);
    mutable QImage _glowSprite;
    mutable qreal _glowSpriteRatio = 0.0;
};

} // namespace qb
