#include "achievement_toast.h"

#include "l10n/l10n_helper.h"
#include "l10n/language_fonts.h"
#include "widgets/kit/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qb {

AchievementToast::AchievementToast(const Achievement& achievement, const S& strings,
                                   const AppColors& colors, QWidget* parent)
    : QWidget(parent), _id(achievement.id) {
    const QColor onAccent = QColor::fromRgba(colors.eyeTextColor());
    _emoji = makeText(achievement.icon, kEmojiPx, onAccent);
    _emoji->setFont(emojiFont(kitFont(kEmojiPx)));
    _title = makeText(strings.achievementUnlocked(), kTitlePx, onAccent, QFont::Bold);
    _name = makeText(L10nHelper::achievementName(strings, achievement.id), kNamePx, onAccent);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(_title);
    texts->addWidget(_name);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(_emoji, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
}

QString AchievementToast::emoji() const {
    return _emoji->text();
}

QString AchievementToast::title() const {
    return _title->text();
}

QString AchievementToast::name() const {
    return _name->text();
}

} // namespace qb
