/*
 * Checks the translated texts and the helpers that choose, format and name them. The catalog tests
 * fetch a catalog by language code and read its texts through the shared key table, with two
 * distinctive numbers as parameters that can be found again in the result. Other tests compare
 * with literal texts. Lookup by code is strict and throws on anything unknown, while choosing from
 * a list of preferred languages is lenient and ends in English. A new language has to be added to
 * the code list and to the list of catalog types, at the same position in both.
 */
#include "catalog_keys.h"

#include "l10n/app_localizations.h"
#include "l10n/catalog_texts.h"
#include "l10n/l10n_helper.h"
#include "l10n/language_names.h"
#include "theme/app_theme.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <typeindex>

using namespace qb;
using qbtest::kCatalogKeys;
using qbtest::kFirstParam;
using qbtest::kSecondParam;

namespace {

// The position matters: the list is compared as a whole, and the lookup test pairs each code with
// the catalog type at the same index.
const QStringList kCodesInOrder = {"ar", "de", "en", "es", "fr", "hi", "it", "ja",
                                   "ko", "nl", "pl", "pt", "ru", "tr", "zh"};

// Returns each run of ASCII digits in order of appearance: "Custom (1-180 min)" gives 1 and 180. A
// grouping separator would split a number in two.
QStringList westernNumbersIn(const QString& text) {
    QStringList numbers;
    static const QRegularExpression kDigits(QStringLiteral("[0-9]+"));
    for (auto it = kDigits.globalMatch(text); it.hasNext();)
        numbers.append(it.next().captured());
    return numbers;
}

} // namespace

TEST(Catalog, KeyTableOfTheTestsCoversEveryKey) {
    // The division gives the number of keys because CatalogTexts is taken to hold nothing but
    // CatalogText members. A member of another type would upset the count.
    EXPECT_EQ(std::size(kCatalogKeys), sizeof(CatalogTexts) / sizeof(CatalogText));
}

TEST(Catalog, SupportedLanguagesInTheirFixedOrder) {
    EXPECT_EQ(supportedLanguageCodes(), kCodesInOrder);
}

// Every language has every key, with the parameters of the English text in the same order, and
// writes numbers in Western digits only.
TEST(Catalog, EveryLanguageHasEveryKeyWithTheEnglishParameters) {
    const SEn english;
    const QString first = QString::number(kFirstParam);
    const QString second = QString::number(kSecondParam);
    for (const QString& code : supportedLanguageCodes()) {
        const std::unique_ptr<S> catalog = lookupS(code);
        for (const auto& key : kCatalogKeys) {
            const QString where = code + QLatin1Char('.') + QLatin1String(key.name);
            const QString text = key.text(*catalog);
            // Trimmed first, so that a text of blanks counts as missing too.
            EXPECT_FALSE(text.trimmed().isEmpty()) << qPrintable(where);
            EXPECT_FALSE(text.contains(u'{') || text.contains(u'}'))
                << qPrintable(where) << ": unfilled placeholder in " << qPrintable(text);
            // isDigit() is true for the decimal digits of every script, such as the Arabic-Indic
            // ones, so whatever it accepts outside 0 to 9 is a wrong digit.
            for (const QChar c : text) {
                EXPECT_FALSE(c.isDigit() && (c < u'0' || c > u'9'))
                    << qPrintable(where) << ": non-Western digit U+"
                    << qPrintable(QString::number(c.unicode(), 16)) << " in " << qPrintable(text);
            }
            // Exactly once for a key with parameters and not at all for a plain one. A grouped
            // "7,301" would not be found and fails as well.
            EXPECT_EQ(text.count(first), key.paramCount >= 1 ? 1 : 0)
                << qPrintable(where) << ": " << qPrintable(text);
            EXPECT_EQ(text.count(second), key.paramCount >= 2 ? 1 : 0)
                << qPrintable(where) << ": " << qPrintable(text);
            if (key.paramCount == 2) {
                EXPECT_LT(text.indexOf(first), text.indexOf(second))
                    << qPrintable(where) << ": parameters out of order in " << qPrintable(text);
            }
            // Fixed numbers ("3 day streak", "before 7 AM") must survive translation.
            const QStringList numbers = westernNumbersIn(text);
            // Looks for each English number without comparing the lists, so a translation may
            // order its numbers differently or add one.
            for (const QString& number : westernNumbersIn(key.text(english))) {
                EXPECT_TRUE(numbers.contains(number))
                    << qPrintable(where) << ": lost " << qPrintable(number) << " in "
                    << qPrintable(text);
            }
        }
    }
}

