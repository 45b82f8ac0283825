#include "l10n/app_localizations.h"

#include "l10n/catalog_texts.h"
#include "l10n/plural_rules.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace qb {

namespace {

QString fromUtf8(const CatalogText& text) {
    return QString::fromUtf8(text.utf8);
}

// Replaces each "{name}" with its number in plain decimal (QString::number never localizes).
QString fill(QString result, std::initializer_list<std::pair<const char16_t*, int>> params) {
    for (const auto& [name, value] : params) {
        const QString placeholder = QLatin1Char('{') + QString::fromUtf16(name) + QLatin1Char('}');
        result.replace(placeholder, QString::number(value));
    }
    return result;
}

struct LanguageEntry {
    const char* code;
    std::unique_ptr<S> (*make)();
};

template <typename Catalog> std::unique_ptr<S> make() {
    return std::make_unique<Catalog>();
}

// In the order in which codes are compared and languages are listed.
constexpr LanguageEntry kLanguages[] = {
    {"ar", make<SAr>}, {"de", make<SDe>}, {"en", make<SEn>}, {"es", make<SEs>}, {"fr", make<SFr>},
    {"hi", make<SHi>}, {"it", make<SIt>}, {"ja", make<SJa>}, {"ko", make<SKo>}, {"nl", make<SNl>},
    {"pl", make<SPl>}, {"pt", make<SPt>}, {"ru", make<SRu>}, {"tr", make<STr>}, {"zh", make<SZh>},
};

// "de-DE", "zh_Hans_CN" and "de" all name the language "de".
QString languageOfTag(const QString& tag) {
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetter())
        ++end;
    return tag.left(end).toLower();
}

// A count for which every language uses its ordinary plural ("5 days", "5 дней", "5 أيام").
constexpr qint64 kGeneralCount = 5;

} // namespace

PluralForms splitPluralForms(const QString& text) {
    if (!text.startsWith(u'['))
        return {{QStringLiteral("other")}, {text}};
    PluralForms result;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype close = text.indexOf(u']', at);
        if (text[at] != u'[' || close < 0)
            return {};
        const QString name = text.mid(at + 1, close - at - 1);
        if (!pluralCategoryFromName(name) || result.categories.contains(name))
            return {};
        qsizetype next = text.indexOf(u'[', close + 1);
        if (next < 0)
            next = text.size();
        result.categories.append(name);
        result.forms.append(text.mid(close + 1, next - close - 1));
        at = next;
    }
    if (!result.categories.contains(QStringLiteral("other")))
        return {};
    return result;
}

QString TableCatalog::form(const CatalogText& text, qint64 count) const {
    const PluralForms forms = splitPluralForms(fromUtf8(text));
    const QString wanted =
        pluralCategoryName(pluralCategory(QString::fromLatin1(_language), count));
    qsizetype index = forms.categories.indexOf(wanted);
    if (index < 0)
        index = forms.categories.indexOf(QStringLiteral("other"));
    return index < 0 ? QString() : forms.forms[index];
}

QString TableCatalog::general(const CatalogText& text) const {
    return form(text, kGeneralCount);
}

