#pragma once

#include "l10n/app_localizations.h"
#include "providers/achievements_provider.h"
#include "theme/app_theme.h"
#include "widgets/kit/view_support.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace qb {

namespace achieve {
class AchievementGrid;
} // namespace achieve

// The achievements sheet's content: the title with the count of unlocked achievements, then all
// of them as a grid of cards in list order. Follows the achievement store, so an achievement
// unlocked while the sheet is open turns its card at once.
class AchievementsSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = kSheetPadding;
    static constexpr int kTitlePx = kSheetHeadingPx;
    static constexpr int kCountPx = 14;
    static constexpr int kAfterHeader = 16;
    static constexpr double kMaxHeightFraction = 0.85;

    // The store must outlive the sheet. Texts and colours are set again by the caller when the
    // language or the theme changes.
    AchievementsSheet(AchievementsProvider& achievements, const AppColors& colors, const S& strings,
                      QWidget* parent = nullptr);

    void setColors(const AppColors& colors);
    void setStrings(const S& strings);

    QLabel* title() const { return _title; }
    QLabel* count() const { return _count; }
    achieve::AchievementGrid* grid() const { return _grid; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyFonts();

    AchievementsProvider& _achievements;
    const S* _strings;
    QLabel* _title;
    QLabel* _count;
    achieve::AchievementGrid* _grid;
};

} // namespace qb
