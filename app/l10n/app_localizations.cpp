#include "l10n/app_localizations.h"

#include "l10n/catalog_texts.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace qb {

namespace {

QString fromUtf8(const CatalogText& text) {
    return QString::fromUtf8(text.utf8);
}

// Replaces each "{name}" with its number in plain decimal (QString::number never localizes).
QString fill(const CatalogText& text,
             std::initializer_list<std::pair<const char16_t*, int>> params) {
    QString result = fromUtf8(text);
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

} // namespace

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
    return fill(_texts.nMin, {{u"n", n}});
}
QString TableCatalog::nSessions(int n) const {
    return fill(_texts.nSessions, {{u"n", n}});
}
QString TableCatalog::nTimes(int n) const {
    return fill(_texts.nTimes, {{u"n", n}});
}
QString TableCatalog::customRange(int max) const {
    return fill(_texts.customRange, {{u"max", max}});
}
QString TableCatalog::customMinRange(int max) const {
    return fill(_texts.customMinRange, {{u"max", max}});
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
    return fromUtf8(_texts.dayStreak);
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
    return fill(_texts.displayN, {{u"n", n}});
}
QString TableCatalog::displayResolution(int width, int height) const {
    return fill(_texts.displayResolution, {{u"width", width}, {u"height", height}});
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
    return fromUtf8(_texts.days);
}
QString TableCatalog::times() const {
    return fromUtf8(_texts.times);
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
    return fill(_texts.durationM, {{u"minutes", minutes}});
}
QString TableCatalog::durationHM(int hours, int minutes) const {
    return fill(_texts.durationHM, {{u"hours", hours}, {u"minutes", minutes}});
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

bool SDelegate::isSupported(const QLocale& locale) const {
    return isSupportedLanguage(languageCodeOf(locale));
}

std::unique_ptr<S> SDelegate::load(const QLocale& locale) const {
    return lookupS(languageCodeOf(locale));
}

bool SDelegate::shouldReload(const SDelegate& /*old*/) const {
    return false;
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