QString TableCatalog::settings() const {
    return fromUtf8(_texts.settings);
}
QString TableCatalog::focusDuration() const {
    return fromUtf8(_texts.focusDuration);
}
QString TableCatalog::breakDuration() const {
    return fromUtf8(_texts.breakDuration);
}
QString TableCatalog::longBreakDuration() const {
    return fromUtf8(_texts.longBreakDuration);
}
QString TableCatalog::longBreakInterval() const {
    return fromUtf8(_texts.longBreakInterval);
}
QString TableCatalog::dailyGoal() const {
    return fromUtf8(_texts.dailyGoal);
}
QString TableCatalog::dailyGoalTimes() const {
    return fromUtf8(_texts.dailyGoalTimes);
}
QString TableCatalog::theme() const {
    return fromUtf8(_texts.theme);
}
QString TableCatalog::language() const {
    return fromUtf8(_texts.language);
}
QString TableCatalog::chooseTheme() const {
    return fromUtf8(_texts.chooseTheme);
}
QString TableCatalog::chooseLanguage() const {
    return fromUtf8(_texts.chooseLanguage);
}
QString TableCatalog::set() const {
    return fromUtf8(_texts.set);
}
QString TableCatalog::nMin(int n) const {
    return fill(form(_texts.nMin, n), {{u"n", n}});
}
QString TableCatalog::nSessions(int n) const {
    return fill(form(_texts.nSessions, n), {{u"n", n}});
}
QString TableCatalog::nTimes(int n) const {
    return fill(form(_texts.nTimes, n), {{u"n", n}});
}
QString TableCatalog::customRange(int max) const {
    return fill(fromUtf8(_texts.customRange), {{u"max", max}});
}
QString TableCatalog::customMinRange(int max) const {
    return fill(fromUtf8(_texts.customMinRange), {{u"max", max}});
}
QString TableCatalog::selectCategory() const {
    return fromUtf8(_texts.selectCategory);
}
QString TableCatalog::categoryLongPressHint() const {
    return fromUtf8(_texts.categoryLongPressHint);
}
QString TableCatalog::newCategory() const {
    return fromUtf8(_texts.newCategory);
}
QString TableCatalog::categoryNameHint() const {
    return fromUtf8(_texts.categoryNameHint);
}
QString TableCatalog::add() const {
    return fromUtf8(_texts.add);
}
QString TableCatalog::cancel() const {
    return fromUtf8(_texts.cancel);
}
QString TableCatalog::remove() const {
    return fromUtf8(_texts.remove);
}
QString TableCatalog::removeCategoryConfirm() const {
    return fromUtf8(_texts.removeCategoryConfirm);
}
QString TableCatalog::categoryStudy() const {
    return fromUtf8(_texts.categoryStudy);
}
QString TableCatalog::categoryWork() const {
    return fromUtf8(_texts.categoryWork);
}
QString TableCatalog::categoryExercise() const {
    return fromUtf8(_texts.categoryExercise);
}
QString TableCatalog::categoryReading() const {
    return fromUtf8(_texts.categoryReading);
}
QString TableCatalog::categoryCoding() const {
    return fromUtf8(_texts.categoryCoding);
}
QString TableCatalog::categoryCreative() const {
    return fromUtf8(_texts.categoryCreative);
}
QString TableCatalog::breakTime() const {
    return fromUtf8(_texts.breakTime);
}
QString TableCatalog::dayStreak() const {
    return general(_texts.dayStreak);
}
QString TableCatalog::dayStreak(qint64 count) const {
    return form(_texts.dayStreak, count);
}
QString TableCatalog::keyboardHints() const {
    return fromUtf8(_texts.keyboardHints);
}
QString TableCatalog::selectDisplay() const {
    return fromUtf8(_texts.selectDisplay);
}
QString TableCatalog::primaryDisplay() const {
    return fromUtf8(_texts.primaryDisplay);
}
QString TableCatalog::displayN(int n) const {
    return fill(fromUtf8(_texts.displayN), {{u"n", n}});
}
QString TableCatalog::displayResolution(int width, int height) const {
    return fill(fromUtf8(_texts.displayResolution), {{u"width", width}, {u"height", height}});
}
QString TableCatalog::statistics() const {
    return fromUtf8(_texts.statistics);
}
QString TableCatalog::today() const {
    return fromUtf8(_texts.today);
}
QString TableCatalog::thisWeek() const {
    return fromUtf8(_texts.thisWeek);
}
QString TableCatalog::allTime() const {
    return fromUtf8(_texts.allTime);
}
QString TableCatalog::todayLabel() const {
    return fromUtf8(_texts.todayLabel);
}
QString TableCatalog::allTimeLabel() const {
    return fromUtf8(_texts.allTimeLabel);
}
QString TableCatalog::focusTime() const {
    return fromUtf8(_texts.focusTime);
}
QString TableCatalog::total() const {
    return fromUtf8(_texts.total);
}
QString TableCatalog::streak() const {
    return fromUtf8(_texts.streak);
}
QString TableCatalog::days() const {
    return general(_texts.days);
}
QString TableCatalog::days(qint64 count) const {
    return form(_texts.days, count);
}
QString TableCatalog::times() const {
    return general(_texts.times);
}
QString TableCatalog::times(qint64 count) const {
    return form(_texts.times, count);
}
QString TableCatalog::byCategory() const {
    return fromUtf8(_texts.byCategory);
}
QString TableCatalog::noCategoryData() const {
    return fromUtf8(_texts.noCategoryData);
}
QString TableCatalog::monAbbr() const {
    return fromUtf8(_texts.monAbbr);
}
QString TableCatalog::tueAbbr() const {
    return fromUtf8(_texts.tueAbbr);
}
QString TableCatalog::wedAbbr() const {
    return fromUtf8(_texts.wedAbbr);
}
QString TableCatalog::thuAbbr() const {
    return fromUtf8(_texts.thuAbbr);
}
QString TableCatalog::friAbbr() const {
    return fromUtf8(_texts.friAbbr);
}
QString TableCatalog::satAbbr() const {
    return fromUtf8(_texts.satAbbr);
}
QString TableCatalog::sunAbbr() const {
    return fromUtf8(_texts.sunAbbr);
}
QString TableCatalog::durationM(int minutes) const {
    return fill(fromUtf8(_texts.durationM), {{u"minutes", minutes}});
}
QString TableCatalog::durationHM(int hours, int minutes) const {
    return fill(fromUtf8(_texts.durationHM), {{u"hours", hours}, {u"minutes", minutes}});
}
QString TableCatalog::achievements() const {
    return fromUtf8(_texts.achievements);
}
QString TableCatalog::achievementUnlocked() const {
    return fromUtf8(_texts.achievementUnlocked);
}
QString TableCatalog::achievementStateUnlocked() const {
    return fromUtf8(_texts.achievementStateUnlocked);
}
QString TableCatalog::achievementStateLocked() const {
    return fromUtf8(_texts.achievementStateLocked);
}
QString TableCatalog::achieveFirstSteps() const {
    return fromUtf8(_texts.achieveFirstSteps);
}
QString TableCatalog::achieveFirstStepsDesc() const {
    return fromUtf8(_texts.achieveFirstStepsDesc);
}
QString TableCatalog::achieveOnFire() const {
    return fromUtf8(_texts.achieveOnFire);
}
QString TableCatalog::achieveOnFireDesc() const {
    return fromUtf8(_texts.achieveOnFireDesc);
}
QString TableCatalog::achieveUnstoppable() const {
    return fromUtf8(_texts.achieveUnstoppable);
}
QString TableCatalog::achieveUnstoppableDesc() const {
    return fromUtf8(_texts.achieveUnstoppableDesc);
}
QString TableCatalog::achieveLegend() const {
    return fromUtf8(_texts.achieveLegend);
}
QString TableCatalog::achieveLegendDesc() const {
    return fromUtf8(_texts.achieveLegendDesc);
}
QString TableCatalog::achieveFocused() const {
    return fromUtf8(_texts.achieveFocused);
}
QString TableCatalog::achieveFocusedDesc() const {
    return fromUtf8(_texts.achieveFocusedDesc);
}
QString TableCatalog::achieveDedicated() const {
    return fromUtf8(_texts.achieveDedicated);
}
QString TableCatalog::achieveDedicatedDesc() const {
    return fromUtf8(_texts.achieveDedicatedDesc);
}
QString TableCatalog::achieveMaster() const {
    return fromUtf8(_texts.achieveMaster);
}
QString TableCatalog::achieveMasterDesc() const {
    return fromUtf8(_texts.achieveMasterDesc);
}
QString TableCatalog::achieveGoalCrusher() const {
    return fromUtf8(_texts.achieveGoalCrusher);
}
QString TableCatalog::achieveGoalCrusherDesc() const {
    return fromUtf8(_texts.achieveGoalCrusherDesc);
}
QString TableCatalog::achieveEarlyBird() const {
    return fromUtf8(_texts.achieveEarlyBird);
}
QString TableCatalog::achieveEarlyBirdDesc() const {
    return fromUtf8(_texts.achieveEarlyBirdDesc);
}
QString TableCatalog::themeMidnight() const {
    return fromUtf8(_texts.themeMidnight);
}
QString TableCatalog::themeOcean() const {
    return fromUtf8(_texts.themeOcean);
}
QString TableCatalog::themeForest() const {
    return fromUtf8(_texts.themeForest);
}
QString TableCatalog::themeSunset() const {
    return fromUtf8(_texts.themeSunset);
}
QString TableCatalog::themeLavender() const {
    return fromUtf8(_texts.themeLavender);
}
QString TableCatalog::themeRose() const {
    return fromUtf8(_texts.themeRose);
}
QString TableCatalog::themeCoffee() const {
    return fromUtf8(_texts.themeCoffee);
}
QString TableCatalog::themeArctic() const {
    return fromUtf8(_texts.themeArctic);
}
QString TableCatalog::themeNeon() const {
    return fromUtf8(_texts.themeNeon);
}
QString TableCatalog::themeCherry() const {
    return fromUtf8(_texts.themeCherry);
}
QString TableCatalog::themeBlackWhite() const {
    return fromUtf8(_texts.themeBlackWhite);
}
QString TableCatalog::rateTitle() const {
    return fromUtf8(_texts.rateTitle);
}
QString TableCatalog::rateMessage() const {
    return fromUtf8(_texts.rateMessage);
}
QString TableCatalog::rateNow() const {
    return fromUtf8(_texts.rateNow);
}
QString TableCatalog::rateLater() const {
    return fromUtf8(_texts.rateLater);
}
QString TableCatalog::rateNever() const {
    return fromUtf8(_texts.rateNever);
}
QString TableCatalog::updateAvailable() const {
    return fromUtf8(_texts.updateAvailable);
}
QString TableCatalog::updateMessage() const {
    return fromUtf8(_texts.updateMessage);
}
QString TableCatalog::updateNow() const {
    return fromUtf8(_texts.updateNow);
}
QString TableCatalog::windowMinimize() const {
    return fromUtf8(_texts.windowMinimize);
}
QString TableCatalog::windowMaximize() const {
    return fromUtf8(_texts.windowMaximize);
}
QString TableCatalog::windowRestore() const {
    return fromUtf8(_texts.windowRestore);
}
QString TableCatalog::windowClose() const {
    return fromUtf8(_texts.windowClose);
}

