/*
 * Checks how a count picks its plural form, from the bare rule up to finished texts. The first two
 * tests pin pluralCategory, once against a handwritten table and once against ICU. The third
 * splits the texts of each supported language with splitPluralForms, and the last two read whole
 * texts from what lookupS returns. The letters and the counted texts stand in the order of
 * kCounts, so a change to it means rewriting both tables.
 */
#include "catalog_keys.h"

#include "l10n/app_localizations.h"
#include "l10n/catalog_texts.h"
#include "l10n/plural_rules.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qb;

namespace {

// The counts sit on either side of the rules' edges: 11 is a teen while 21 ends in 1 again, which
// Russian treats as One and Polish as Many, and 101 does the same past a hundred.
constexpr qint64 kCounts[] = {0, 1, 2, 5, 11, 21, 22, 25, 101};

// One letter per count of kCounts: z(ero), o(ne), t(wo), f(ew), m(any), x (other).
std::string categoriesOf(const QString& code) {
    std::string letters;
    // The category's number is the index into the literal, so the enumerators must keep the order
    // zero, one, two, few, many, other. A moved one would yield wrong letters.
    for (const qint64 n : kCounts)
        letters += "zotfmx"[int(pluralCategory(code, n))];
    return letters;
}

} // namespace

TEST(PluralRules, CategoryOfEachLanguageForTypicalCounts) {
    // Read a row letter by letter against kCounts: Russian "mofmmofmo" means 0 many, 1 one, 2 few,
    // 5 and 11 many, 21 one, 22 few, 25 many, 101 one.
    const std::pair<const char*, const char*> expected[] = {
        {"ar", "zotfmmmmx"}, {"de", "xoxxxxxxx"}, {"en", "xoxxxxxxx"}, {"es", "xoxxxxxxx"},
        {"fr", "ooxxxxxxx"}, {"hi", "ooxxxxxxx"}, {"it", "xoxxxxxxx"}, {"ja", "xxxxxxxxx"},
        {"ko", "xxxxxxxxx"}, {"nl", "xoxxxxxxx"}, {"pl", "mofmmmfmm"}, {"pt", "ooxxxxxxx"},
        {"ru", "mofmmofmo"}, {"tr", "xoxxxxxxx"}, {"zh", "xxxxxxxxx"},
    };
    // A supported language added without a row stops the test here instead of going unchecked.
    ASSERT_EQ(std::size(expected), size_t(supportedLanguageCodes().size()));
    for (const auto& [code, letters] : expected)
        EXPECT_EQ(categoriesOf(QString::fromLatin1(code)), letters) << code;

    // Beyond the table: teens, hundreds, round millions, signs, unknown languages.
    EXPECT_EQ(pluralCategory(u"ru", 111), PluralCategory::Many);
    EXPECT_EQ(pluralCategory(u"ru", 1001), PluralCategory::One);
    EXPECT_EQ(pluralCategory(u"pl", 112), PluralCategory::Many);
    EXPECT_EQ(pluralCategory(u"pl", 102), PluralCategory::Few);
    EXPECT_EQ(pluralCategory(u"ar", 100), PluralCategory::Other);
    EXPECT_EQ(pluralCategory(u"ar", 103), PluralCategory::Few);
    EXPECT_EQ(pluralCategory(u"fr", 1000000), PluralCategory::Many);
    EXPECT_EQ(pluralCategory(u"en", -1), PluralCategory::One);
    // INT64_MIN ends in 8, hence Many. Its magnitude does not fit in a qint64, so the sign can't
    // be dropped by plain negation.
    EXPECT_EQ(pluralCategory(u"ru", INT64_MIN), PluralCategory::Many);
    // Swedish has no row in the table, so even 1 falls back to Other.
    EXPECT_EQ(pluralCategory(u"sv", 1), PluralCategory::Other);
}

// The rule table against the plural rules of the system's ICU, for every count up to 1200 and
// a few large ones.
TEST(PluralRules, AgreeWithTheSystemsUnicodeRules) {
    for (const QString& code : supportedLanguageCodes()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(code.toLatin1().constData()), status));
        ASSERT_TRUE(U_SUCCESS(status)) << qPrintable(code);
        std::vector<qint64> counts;
        for (qint64 n = 0; n <= 1200; ++n)
            counts.push_back(n);
        // Round millions have a rule of their own in some languages, and 1000001 falls outside it.
        // Each value must fit the int32_t that select takes below.
        for (const qint64 n : {100000LL, 1000000LL, 2000000LL, 1000001LL, 12000000LL})
            counts.push_back(n);
        for (const qint64 n : counts) {
            // toUTF8String appends, so the string has to start empty for each count.
            std::string icuName;
            rules->select(int32_t(n)).toUTF8String(icuName);
            EXPECT_EQ(pluralCategoryName(pluralCategory(code, n)).toStdString(), icuName)
                << qPrintable(code) << " " << n;
        }
    }
}

