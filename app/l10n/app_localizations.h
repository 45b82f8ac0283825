#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace qb {

// The string catalog: one text per key, one subclass per language. Views ask for their texts
// when they are built, so switching the catalog redraws every text. Numbers are written in plain
// Western digits without grouping. A text that goes with a count takes the grammatical number
// the language's plural rules give for it ("1 session", "2 sessions"; "1 сессия", "5 сессий").
class S {
public:
    virtual ~S() = default;

    virtual QString settings() const = 0;
    virtual QString focusDuration() const = 0;
    virtual QString breakDuration() const = 0;
    virtual QString longBreakDuration() const = 0;
    virtual QString longBreakInterval() const = 0;
    virtual QString dailyGoal() const = 0;
    virtual QString dailyGoalTimes() const = 0;
    virtual QString theme() const = 0;
    virtual QString language() const = 0;
    virtual QString chooseTheme() const = 0;
    virtual QString chooseLanguage() const = 0;
    virtual QString set() const = 0;
    virtual QString nMin(int n) const = 0;
    virtual QString nSessions(int n) const = 0;
    virtual QString nTimes(int n) const = 0;
    virtual QString customRange(int max) const = 0;
    virtual QString customMinRange(int max) const = 0;
    virtual QString selectCategory() const = 0;
    virtual QString categoryLongPressHint() const = 0;
    virtual QString newCategory() const = 0;
    virtual QString categoryNameHint() const = 0;
    virtual QString add() const = 0;
    virtual QString cancel() const = 0;
    virtual QString remove() const = 0;
    virtual QString removeCategoryConfirm() const = 0;
    virtual QString categoryStudy() const = 0;
    virtual QString categoryWork() const = 0;
    virtual QString categoryExercise() const = 0;
    virtual QString categoryReading() const = 0;
    virtual QString categoryCoding() const = 0;
    virtual QString categoryCreative() const = 0;
    virtual QString breakTime() const = 0;
    virtual QString dayStreak() const = 0;
    // The label as it reads after the given count (dayStreak() is the form for a general count).
    virtual QString dayStreak(qint64 count) const = 0;
    virtual QString keyboardHints() const = 0;
    virtual QString selectDisplay() const = 0;
    virtual QString primaryDisplay() const = 0;
    virtual QString displayN(int n) const = 0;
    virtual QString displayResolution(int width, int height) const = 0;
    virtual QString statistics() const = 0;
    virtual QString today() const = 0;
    virtual QString thisWeek() const = 0;
    virtual QString allTime() const = 0;
    virtual QString todayLabel() const = 0;
    virtual QString allTimeLabel() const = 0;
    virtual QString focusTime() const = 0;
    virtual QString total() const = 0;
    virtual QString streak() const = 0;
    virtual QString days() const = 0;
    virtual QString days(qint64 count) const = 0;
    virtual QString times() const = 0;
    virtual QString times(qint64 count) const = 0;
    virtual QString byCategory() const = 0;
    virtual QString noCategoryData() const = 0;
    virtual QString monAbbr() const = 0;
    virtual QString tueAbbr() const = 0;
    virtual QString wedAbbr() const = 0;
    virtual QString thuAbbr() const = 0;
    virtual QString friAbbr() const = 0;
    virtual QString satAbbr() const = 0;
    virtual QString sunAbbr() const = 0;
    virtual QString durationM(int minutes) const = 0;
    virtual QString durationHM(int hours, int minutes) const = 0;
    virtual QString achievements() const = 0;
    virtual QString achievementUnlocked() const = 0;
    // Whether an achievement is unlocked, as a screen reader says it after the description.
    virtual QString achievementStateUnlocked() const = 0;
    virtual QString achievementStateLocked() const = 0;
    virtual QString achieveFirstSteps() const = 0;
    virtual QString achieveFirstStepsDesc() const = 0;
    virtual QString achieveOnFire() const = 0;
    virtual QString achieveOnFireDesc() const = 0;
    virtual QString achieveUnstoppable() const = 0;
    virtual QString achieveUnstoppableDesc() const = 0;
    virtual QString achieveLegend() const = 0;
    virtual QString achieveLegendDesc() const = 0;
    virtual QString achieveFocused() const = 0;
    virtual QString achieveFocusedDesc() const = 0;
    virtual QString achieveDedicated() const = 0;
    virtual QString achieveDedicatedDesc() const = 0;
    virtual QString achieveMaster() const = 0;
    virtual QString achieveMasterDesc() const = 0;
    virtual QString achieveGoalCrusher() const = 0;
    virtual QString achieveGoalCrusherDesc() const = 0;
    virtual QString achieveEarlyBird() const = 0;
    virtual QString achieveEarlyBirdDesc() const = 0;
    virtual QString themeMidnight() const = 0;
    virtual QString themeOcean() const = 0;
    virtual QString themeForest() const = 0;
    virtual QString themeSunset() const = 0;
    virtual QString themeLavender() const = 0;
    virtual QString themeRose() const = 0;
    virtual QString themeCoffee() const = 0;
    virtual QString themeArctic() const = 0;
    virtual QString themeNeon() const = 0;
    virtual QString themeCherry() const = 0;
    virtual QString themeBlackWhite() const = 0;
    virtual QString rateTitle() const = 0;
    virtual QString rateMessage() const = 0;
    virtual QString rateNow() const = 0;
    virtual QString rateLater() const = 0;
    virtual QString rateNever() const = 0;
    virtual QString updateAvailable() const = 0;
    virtual QString updateMessage() const = 0;
    virtual QString updateNow() const = 0;
    // The preference file could not be read: this run keeps its changes in memory only.
    virtual QString changesNotSaved() const = 0;
    // Screen-reader names of the window's caption buttons.
    virtual QString windowMinimize() const = 0;
    virtual QString windowMaximize() const = 0;
    virtual QString windowRestore() const = 0;
    virtual QString windowClose() const = 0;
    virtual QString soundOff() const = 0;
    virtual QString addSound() const = 0;
    virtual QString volume() const = 0;
    // The tray indicator's menu and tooltip, and the desktop notification at a session's end.
    virtual QString trayStart() const = 0;
    virtual QString trayPause() const = 0;
    virtual QString trayReset() const = 0;
    virtual QString traySkipBreak() const = 0;
    virtual QString trayShow() const = 0;
    virtual QString trayQuit() const = 0;
    virtual QString trayKeepRunning() const = 0;
    virtual QString trayNotify() const = 0;
    virtual QString trayFocus() const = 0;
    virtual QString trayBreak() const = 0;
    virtual QString trayPaused() const = 0;
    virtual QString noticeFocusDone() const = 0;
    virtual QString noticeBreakDone() const = 0;
    virtual QString noticeNextBreak(int n) const = 0;
    virtual QString noticeNextLongBreak(int n) const = 0;
    virtual QString noticeNextFocus(int n) const = 0;
    virtual QString noticeAsleep() const = 0;
    virtual QString noticeStartBreak() const = 0;
    virtual QString noticeStartFocus() const = 0;
    virtual QString dismiss() const = 0;
    virtual QString changesNotSavedBecause(const QString& reason) const = 0;
    virtual QString soundNotPlayable(const QString& name) const = 0;
    virtual QString soundFileMissing(const QString& name) const = 0;
};