QString TableCatalog::changesNotSaved() const {
    return fromUtf8(_texts.changesNotSaved);
}

QString TableCatalog::soundOff() const {
    return fromUtf8(_texts.soundOff);
}

QString TableCatalog::addSound() const {
    return fromUtf8(_texts.addSound);
}

QString TableCatalog::volume() const {
    return fromUtf8(_texts.volume);
}
QString TableCatalog::trayStart() const {
    return fromUtf8(_texts.trayStart);
}
QString TableCatalog::trayPause() const {
    return fromUtf8(_texts.trayPause);
}
QString TableCatalog::trayReset() const {
    return fromUtf8(_texts.trayReset);
}
QString TableCatalog::traySkipBreak() const {
    return fromUtf8(_texts.traySkipBreak);
}
QString TableCatalog::trayShow() const {
    return fromUtf8(_texts.trayShow);
}
QString TableCatalog::trayQuit() const {
    return fromUtf8(_texts.trayQuit);
}
QString TableCatalog::trayKeepRunning() const {
    return fromUtf8(_texts.trayKeepRunning);
}
QString TableCatalog::trayNotify() const {
    return fromUtf8(_texts.trayNotify);
}
QString TableCatalog::trayFocus() const {
    return fromUtf8(_texts.trayFocus);
}
QString TableCatalog::trayBreak() const {
    return fromUtf8(_texts.trayBreak);
}
QString TableCatalog::trayPaused() const {
    return fromUtf8(_texts.trayPaused);
}
QString TableCatalog::noticeFocusDone() const {
    return fromUtf8(_texts.noticeFocusDone);
}
QString TableCatalog::noticeBreakDone() const {
    return fromUtf8(_texts.noticeBreakDone);
}
QString TableCatalog::noticeNextBreak(int n) const {
    return fill(form(_texts.noticeNextBreak, n), {{u"n", n}});
}
QString TableCatalog::noticeNextLongBreak(int n) const {
    return fill(form(_texts.noticeNextLongBreak, n), {{u"n", n}});
}
QString TableCatalog::noticeNextFocus(int n) const {
    return fill(form(_texts.noticeNextFocus, n), {{u"n", n}});
}
QString TableCatalog::noticeAsleep() const {
    return fromUtf8(_texts.noticeAsleep);
}
QString TableCatalog::noticeStartBreak() const {
    return fromUtf8(_texts.noticeStartBreak);
}
QString TableCatalog::noticeStartFocus() const {
    return fromUtf8(_texts.noticeStartFocus);
}
QString TableCatalog::dismiss() const {
    return fromUtf8(_texts.dismiss);
}
QString TableCatalog::changesNotSavedBecause(const QString& reason) const {
    return fromUtf8(_texts.changesNotSavedBecause).replace(QStringLiteral("{reason}"), reason);
}
QString TableCatalog::soundNotPlayable(const QString& name) const {
    return fromUtf8(_texts.soundNotPlayable).replace(QStringLiteral("{name}"), name);
}
QString TableCatalog::soundFileMissing(const QString& name) const {
    return fromUtf8(_texts.soundFileMissing).replace(QStringLiteral("{name}"), name);
}

