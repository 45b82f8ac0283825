#pragma once

// Every catalog key with a way to read its text, for tests that walk all keys of all languages.

#include "l10n/app_localizations.h"

#include <QString>

#include <array>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qbtest {

// Distinctive numbers for parametrised keys: each must appear once, in Western digits.
inline constexpr int kFirstParam = 7301;
inline constexpr int kSecondParam = 4219;

struct CatalogKey {
    const char* name;
    int paramCount; // parameters are kFirstParam, then kSecondParam
    QString (*text)(const qb::S&);
};

using qb::S;

inline const std::array<CatalogKey, 132> kCatalogKeys = {{
    {"settings", 0, [](const S& s) { return s.settings(); }},
    {"focusDuration", 0, [](const S& s) { return s.focusDuration(); }},
    {"breakDuration", 0, [](const S& s) { return s.breakDuration(); }},
    {"longBreakDuration", 0, [](const S& s) { return s.longBreakDuration(); }},
    {"longBreakInterval", 0, [](const S& s) { return s.longBreakInterval(); }},
    {"dailyGoal", 0, [](const S& s) { return s.dailyGoal(); }},
    {"dailyGoalTimes", 0, [](const S& s) { return s.dailyGoalTimes(); }},
    {"theme", 0, [](const S& s) { return s.theme(); }},
    {"language", 0, [](const S& s) { return s.language(); }},
    {"chooseTheme", 0, [](const S& s) { return s.chooseTheme(); }},
    {"chooseLanguage", 0, [](const S& s) { return s.chooseLanguage(); }},
    {"set", 0, [](const S& s) { return s.set(); }},
    {"nMin", 1, [](const S& s) { return s.nMin(kFirstParam); }},
    {"nSessions", 1, [](const S& s) { return s.nSessions(kFirstParam); }},
    {"nTimes", 1, [](const S& s) { return s.nTimes(kFirstParam); }},
    {"customRange", 1, [](const S& s) { return s.customRange(kFirstParam); }},
    {"customMinRange", 1, [](const S& s) { return s.customMinRange(kFirstParam); }},
    {"selectCategory", 0, [](const S& s) { return s.selectCategory(); }},
    {"categoryLongPressHint", 0, [](const S& s) { return s.categoryLongPressHint(); }},
    {"newCategory", 0, [](const S& s) { return s.newCategory(); }},
    {"categoryNameHint", 0, [](const S& s) { return s.categoryNameHint(); }},
    {"add", 0, [](const S& s) { return s.add(); }},
    {"cancel", 0, [](const S& s) { return s.cancel(); }},
    {"remove", 0, [](const S& s) { return s.remove(); }},
    {"removeCategoryConfirm", 0, [](const S& s) { return s.removeCategoryConfirm(); }},
    {"categoryStudy", 0, [](const S& s) { return s.categoryStudy(); }},
    {"categoryWork", 0, [](const S& s) { return s.categoryWork(); }},
    {"categoryExercise", 0, [](const S& s) { return s.categoryExercise(); }},
    {"categoryReading", 0, [](const S& s) { return s.categoryReading(); }},
    {"categoryCoding", 0, [](const S& s) { return s.categoryCoding(); }},
    {"categoryCreative", 0, [](const S& s) { return s.categoryCreative(); }},
    {"breakTime", 0, [](const S& s) { return s.breakTime(); }},
    {"dayStreak", 0, [](const S& s) { return s.dayStreak(); }},
    {"keyboardHints", 0, [](const S& s) { return s.keyboardHints(); }},
    {"selectDisplay", 0, [](const S& s) { return s.selectDisplay(); }},
    {"primaryDisplay", 0, [](const S& s) { return s.primaryDisplay(); }},
    {"displayN", 1, [](const S& s) { return s.displayN(kFirstParam); }},
    {"displayResolution", 2,
     [](const S& s) { return s.displayResolution(kFirstParam, kSecondParam); }},
    {"statistics", 0, [](const S& s) { return s.statistics(); }},
    {"today", 0, [](const S& s) { return s.today(); }},
    {"thisWeek", 0, [](const S& s) { return s.thisWeek(); }},
    {"allTime", 0, [](const S& s) { return s.allTime(); }},
    {"todayLabel", 0, [](const S& s) { return s.todayLabel(); }},
    {"allTimeLabel", 0, [](const S& s) { return s.allTimeLabel(); }},
    {"focusTime", 0, [](const S& s) { return s.focusTime(); }},
    {"total", 0, [](const S& s) { return s.total(); }},
    {"streak", 0, [](const S& s) { return s.streak(); }},
    {"days", 0, [](const S& s) { return s.days(); }},
    {"times", 0, [](const S& s) { return s.times(); }},
    {"byCategory", 0, [](const S& s) { return s.byCategory(); }},
    {"noCategoryData", 0, [](const S& s) { return s.noCategoryData(); }},
    {"monAbbr", 0, [](const S& s) { return s.monAbbr(); }},
    {"tueAbbr", 0, [](const S& s) { return s.tueAbbr(); }},
    {"wedAbbr", 0, [](const S& s) { return s.wedAbbr(); }},
    {"thuAbbr", 0, [](const S& s) { return s.thuAbbr(); }},
    {"friAbbr", 0, [](const S& s) { return s.friAbbr(); }},
    {"satAbbr", 0, [](const S& s) { return s.satAbbr(); }},
    {"sunAbbr", 0, [](const S& s) { return s.sunAbbr(); }},
    {"durationM", 1, [](const S& s) { return s.durationM(kFirstParam); }},
    {"durationHM", 2, [](const S& s) { return s.durationHM(kFirstParam, kSecondParam); }},
    {"achievements", 0, [](const S& s) { return s.achievements(); }},
    {"achievementUnlocked", 0, [](const S& s) { return s.achievementUnlocked(); }},
    {"achievementStateUnlocked", 0, [](const S& s) { return s.achievementStateUnlocked(); }},
    {"achievementStateLocked", 0, [](const S& s) { return s.achievementStateLocked(); }},
    {"achieveFirstSteps", 0, [](const S& s) { return s.achieveFirstSteps(); }},
    {"achieveFirstStepsDesc", 0, [](const S& s) { return s.achieveFirstStepsDesc(); }},
    {"achieveOnFire", 0, [](const S& s) { return s.achieveOnFire(); }},
    {"achieveOnFireDesc", 0, [](const S& s) { return s.achieveOnFireDesc(); }},
    {"achieveUnstoppable", 0, [](const S& s) { return s.achieveUnstoppable(); }},
    {"achieveUnstoppableDesc", 0, [](const S& s) { return s.achieveUnstoppableDesc(); }},
    {"achieveLegend", 0, [](const S& s) { return s.achieveLegend(); }},
    {"achieveLegendDesc", 0, [](const S& s) { return s.achieveLegendDesc(); }},
    {"achieveFocused", 0, [](const S& s) { return s.achieveFocused(); }},
    {"achieveFocusedDesc", 0, [](const S& s) { return s.achieveFocusedDesc(); }},
    {"achieveDedicated", 0, [](const S& s) { return s.achieveDedicated(); }},
    {"achieveDedicatedDesc", 0, [](const S& s) { return s.achieveDedicatedDesc(); }},
    {"achieveMaster", 0, [](const S& s) { return s.achieveMaster(); }},
    {"achieveMasterDesc", 0, [](const S& s) { return s.achieveMasterDesc(); }},
    {"achieveGoalCrusher", 0, [](const S& s) { return s.achieveGoalCrusher(); }},
    {"achieveGoalCrusherDesc", 0, [](const S& s) { return s.achieveGoalCrusherDesc(); }},
    {"achieveEarlyBird", 0, [](const S& s) { return s.achieveEarlyBird(); }},
    {"achieveEarlyBirdDesc", 0, [](const S& s) { return s.achieveEarlyBirdDesc(); }},
    {"themeMidnight", 0, [](const S& s) { return s.themeMidnight(); }},
    {"themeOcean", 0, [](const S& s) { return s.themeOcean(); }},
    {"themeForest", 0, [](const S& s) { return s.themeForest(); }},
    {"themeSunset", 0, [](const S& s) { return s.themeSunset(); }},
    {"themeLavender", 0, [](const S& s) { return s.themeLavender(); }},
    {"themeRose", 0, [](const S& s) { return s.themeRose(); }},
    {"themeCoffee", 0, [](const S& s) { return s.themeCoffee(); }},
    {"themeArctic", 0, [](const S& s) { return s.themeArctic(); }},
    {"themeNeon", 0, [](const S& s) { return s.themeNeon(); }},
    {"themeCherry", 0, [](const S& s) { return s.themeCherry(); }},
    {"themeBlackWhite", 0, [](const S& s) { return s.themeBlackWhite(); }},
    {"rateTitle", 0, [](const S& s) { return s.rateTitle(); }},
    {"rateMessage", 0, [](const S& s) { return s.rateMessage(); }},
    {"rateNow", 0, [](const S& s) { return s.rateNow(); }},
    {"rateLater", 0, [](const S& s) { return s.rateLater(); }},
    {"rateNever", 0, [](const S& s) { return s.rateNever(); }},
    {"updateAvailable", 0, [](const S& s) { return s.updateAvailable(); }},
    {"updateMessage", 0, [](const S& s) { return s.updateMessage(); }},
    {"updateNow", 0, [](const S& s) { return s.updateNow(); }},
    {"changesNotSaved", 0, [](const S& s) { return s.changesNotSaved(); }},
    {"windowMinimize", 0, [](const S& s) { return s.windowMinimize(); }},
    {"windowMaximize", 0, [](const S& s) { return s.windowMaximize(); }},
    {"windowRestore", 0, [](const S& s) { return s.windowRestore(); }},
    {"windowClose", 0, [](const S& s) { return s.windowClose(); }},
    {"soundOff", 0, [](const S& s) { return s.soundOff(); }},
    {"addSound", 0, [](const S& s) { return s.addSound(); }},
    {"volume", 0, [](const S& s) { return s.volume(); }},
    {"trayStart", 0, [](const S& s) { return s.trayStart(); }},
    {"trayPause", 0, [](const S& s) { return s.trayPause(); }},
    {"trayReset", 0, [](const S& s) { return s.trayReset(); }},
    {"traySkipBreak", 0, [](const S& s) { return s.traySkipBreak(); }},
    {"trayShow", 0, [](const S& s) { return s.trayShow(); }},
    {"trayQuit", 0, [](const S& s) { return s.trayQuit(); }},
    {"trayKeepRunning", 0, [](const S& s) { return s.trayKeepRunning(); }},
    {"trayNotify", 0, [](const S& s) { return s.trayNotify(); }},
    {"trayFocus", 0, [](const S& s) { return s.trayFocus(); }},
    {"trayBreak", 0, [](const S& s) { return s.trayBreak(); }},
    {"trayPaused", 0, [](const S& s) { return s.trayPaused(); }},
    {"noticeFocusDone", 0, [](const S& s) { return s.noticeFocusDone(); }},
    {"noticeBreakDone", 0, [](const S& s) { return s.noticeBreakDone(); }},
    {"noticeNextBreak", 1, [](const S& s) { return s.noticeNextBreak(kFirstParam); }},
    {"noticeNextLongBreak", 1, [](const S& s) { return s.noticeNextLongBreak(kFirstParam); }},
    {"noticeNextFocus", 1, [](const S& s) { return s.noticeNextFocus(kFirstParam); }},
    {"noticeAsleep", 0, [](const S& s) { return s.noticeAsleep(); }},
    {"noticeStartBreak", 0, [](const S& s) { return s.noticeStartBreak(); }},
    {"noticeStartFocus", 0, [](const S& s) { return s.noticeStartFocus(); }},
    {"dismiss", 0, [](const S& s) { return s.dismiss(); }},
    {"changesNotSavedBecause", 1,
     [](const S& s) { return s.changesNotSavedBecause(QString::number(kFirstParam)); }},
    {"soundNotPlayable", 1,
     [](const S& s) { return s.soundNotPlayable(QString::number(kFirstParam)); }},
    {"soundFileMissing", 1,
     [](const S& s) { return s.soundFileMissing(QString::number(kFirstParam)); }},
}};

} // namespace qbtest
