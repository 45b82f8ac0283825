#pragma once

#include "l10n/app_localizations.h"
#include "providers/achievements_provider.h"
#include "theme/app_theme.h"

#include <QWidget>

class QLabel;

namespace qb {

// What the unlock notice shows: the achievement's emoji, and beside it "Achievement Unlocked!"
// above the achievement's name, in the colour for text on the accent.
class AchievementToast final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEmojiPx = 24;
    static constexpr int kTitlePx = 14;
    static constexpr int kNamePx = 13;

    AchievementToast(const Achievement& achievement, const S& strings, const AppColors& colors,
                     QWidget* parent = nullptr);

    QString achievementId() const { return _id; }
    QString emoji() const;
    QString title() const;
    QString name() const;

private:
    QString _id;
    QLabel* _emoji;
    QLabel* _title;
    QLabel* _name;
};

} // namespace qb