struct CatalogText;
struct CatalogTexts;

// A catalog read from a constant table of UTF-8 texts; "{name}" placeholders are filled with
// the parameters at call time.
class TableCatalog : public S {
public:
    QString settings() const override;
    QString focusDuration() const override;
    QString breakDuration() const override;
    QString longBreakDuration() const override;
    QString longBreakInterval() const override;
    QString dailyGoal() const override;
    QString dailyGoalTimes() const override;
    QString theme() const override;
    QString language() const override;
    QString chooseTheme() const override;
    QString chooseLanguage() const override;
    QString set() const override;
    QString nMin(int n) const override;
    QString nSessions(int n) const override;
    QString nTimes(int n) const override;
    QString customRange(int max) const override;
    QString customMinRange(int max) const override;
    QString selectCategory() const override;
    QString categoryLongPressHint() const override;
    QString newCategory() const override;
    QString categoryNameHint() const override;
    QString add() const override;
    QString cancel() const override;
    QString remove() const override;
    QString removeCategoryConfirm() const override;
    QString categoryStudy() const override;
    QString categoryWork() const override;
    QString categoryExercise() const override;
    QString categoryReading() const override;
    QString categoryCoding() const override;
    QString categoryCreative() const override;
    QString breakTime() const override;
    QString dayStreak() const override;
    QString dayStreak(qint64 count) const override;
    QString keyboardHints() const override;
    QString selectDisplay() const override;
    QString primaryDisplay() const override;
    QString displayN(int n) const override;
    QString displayResolution(int width, int height) const override;
    QString statistics() const override;
    QString today() const override;
    QString thisWeek() const override;
    QString allTime() const override;
    QString todayLabel() const override;
    QString allTimeLabel() const override;
    QString focusTime() const override;
    QString total() const override;
    QString streak() const override;
    QString days() const override;
    QString days(qint64 count) const override;
    QString times() const override;
    QString times(qint64 count) const override;
    QString byCategory() const override;
    QString noCategoryData() const override;
    QString monAbbr() const override;
    QString tueAbbr() const override;
    QString wedAbbr() const override;
    QString thuAbbr() const override;
    QString friAbbr() const override;
    QString satAbbr() const override;
    QString sunAbbr() const override;
    QString durationM(int minutes) const override;
    QString durationHM(int hours, int minutes) const override;
    QString achievements() const override;
    QString achievementUnlocked() const override;
    QString achievementStateUnlocked() const override;
    QString achievementStateLocked() const override;
    QString achieveFirstSteps() const override;
    QString achieveFirstStepsDesc() const override;
    QString achieveOnFire() const override;
    QString achieveOnFireDesc() const override;
    QString achieveUnstoppable() const override;
    QString achieveUnstoppableDesc() const override;
    QString achieveLegend() const override;
    QString achieveLegendDesc() const override;
    QString achieveFocused() const override;
    QString achieveFocusedDesc() const override;
    QString achieveDedicated() const override;
    QString achieveDedicatedDesc() const override;
    QString achieveMaster() const override;
    QString achieveMasterDesc() const override;
    QString achieveGoalCrusher() const override;
    QString achieveGoalCrusherDesc() const override;
    QString achieveEarlyBird() const override;
    QString achieveEarlyBirdDesc() const override;
    QString themeMidnight() const override;
    QString themeOcean() const override;
    QString themeForest() const override;
    QString themeSunset() const override;
    QString themeLavender() const override;
    QString themeRose() const override;
    QString themeCoffee() const override;
    QString themeArctic() const override;
    QString themeNeon() const override;
    QString themeCherry() const override;
    QString themeBlackWhite() const override;
    QString rateTitle() const override;
    QString rateMessage() const override;
    QString rateNow() const override;
    QString rateLater() const override;
    QString rateNever() const override;
    QString updateAvailable() const override;
    QString updateMessage() const override;
    QString updateNow() const override;
    QString changesNotSaved() const override;
    QString windowMinimize() const override;
    QString windowMaximize() const override;
    QString windowRestore() const override;
    QString windowClose() const override;
    QString soundOff() const override;
    QString addSound() const override;
    QString volume() const override;
    QString trayStart() const override;
    QString trayPause() const override;
    QString trayReset() const override;
    QString traySkipBreak() const override;
    QString trayShow() const override;
    QString trayQuit() const override;
    QString trayKeepRunning() const override;
    QString trayNotify() const override;
    QString trayFocus() const override;
    QString trayBreak() const override;
    QString trayPaused() const override;
    QString noticeFocusDone() const override;
    QString noticeBreakDone() const override;
    QString noticeNextBreak(int n) const override;
    QString noticeNextLongBreak(int n) const override;
    QString noticeNextFocus(int n) const override;
    QString noticeAsleep() const override;
    QString noticeStartBreak() const override;
    QString noticeStartFocus() const override;
    QString dismiss() const override;
    QString changesNotSavedBecause(const QString& reason) const override;
    QString soundNotPlayable(const QString& name) const override;
    QString soundFileMissing(const QString& name) const override;

