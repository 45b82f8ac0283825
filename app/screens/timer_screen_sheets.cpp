// The sheets the timer screen opens. Each opener is its own small function: the settings,
// statistics, achievements and category views replace the titled placeholders here.
#include "timer_screen.h"

#include "widgets/kit/controls.h"
#include "widgets/kit/modal_layer.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

BottomSheet* TimerScreen::openSheet(QWidget* content, bool fullHeight) {
    auto* sheet = new BottomSheet(this, content, _app.appearance().colors().surface);
    sheet->setMaxHeightFraction(fullHeight ? 1.0 : 0.9);
    sheet->open();
    return sheet;
}

BottomSheet* TimerScreen::openPlaceholderSheet(const QString& title, bool fullHeight) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(
        makeText(title, 18, QColor::fromRgba(_app.appearance().colors().text), QFont::Bold));
    column->addSpacing(160);
    return openSheet(content, fullHeight);
}

void TimerScreen::_showSettingsSheet() {
    openPlaceholderSheet(_app.strings().settings(), false);
}

void TimerScreen::_showStatsSheet() {
    openPlaceholderSheet(_app.strings().statistics(), true);
}

void TimerScreen::_showAchievementsSheet() {
    openPlaceholderSheet(_app.strings().achievements(), true);
}

void TimerScreen::_showCategoryPicker() {
    openPlaceholderSheet(_app.strings().selectCategory(), true);
}

} // namespace qb
