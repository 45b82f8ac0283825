/*
 * Checks the picker rules as plain calls, with no widget or window: typed text becomes a number or
 * nothing, the quick choices give labels, a hint and a highlighted index, and system language
 * names become a language code and a scroll offset. The tests share no state, and the two
 * table-driven ones stream the input or the expected code, so a failing row can be found.
 */
#include "screens/picker_rules.h"

#include <gtest/gtest.h>

using namespace qb;

TEST(PickerRules, CustomValueParsing) {
    struct Case {
        const char* text;
        int maxValue;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"50", 180, 50},
        {" 7 ", 180, 7}, // blanks around are not part of the number
        {"+12", 180, 12},
        {"500", 180, 180}, // above the largest value: reduced to it
        {"11", 10, 10},
        {"99999999999999999999", 50, 50}, // too long for any integer, still a large number
        {"0", 180, std::nullopt},
        {"000", 180, std::nullopt},
        {"-5", 180, std::nullopt},
        {"abc", 180, std::nullopt},
        {"12a", 180, std::nullopt},
        {"2.5", 180, std::nullopt},
        {"", 180, std::nullopt},
        {"-", 180, std::nullopt},
        {"\u0665", 180, std::nullopt}, // an Arabic-Indic digit is not one of ours
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCustomValue(QString::fromUtf8(c.text), c.maxValue), c.expected) << c.text;
}

TEST(PickerRules, QuickChoicesLabelsHintsAndHighlight) {
    const SEn en;
    const DurationChoices focus = DurationChoices::minutes();
    EXPECT_EQ(focus.options, (QList<int>{5, 10, 15, 20, 25, 30, 45, 60}));
    EXPECT_EQ(focus.label(en, 5), "5 min");
    EXPECT_EQ(focus.hint(en), "Custom (1-180 min)");
    // Positions count from zero: 25 is the fifth of the eight choices, so 4.
    EXPECT_EQ(focus.highlightedIndex(25), 4);
    EXPECT_EQ(focus.highlightedIndex(50), -1); // not among the choices: nothing highlighted

    const DurationChoices interval = DurationChoices::numbers({2, 3, 4, 5, 6}, 10);
    EXPECT_EQ(interval.label(en, 4), "4");
    EXPECT_EQ(interval.hint(en), "Custom (1-10)");
    EXPECT_EQ(interval.highlightedIndex(4), 2);
}

TEST(PickerRules, FirstLaunchPreselectionFromTheSystemsFirstLanguage) {
    struct Case {
        QStringList system;
        const char* expected;
        // The offsets fit 60 for each row above the language: "ar" is row 0, "de" row 1, "en" row
        // 2 (120) and "zh" row 14 (840).
        int offset;
    };
    const Case cases[] = {
        {{"de-DE"}, "de", 60},
        {{"de_DE.UTF-8"}, "de", 60},
        {{"sv-SE", "de-DE"}, "en", 120}, // only the first language counts
        {{"ar-SA"}, "ar", 0},
        {{"zh-Hant-TW"}, "zh", 840},
        {{"C"}, "en", 120},
        {{}, "en", 120},
    };
    for (const auto& c : cases) {
        const QString code = firstLaunchPreselection(c.system);
        EXPECT_EQ(code, QLatin1String(c.expected)) << qPrintable(c.system.join(','));
        EXPECT_EQ(firstLaunchScrollOffset(code), c.offset) << c.expected;
    }
    // This keeps "sv" as it is, while firstLaunchPreselection above turns the same language into
    // "en".
    EXPECT_EQ(systemLanguageCode({"sv_SE.UTF-8"}), "sv");
    EXPECT_EQ(systemLanguageCode({"C"}), "en");
    EXPECT_EQ(systemLanguageCode({"POSIX"}), "en");
}
