// The sheets the timer screen opens, each from its own small function.
#include "timer_screen.h"

#include "away_dialog.h"
#include "category_picker.h"
#include "language_dialogs.h"
#include "picker_rules.h"
#include "settings_sheet.h"

#include "providers/away_watcher.h"
#include "widgets/achievements_sheet.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/follow_appearance.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/stats_sheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

BottomSheet* TimerScreen::openSheet(QWidget* content, bool fullHeight) {
    auto* sheet = new BottomSheet(this, content, _appearance);
    sheet->setMaxHeightFraction(fullHeight ? 1.0 : 0.9);
    sheet->open();
    return sheet;
}

void TimerScreen::_showSettingsSheet() {
    SettingsSheet::open(
        this, _appearance, _settings, _timer, systemLanguageCode(_systemLanguages()),
        [this](const AppColors& colors) { _showLanguagePickerDialog(colors); }, _quiet,
        _desktopOptions, _away);
}

void TimerScreen::setFocusQuiet(FocusQuiet& quiet, DesktopOptions& options) {
    _quiet = &quiet;
    _desktopOptions = &options;
}

void TimerScreen::setAwayWatcher(AwayWatcher& away) {
    _away = &away;
    connect(&away, &AwayWatcher::awayEnded, this, &TimerScreen::showAwayDialog);
    // Answered from the notification: the question here goes.
    connect(&away, &AwayWatcher::answered, this, [this] {
        if (_awayDialog && _awayDialog->isOpen())
            _awayDialog->dismiss();
    });
}

CenteredDialog* TimerScreen::awayDialog() const {
    return _awayDialog;
}

void TimerScreen::showAwayDialog(int minutes) {
    if (_awayDialog && _awayDialog->isOpen())
        _awayDialog->dismiss();
    AwayWatcher* away = _away;
    _awayDialog = AwayDialog::open(this, _appearance, minutes, away->canPause(),
                                   [away](AwayDialog::Answer answer) {
                                       switch (answer) {
                                       case AwayDialog::Answer::Keep:
                                           away->answer(AwayWatcher::Answer::keep);
                                           break;
                                       case AwayDialog::Answer::Discard:
                                           away->answer(AwayWatcher::Answer::discard);
                                           break;
                                       case AwayDialog::Answer::PauseNow:
                                           away->answer(AwayWatcher::Answer::pauseNow);
                                           break;
                                       }
                                   });
}

void TimerScreen::_showLanguagePickerDialog(const AppColors& colors) {
    // The language in effect as the dialog opens: the chosen one, else the system's.
    const QString inEffect =
        _settings.locale().isEmpty() ? systemLanguageCode(_systemLanguages()) : _settings.locale();
    LanguagePickerDialog::open(this, colors, _appearance.strings(), inEffect, _settings);
}

void TimerScreen::_showFirstLaunchLanguagePicker() {
    FirstLaunchLanguagePicker::open(this, _appearance.colors(),
                                    firstLaunchPreselection(_systemLanguages()), _settings);
}

void TimerScreen::_showStatsSheet() {
    auto* content = new StatsSheet(_history, _appearance.colors(), _appearance.strings(),
                                   _appearance.languageCode());
    content->setDailyGoal(_settings.dailyGoal());
    // The sheet follows the theme and the language while it is open.
    followColors(content, _appearance, [content](const AppColors& c) { content->setColors(c); });
    followLanguage(content, _appearance, [this, content](const S& s) {
        content->setStrings(s, _appearance.languageCode());
    });
    openSheet(content, true)->setMaxHeightFraction(StatsSheet::kMaxHeightFraction);
}

void TimerScreen::_showAchievementsSheet() {
    auto* content =
        new AchievementsSheet(_achievements, _appearance.colors(), _appearance.strings());
    followColors(content, _appearance, [content](const AppColors& c) { content->setColors(c); });
    followLanguage(content, _appearance, [content](const S& s) { content->setStrings(s); });
    openSheet(content, true)->setMaxHeightFraction(AchievementsSheet::kMaxHeightFraction);
}

void TimerScreen::_showCategoryPicker() {
    CategoryPickerSheet::open(this, _appearance, _settings, _timer);
}

} // namespace qb