const QStringList& supportedLanguageCodes() {
    static const QStringList codes = [] {
        QStringList list;
        for (const auto& entry : kLanguages)
            list.append(QString::fromLatin1(entry.code));
        return list;
    }();
    return codes;
}

bool isSupportedLanguage(const QString& languageCode) {
    return supportedLanguageCodes().contains(languageCode);
}

QString languageCodeOf(const QLocale& locale) {
    return QLocale::languageToCode(locale.language());
}

std::unique_ptr<S> lookupS(const QString& languageCode) {
    for (const auto& entry : kLanguages) {
        if (languageCode == QLatin1String(entry.code))
            return entry.make();
    }
    throw UnsupportedLocaleError(
        QStringLiteral("S.delegate failed to load unsupported locale \"%1\".")
            .arg(languageCode)
            .toStdString());
}

const S& catalogFor(const QString& languageCode) {
    // Everything runs on the user-interface thread; the catalogs are small and few.
    static std::map<QString, std::unique_ptr<S>> catalogs;
    const QString code = isSupportedLanguage(languageCode) ? languageCode : QStringLiteral("en");
    std::unique_ptr<S>& slot = catalogs[code];
    if (!slot)
        slot = lookupS(code);
    return *slot;
}

QString resolvePreferredLanguage(const QStringList& preferredLanguages) {
    for (const QString& tag : preferredLanguages) {
        const QString code = languageOfTag(tag);
        if (isSupportedLanguage(code))
            return code;
    }
    return QStringLiteral("en");
}

} // namespace qb