TEST(Catalog, ProductNameAndKeyboardHintLayoutKeptInEveryLanguage) {
    for (const QString& code : supportedLanguageCodes()) {
        const std::unique_ptr<S> catalog = lookupS(code);
        EXPECT_TRUE(catalog->rateTitle().contains(QLatin1String("Quibora"))) << qPrintable(code);

        // Four hints, two blanks either side of each bullet, the letter keys unchanged.
        const QStringList hints = catalog->keyboardHints().split(QStringLiteral("  •  "));
        // Stops the test on a wrong count, because the loop below reads four entries by index.
        ASSERT_EQ(hints.size(), 4) << qPrintable(code);
        // The first hint names the space bar, a word that may be translated, so its null entry
        // skips the letter check.
        const char* letters[] = {nullptr, "R", "F", "M"};
        for (int i = 0; i < 4; ++i) {
            const QString& hint = hints[i];
            EXPECT_TRUE(hint.contains(u':')) << qPrintable(code) << ": " << qPrintable(hint);
            // A third blank beside a bullet would stay on the hint after the split and shows up
            // here.
            EXPECT_EQ(hint, hint.trimmed()) << qPrintable(code);
            if (letters[i]) {
                EXPECT_TRUE(hint.startsWith(QLatin1String(letters[i])))
                    << qPrintable(code) << ": " << qPrintable(hint);
            }
        }
    }
}

TEST(Catalog, EnglishTextsOfParametrisedKeys) {
    const SEn en;
    EXPECT_EQ(en.nMin(25), "25 min");
    // Only 1 takes the singular; 0 has the plural form, as nTimes(0) shows below.
    EXPECT_EQ(en.nSessions(1), "1 session");
    EXPECT_EQ(en.nSessions(4), "4 sessions");
    EXPECT_EQ(en.nTimes(1), "1 time");
    EXPECT_EQ(en.nTimes(0), "0 times");
    EXPECT_EQ(en.customRange(10), "Custom (1-10)");
    EXPECT_EQ(en.customMinRange(180), "Custom (1-180 min)");
    EXPECT_EQ(en.displayN(2), "Display 2");
    EXPECT_EQ(en.displayResolution(2560, 1440), QString::fromUtf8("2560 × 1440"));
    EXPECT_EQ(en.durationM(12345), "12345m"); // no grouping separators
    EXPECT_EQ(en.keyboardHints(),
              QString::fromUtf8("Space: Start/Stop  •  R: Reset  •  F: Fullscreen  •  M: Monitor"));
}

TEST(Catalog, LanguageSpecificForms) {
    struct Case {
        const char* code;
        // A function rather than a key name, so that each case can choose its own arguments.
        std::function<QString(const S&)> text;
        const char* expected;
    };
    const Case cases[] = {
        {"ja", [](const S& s) { return s.customMinRange(180); }, "カスタム（1-180分）"},
        {"ja", [](const S& s) { return s.durationHM(2, 5); }, "2時間5分"},
        {"ja", [](const S& s) { return s.nTimes(3); }, "3回"},
        {"zh", [](const S& s) { return s.durationHM(2, 5); }, "2小时5分钟"},
        {"ko", [](const S& s) { return s.durationHM(2, 5); }, "2시간 5분"},
        {"de", [](const S& s) { return s.nMin(25); }, "25 Min"},
        {"de", [](const S& s) { return s.nSessions(4); }, "4 Sitzungen"},
        {"ar", [](const S& s) { return s.durationHM(2, 5); }, "2س 5د"},
    };
    // The catalog is a temporary that lives to the end of the statement. That is long enough, as
    // the text comes back as a QString of its own.
    for (const auto& c : cases)
        EXPECT_EQ(c.text(*lookupS(c.code)), QString::fromUtf8(c.expected)) << c.code;
}