    // The language whose plural rules choose the forms, and the table itself (for tests).
    const char* languageCode() const { return _language; }
    const CatalogTexts& texts() const { return _texts; }

protected:
    TableCatalog(const CatalogTexts& texts, const char* languageCode)
        : _texts(texts), _language(languageCode) {}

private:
    QString form(const CatalogText& text, qint64 count) const;
    QString general(const CatalogText& text) const;

    const CatalogTexts& _texts;
    const char* _language;
};

class SAr final : public TableCatalog {
public:
    SAr();
};
class SDe final : public TableCatalog {
public:
    SDe();
};
class SEn final : public TableCatalog {
public:
    SEn();
};
class SEs final : public TableCatalog {
public:
    SEs();
};
class SFr final : public TableCatalog {
public:
    SFr();
};
class SHi final : public TableCatalog {
public:
    SHi();
};
class SIt final : public TableCatalog {
public:
    SIt();
};
class SJa final : public TableCatalog {
public:
    SJa();
};
class SKo final : public TableCatalog {
public:
    SKo();
};
class SNl final : public TableCatalog {
public:
    SNl();
};
class SPl final : public TableCatalog {
public:
    SPl();
};
class SPt final : public TableCatalog {
public:
    SPt();
};
class SRu final : public TableCatalog {
public:
    SRu();
};
class STr final : public TableCatalog {
public:
    STr();
};
class SZh final : public TableCatalog {
public:
    SZh();
};

// The forms a catalog text holds by plural category, "[one]{n} session[other]{n} sessions";
// a text without forms is its only, "other", form. Empty when the text is malformed (a form
// before the first category, an unknown category, one named twice, or no "other").
struct PluralForms {
    QStringList categories; // names, in the order written
    QStringList forms;
};
PluralForms splitPluralForms(const QString& text);

// The supported language codes, in the order of every language list of the program.
const QStringList& supportedLanguageCodes();
bool isSupportedLanguage(const QString& languageCode);

// The language code of a locale; region and script never count.
QString languageCodeOf(const QLocale& locale);

class UnsupportedLocaleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A new catalog for one of the supported language codes; any other code throws
// UnsupportedLocaleError.
std::unique_ptr<S> lookupS(const QString& languageCode);

// The one shared catalog of a language, made at its first use and kept until the program ends,
// so a reference to it never dangles; an unsupported code gives the English one.
const S& catalogFor(const QString& languageCode);

// The language to use while none is chosen: the first of the system's preferred languages
// (e.g. QLocale::system().uiLanguages()) whose language code is supported, else "en".
QString resolvePreferredLanguage(const QStringList& preferredLanguages);

} // namespace qb
