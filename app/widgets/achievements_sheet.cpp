/*
 * Shows the achievement store as a header row, title and count, over a grid of cards, and keeps it
 * up to date. The constructor builds the widgets once and then runs the same three routines that
 * later changes use: fonts, colours and texts. Each change of the store runs refresh, which reads
 * the whole list again, so no state about single achievements is kept here.
 */
#include "widgets/achievements_sheet.h"

#include "widgets/achievements_sheet_parts.h"
#include "widgets/kit/controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qb {

AchievementsSheet::AchievementsSheet(AchievementsProvider& achievements, const AppColors& colors,
                                     const S& strings, QWidget* parent)
    : QWidget(parent), _achievements(achievements), _strings(&strings) {
    _title = new QLabel(this);
    // Plain text stops Qt from reading a translated string as markup.
    _title->setTextFormat(Qt::PlainText);
    _count = new QLabel(this);
    _count->setTextFormat(Qt::PlainText);
    _grid = new achieve::AchievementGrid(this);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(_title, 1);
    header->addWidget(_count, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(kAfterHeader);
    column->addWidget(_grid);
    column->addStretch(1);

    applyFonts();
    setColors(colors);
    refresh();
    connect(&_achievements, &AchievementsProvider::changed, this, &AchievementsSheet::refresh);
}

void AchievementsSheet::setColors(const AppColors& colors) {
    setTextColor(_title, rgba(0xFFFFFFFF));
    setTextColor(_count, rgba(0x80FFFFFF));
    _grid->setColors(colors);
}

// Only the address is kept, so the strings must stay alive until the next call or the end of the
// sheet.
void AchievementsSheet::setStrings(const S& strings) {
    _strings = &strings;
    applyFonts();
    refresh();
}

void AchievementsSheet::applyFonts() {
    _title->setFont(kitFont(kTitlePx, kSheetHeadingWeight));
    _count->setFont(kitFont(kCountPx));
}

void AchievementsSheet::refresh() {
    const QList<Achievement>& all = _achievements.achievements();
    const qsizetype unlocked = _achievements.unlockedAchievements().size();
    _title->setText(_strings->achievements());
    // Three unlocked out of twenty gives "3/20".
    _count->setText(QStringLiteral("%1/%2").arg(unlocked).arg(all.size()));
    _count->setAccessibleName(_count->text());
    _grid->setAchievements(all, *_strings);
    _grid->setAccessibleName(_strings->achievements());
}

void AchievementsSheet::changeEvent(QEvent* event) {
    // kitFont copies the application font when called, so the labels keep the old one until they
    // are given new copies.
    if (event->type() == QEvent::ApplicationFontChange)
        applyFonts();
    QWidget::changeEvent(event);
}

} // namespace qb