TEST(LookupS, ReturnsTheCatalogOfEachSupportedCode) {
    const std::type_index expected[] = {typeid(SAr), typeid(SDe), typeid(SEn), typeid(SEs),
                                        typeid(SFr), typeid(SHi), typeid(SIt), typeid(SJa),
                                        typeid(SKo), typeid(SNl), typeid(SPl), typeid(SPt),
                                        typeid(SRu), typeid(STr), typeid(SZh)};
    for (int i = 0; i < kCodesInOrder.size(); ++i) {
        const std::unique_ptr<S> catalog = lookupS(kCodesInOrder[i]);
        ASSERT_NE(catalog, nullptr);
        // typeid of the dereferenced pointer gives the type of the actual object, not the base
        // class S that the pointer is declared with.
        EXPECT_EQ(std::type_index(typeid(*catalog)), expected[i]) << qPrintable(kCodesInOrder[i]);
    }
    // A new instance each time.
    EXPECT_NE(lookupS("en").get(), lookupS("en").get());
}

TEST(LookupS, UnsupportedCodeIsAnErrorNamingTheLocale) {
    // The code must match exactly: "de-DE" and "EN" are refused here, though
    // resolvePreferredLanguage() accepts a region and capital letters.
    for (const char* code : {"sv", "de-DE", "EN", ""}) {
        try {
            lookupS(QString::fromLatin1(code));
            ADD_FAILURE() << "no error for " << code;
        } catch (const UnsupportedLocaleError& error) {
            const std::string prefix =
                std::string("S.delegate failed to load unsupported locale \"") + code + "\"";
            // rfind() from position 0 can match only at the start, so this asks whether the
            // message begins with the prefix and leaves the rest of it open.
            EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0u) << error.what();
        }
    }
}