// Every text of every language: forms well written, only in categories the language has.
TEST(PluralForms, EveryCatalogTextIsWellFormedForItsLanguage) {
    for (const QString& code : supportedLanguageCodes()) {
        const std::unique_ptr<S> catalog = lookupS(code);
        // The struct is walked as an array, which needs it to hold CatalogText members and nothing
        // else. The number of elements comes from the sizes, so a new text is covered without
        // touching the test.
        const auto* texts = reinterpret_cast<const CatalogText*>(&catalog->texts());
        for (size_t i = 0; i < sizeof(CatalogTexts) / sizeof(CatalogText); ++i) {
            const QString text = QString::fromUtf8(texts[i].utf8);
            const PluralForms forms = splitPluralForms(text);
            // An empty list means a malformed text. The loop below would pass over it in silence,
            // so this has to be checked first.
            ASSERT_FALSE(forms.categories.isEmpty())
                << qPrintable(code) << ": malformed " << qPrintable(text);
            for (const QString& name : forms.categories) {
                // The dereference relies on the split having refused unknown names, as it does for
                // "[several]" below.
                EXPECT_TRUE(languageUsesCategory(code, *pluralCategoryFromName(name)))
                    << qPrintable(code) << " never uses [" << qPrintable(name) << "] in "
                    << qPrintable(text);
            }
        }
    }
    EXPECT_TRUE(splitPluralForms("[one]a[two]b").categories.isEmpty()); // no "other"
    // A repeated category, an unknown name and an unclosed bracket are each refused as a whole,
    // with no partial result.
    EXPECT_TRUE(splitPluralForms("[one]a[one]b[other]c").categories.isEmpty());
    EXPECT_TRUE(splitPluralForms("[several]a[other]b").categories.isEmpty());
    EXPECT_TRUE(splitPluralForms("[one]a[other").categories.isEmpty());
}

TEST(PluralForms, CountedTextsReadRightForTypicalCounts) {
    struct Case {
        const char* code;
        QString (*text)(const S&, int);
        const char* expected; // the texts for kCounts, separated by "|"
    };
    // Each lambda passes a count and so picks the counted overload; dayStreak, days and times also
    // exist without one.
    const auto sessions = [](const S& s, int n) { return s.nSessions(n); };
    const auto times = [](const S& s, int n) { return s.nTimes(n); };
    const auto minutes = [](const S& s, int n) { return s.nMin(n); };
    const auto streak = [](const S& s, int n) { return s.dayStreak(n); };
    const auto days = [](const S& s, int n) { return s.days(n); };
    const Case cases[] = {
        {"en", sessions,
         "0 sessions|1 session|2 sessions|5 sessions|11 sessions|21 sessions|22 sessions|"
         "25 sessions|101 sessions"},
        {"en", minutes, "0 min|1 min|2 min|5 min|11 min|21 min|22 min|25 min|101 min"},
        {"de", streak,
         "Tage in Folge|Tag in Folge|Tage in Folge|Tage in Folge|Tage in Folge|Tage in Folge|"
         "Tage in Folge|Tage in Folge|Tage in Folge"},
        {"fr", sessions,
         "0 session|1 session|2 sessions|5 sessions|11 sessions|21 sessions|22 sessions|"
         "25 sessions|101 sessions"},
        {"ru", sessions,
         "0 сессий|1 сессия|2 сессии|5 сессий|11 сессий|21 сессия|22 сессии|25 сессий|101 сессия"},
        {"ru", times, "0 раз|1 раз|2 раза|5 раз|11 раз|21 раз|22 раза|25 раз|101 раз"},
        {"ru", streak,
         "дней подряд|день подряд|дня подряд|дней подряд|дней подряд|день подряд|дня подряд|"
         "дней подряд|день подряд"},
        {"pl", sessions,
         "0 sesji|1 sesja|2 sesje|5 sesji|11 sesji|21 sesji|22 sesje|25 sesji|101 sesji"},
        {"pl", days, "dni|dzień|dni|dni|dni|dni|dni|dni|dni"},
        {"ar", sessions, "0 جلسة|1 جلسة|2 جلستان|5 جلسات|11 جلسة|21 جلسة|22 جلسة|25 جلسة|101 جلسة"},
        {"ar", minutes,
         "0 دقيقة|1 دقيقة|2 دقيقتان|5 دقائق|11 دقيقة|21 دقيقة|22 دقيقة|25 دقيقة|101 دقيقة"},
        {"ja", times, "0回|1回|2回|5回|11回|21回|22回|25回|101回"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<S> catalog = lookupS(QString::fromLatin1(c.code));
        QStringList got;
        for (const qint64 n : kCounts)
            got.append(c.text(*catalog, int(n)));
        EXPECT_EQ(got.join(u'|'), QString::fromUtf8(c.expected)) << c.code;
    }
}

// The labels without a count keep the texts they always had: the general plural.
TEST(PluralForms, LabelsWithoutACountReadAsTheGeneralPlural) {
    const std::pair<const char*, const char*> streaks[] = {
        {"en", "day streak"},  {"de", "Tage in Folge"}, {"ru", "дней подряд"},
        {"pl", "dni z rzędu"}, {"ar", "أيام متتالية"},  {"ja", "日連続"},
    };
    for (const auto& [code, text] : streaks)
        EXPECT_EQ(lookupS(QString::fromLatin1(code))->dayStreak(), QString::fromUtf8(text)) << code;
    // times() gives the form used for 5, not the "раза" used for 2.
    EXPECT_EQ(lookupS("ru")->times(), QString::fromUtf8("раз"));
    EXPECT_EQ(lookupS("es")->days(), QString::fromUtf8("días"));
}
