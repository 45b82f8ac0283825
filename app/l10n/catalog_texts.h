#pragma once

// The table behind every language's catalog; used only by the language files and tests.

namespace qb {

// One catalog text as UTF-8. Having no default constructor makes a language table that leaves
// out a key fail to compile.
struct CatalogText {
    consteval CatalogText(const char* text) : utf8(text) {}
    const char* utf8;
};

// One field per catalog key, in the order of S. Parametrised texts name their parameters in
// braces: "{n}", "{max}", "{width}", "{height}", "{hours}", "{minutes}";
// texts: "{reason}", "{name}".
struct CatalogTexts {
    CatalogText settings;
    CatalogText focusDuration;
    CatalogText breakDuration;
    CatalogText longBreakDuration;
    CatalogText longBreakInterval;
    CatalogText dailyGoal;
    CatalogText dailyGoalTimes;
    CatalogText theme;
    CatalogText language;
    CatalogText chooseTheme;
    CatalogText chooseLanguage;
    CatalogText set;
    CatalogText nMin;
    CatalogText nSessions;
    CatalogText nTimes;
    CatalogText customRange;
    CatalogText customMinRange;
    CatalogText selectCategory;
    CatalogText categoryLongPressHint;
    CatalogText newCategory;
    CatalogText categoryNameHint;
    CatalogText add;
    CatalogText cancel;
    CatalogText remove;
    CatalogText removeCategoryConfirm;
    CatalogText categoryStudy;
    CatalogText categoryWork;
    CatalogText categoryExercise;
    CatalogText categoryReading;
    CatalogText categoryCoding;
    CatalogText categoryCreative;
    CatalogText breakTime;
    CatalogText dayStreak;
    CatalogText keyboardHints;
    CatalogText selectDisplay;
    CatalogText primaryDisplay;
    CatalogText displayN;
    CatalogText displayResolution;
    CatalogText statistics;
    CatalogText today;
    CatalogText thisWeek;
    CatalogText allTime;
    CatalogText todayLabel;
    CatalogText allTimeLabel;
    CatalogText focusTime;
    CatalogText total;
    CatalogText streak;
    CatalogText days;
    CatalogText times;
    CatalogText byCategory;
    CatalogText noCategoryData;
    CatalogText monAbbr;
    CatalogText tueAbbr;
    CatalogText wedAbbr;
    CatalogText thuAbbr;
    CatalogText friAbbr;
    CatalogText satAbbr;
    CatalogText sunAbbr;
    CatalogText durationM;
    CatalogText durationHM;
    CatalogText achievements;
    CatalogText achievementUnlocked;
    CatalogText achievementStateUnlocked;
    CatalogText achievementStateLocked;
    CatalogText achieveFirstSteps;
    CatalogText achieveFirstStepsDesc;
    CatalogText achieveOnFire;
    CatalogText achieveOnFireDesc;
    CatalogText achieveUnstoppable;
    CatalogText achieveUnstoppableDesc;
    CatalogText achieveLegend;
    CatalogText achieveLegendDesc;
    CatalogText achieveFocused;
    CatalogText achieveFocusedDesc;
    CatalogText achieveDedicated;
    CatalogText achieveDedicatedDesc;
    CatalogText achieveMaster;
    CatalogText achieveMasterDesc;
    CatalogText achieveGoalCrusher;
    CatalogText achieveGoalCrusherDesc;
    CatalogText achieveEarlyBird;
    CatalogText achieveEarlyBirdDesc;
    CatalogText themeMidnight;
    CatalogText themeOcean;
    CatalogText themeForest;
    CatalogText themeSunset;
    CatalogText themeLavender;
    CatalogText themeRose;
    CatalogText themeCoffee;
    CatalogText themeArctic;
    CatalogText themeNeon;
    CatalogText themeCherry;
    CatalogText themeBlackWhite;
    CatalogText rateTitle;
    CatalogText rateMessage;
    CatalogText rateNow;
    CatalogText rateLater;
    CatalogText rateNever;
    CatalogText updateAvailable;
    CatalogText updateMessage;
    CatalogText updateNow;
    CatalogText changesNotSaved;
    CatalogText windowMinimize;
    CatalogText windowMaximize;
    CatalogText windowRestore;
    CatalogText windowClose;
    CatalogText soundOff;
    CatalogText addSound;
    CatalogText volume;
    CatalogText trayStart;
    CatalogText trayPause;
    CatalogText trayReset;
    CatalogText traySkipBreak;
    CatalogText trayShow;
    CatalogText trayQuit;
    CatalogText trayKeepRunning;
    CatalogText trayNotify;
    CatalogText trayFocus;
    CatalogText trayBreak;
    CatalogText trayPaused;
    CatalogText noticeFocusDone;
    CatalogText noticeBreakDone;
    CatalogText noticeNextBreak;
    CatalogText noticeNextLongBreak;
    CatalogText noticeNextFocus;
    CatalogText noticeAsleep;
    CatalogText noticeStartBreak;
    CatalogText noticeStartFocus;
    CatalogText dismiss;
    CatalogText changesNotSavedBecause;
    CatalogText soundNotPlayable;
    CatalogText soundFileMissing;
};

} // namespace qb