TEST(ResolvePreferredLanguage, FirstSupportedLanguageOfTheListElseEnglish) {
    struct Case {
        QStringList preferred;
        const char* expected;
    };
    // The order of the list decides, not how exact a match is: "fr-CA" wins over the plain "de"
    // that follows it. Only the part before the first '-' or '_' counts, in either case.
    const Case cases[] = {
        {{"de-DE", "en-US"}, "de"},
        {{"sv-SE", "nb-NO", "fr-CA", "de"}, "fr"}, // unsupported ones are passed over
        {{"en-GB", "ja"}, "en"},
        {{"zh-Hant-TW"}, "zh"}, // script and region ignored
        {{"pt_BR"}, "pt"},
        {{"RU"}, "ru"},
        {{"sv-SE", "fi"}, "en"}, // nothing supported
        {{}, "en"},
        {{"C"}, "en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolvePreferredLanguage(c.preferred), QLatin1String(c.expected))
            << qPrintable(c.preferred.join(','));
    }
}

TEST(L10nHelper, FormatDurationDropsSecondsAndSwitchesToHoursAtOneHour) {
    const SEn en;
    struct Case {
        qint64 ms;
        const char* expected;
    };
    // Part minutes are cut off, not rounded: 59 min 59.999 s is one millisecond short of an hour
    // and gives "59m". Hours are not turned into days, hence "125h 59m".
    const Case cases[] = {
        {0, "0m"},
        {59 * 60'000 + 59'999, "59m"},
        {3'600'000, "1h 0m"},
        {2 * 3'600'000 + 5 * 60'000, "2h 5m"},
        {125LL * 3'600'000 + 59 * 60'000 + 59'999, "125h 59m"},
        {-5 * 60'000, "0m"}, // damaged history shows no time rather than a negative one
    };
    for (const auto& c : cases)
        EXPECT_EQ(L10nHelper::formatDuration(en, c.ms), QLatin1String(c.expected)) << c.ms;
    EXPECT_EQ(L10nHelper::formatDuration(SJa{}, 2 * 3'600'000 + 5 * 60'000),
              QString::fromUtf8("2時間5分"));
}

TEST(L10nHelper, DayAbbrCoversMondayToSundayOnly) {
    const SEn en;
    // Indexed by weekday, 1 for Monday to 7 for Sunday. The empty entries at 0 and 8 stand just
    // outside the range, where the helper returns an empty text; -1 has no index and is checked
    // separately.
    const char* expected[] = {"", "M", "T", "W", "T", "F", "S", "S", ""};
    for (int weekday = 0; weekday <= 8; ++weekday)
        EXPECT_EQ(L10nHelper::dayAbbr(en, weekday), QLatin1String(expected[weekday])) << weekday;
    EXPECT_EQ(L10nHelper::dayAbbr(en, -1), QString());
    EXPECT_EQ(L10nHelper::dayAbbr(SDe{}, 7), "S");
}

TEST(L10nHelper, CategoryNameTranslatesOnlyTheBuiltInNames) {
    const SDe de;
    EXPECT_EQ(L10nHelper::categoryName(de, "Study"), de.categoryStudy());
    EXPECT_EQ(L10nHelper::categoryName(de, "Creative"), de.categoryCreative());
    // Names the user made up come back unchanged. The match with a built-in name is exact, so
    // another case, a leading blank or an extra word is enough to make it the user's own.
    for (const char* user : {"Study group", "study", " Study", "Gardening", ""})
        EXPECT_EQ(L10nHelper::categoryName(de, user), QLatin1String(user)) << user;
}

TEST(L10nHelper, ThemeNamesFollowTheThemeOrder) {
    const SEn en;
    // Runs parallel to kAllThemes and is read up to kThemeCount, so a new theme needs its name
    // here at the same position.
    const char* expected[] = {"MIDNIGHT", "OCEAN",  "FOREST", "SUNSET", "LAVENDER",   "ROSE",
                              "COFFEE",   "ARCTIC", "NEON",   "CHERRY", "BLACK WHITE"};
    for (int i = 0; i < kThemeCount; ++i)
        EXPECT_EQ(L10nHelper::themeName(en, kAllThemes[i]), QLatin1String(expected[i])) << i;
}

TEST(L10nHelper, AchievementTextsByIdAndUnknownIdsAsTheyAre) {
    const SEn en;
    struct Case {
        const char* id;
        const char* name;
        const char* description;
    };
    // The last case has no text of its own: name and description both fall back to the id.
    const Case cases[] = {
        {"first_focus", "First Steps", "Complete your first focus session"},
        {"streak_3", "On Fire", "3 day streak"},
        {"streak_7", "Unstoppable", "7 day streak"},
        {"streak_30", "Legend", "30 day streak"},
        {"pomo_10", "Focused", "Complete 10 focus sessions"},
        {"pomo_50", "Dedicated", "Complete 50 focus sessions"},
        {"pomo_100", "Master", "Complete 100 focus sessions"},
        {"daily_goal", "Goal Crusher", "Hit your daily goal"},
        {"early_bird", "Early Bird", "Start focusing before 7 AM"},
        {"night_owl", "night_owl", "night_owl"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L10nHelper::achievementName(en, c.id), QLatin1String(c.name)) << c.id;
        EXPECT_EQ(L10nHelper::achievementDescription(en, c.id), QLatin1String(c.description))
            << c.id;
    }
}

TEST(LanguageNames, TableOfEachSupportedCodeAndFallbackForOthers) {
    EXPECT_EQ(languageNativeName("ja"), QString::fromUtf8("日本語"));
    EXPECT_EQ(languageEnglishName("ja"), "Japanese");
    EXPECT_EQ(languageNativeName("hi"), QString::fromUtf8("हिन्दी"));
    // The flag is a pair of regional-indicator letters for a country, which the language code does
    // not give away: U and S for "en", B and R for "pt", C and N for "zh".
    EXPECT_EQ(languageFlag("en"), QString::fromUtf8("\U0001F1FA\U0001F1F8"));
    EXPECT_EQ(languageFlag("pt"), QString::fromUtf8("\U0001F1E7\U0001F1F7"));
    EXPECT_EQ(languageFlag("zh"), QString::fromUtf8("\U0001F1E8\U0001F1F3"));

    QStringList flags;
    for (const QString& code : supportedLanguageCodes()) {
        // A result equal to the code is what an unknown language gets, so it would mean that this
        // one has no entry in the table.
        EXPECT_NE(languageNativeName(code), code);
        EXPECT_NE(languageEnglishName(code), code);
        const QString flag = languageFlag(code);
        // Counted in code points, since each indicator takes two UTF-16 units and size() of the
        // string would be 4.
        ASSERT_EQ(flag.toUcs4().size(), 2) << qPrintable(code);
        for (char32_t symbol : flag.toUcs4())
            EXPECT_TRUE(symbol >= 0x1F1E6 && symbol <= 0x1F1FF) << qPrintable(code);
        EXPECT_FALSE(flags.contains(flag)) << qPrintable(code);
        flags.append(flag);
    }

    // An unknown code stands in for both of its names, and its flag is the plain white one.
    EXPECT_EQ(languageNativeName("sv"), "sv");
    EXPECT_EQ(languageEnglishName("sv"), "sv");
    EXPECT_EQ(languageFlag("sv"), QString::fromUtf8("\U0001F3F3\uFE0F"));
}
