#pragma once

// The achievements sheet's parts: the grid's and the cards' size rules, the card and the grid.
// Internal to the sheet; tests and tools include this to look inside.

#include "l10n/app_localizations.h"
#include "providers/achievements_provider.h"
#include "theme/app_theme.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace qb::achieve {

// Columns and gaps follow the width the grid has; cards are 0.75 as wide as they are high.
struct GridMetrics {
    int columns;
    double gap;
    double cardWidth;
    double cardHeight;

    int rowsFor(int count) const { return (count + columns - 1) / columns; }
    double heightFor(int count) const;
    // The card's box at a position of the list, left to right (mirrored by the caller for a
    // right-to-left language).
    QRectF cardRect(int index) const;
};
inline constexpr double kCardAspect = 0.75; // width / height
GridMetrics gridMetrics(double availableWidth);

// A card's content scales with the window's width, each size clamped.
struct CardMetrics {
    double emoji;
    double name;
    double description;
    double check;
    double padding;
};
CardMetrics cardMetrics(double windowWidth);

// One achievement: the emoji, the name on one line, the description on at most two lines and,
// once unlocked, a check mark. Locked cards are plain and faded; unlocked ones are tinted with
// the accent and bordered.
class AchievementCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 16;
    static constexpr qreal kBorderWidth = 2;

    explicit AchievementCard(QWidget* parent = nullptr);

    void setAchievement(const QString& id, const QString& emoji, bool unlocked, const QString& name,
                        const QString& description);
    void setColors(const AppColors& colors);
    void setMetrics(const CardMetrics& metrics);

    QString id() const { return _id; }
    QString emoji() const { return _emoji; }
    QString name() const { return _name; }
    QString description() const { return _description; }
    bool isUnlocked() const { return _unlocked; }
    const CardMetrics& metrics() const { return _metrics; }

    // Where the parts are drawn, in the widget's coordinates.
    QRectF emojiRect() const;
    QRectF nameRect() const;
    QRectF descriptionRect() const;
    QRectF checkRect() const; // empty while locked
    // The description as drawn: at most two lines, the last one elided when the text is longer.
    QStringList descriptionLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout {
        QRectF emoji, name, description, check;
        QStringList lines;
    };
    Layout layoutParts() const;

    QString _id;
    QString _emoji;
    QString _name;
    QString _description;
    bool _unlocked = false;
    AppColors _colors{};
    CardMetrics _metrics{};
};

// All achievements as a grid of cards, in list order, sized by gridMetrics for its own width and
// by cardMetrics for the window's. Arrow keys move between cards.
class AchievementGrid final : public QWidget {
    Q_OBJECT
public:
    explicit AchievementGrid(QWidget* parent = nullptr);

    void setAchievements(const QList<Achievement>& achievements, const S& s);
    void setColors(const AppColors& colors);

    const QList<AchievementCard*>& cards() const { return _cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCards();
    double windowWidth() const;

    QList<AchievementCard*> _cards;
    AppColors _colors{};
    QWidget* _watchedWindow = nullptr;
    int _lastWindowWidth = -1;
};

} // namespace qb::achieve
