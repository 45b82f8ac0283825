#include "providers/history_text.h"

#include <QDate>

#include <gtest/gtest.h>

#include <string>

namespace {

using qb::CategoryCounts;
using qb::HistoryEntry;
using qb::StoredCategoryTime;
using qb::StoredDays;

// A text the quick reader should take, or one it should leave to the general reader. Either way
// the outcome must be the general reader's.
struct ReadCase {
    const char* name;
    std::string text;
    bool quick;
};

const std::string kDay8 = R"("2026-03-08":{"date":"2026-03-08","focusTimeMs":3000000,)"
                          R"("pomodoros":2,"categories":["Study","Work"]})";
const std::string kDay9 = R"("2026-03-09":{"date":"2026-03-09","focusTimeMs":1500000,)"
                          R"("pomodoros":1,"categories":["Work"]})";

std::string days(const std::string& inside) {
    return "{" + inside + "}";
}

TEST(HistoryText, StoredDaysReadAsTheGeneralReaderReadsThem) {
    const ReadCase cases[] = {
        // The form this program writes, and what a hand or another writer may make of it.
        {"nothing", "{}", true},
        {"as written", days(kDay8 + "," + kDay9), true},
        {"space between every token",
         " \n{ \"2026-03-08\" :\t{ \"date\" : \"2026-03-08\" , \"focusTimeMs\" : 60000 ,\r\n"
         " \"pomodoros\" : 1 , \"categories\" : [ \"Work\" , \"Study\" ] } }\n",
         true},
        {"no categories", days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":1})"), true},
        {"an empty list of categories",
         days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":1,"categories":[]})"), true},
        {"members in another order",
         days(R"("d":{"categories":["Work"],"pomodoros":1,"date":"d","focusTimeMs":5})"), true},
        {"a date other than the key",
         days(R"("2026-03-08":{"date":"8 March","focusTimeMs":0,"pomodoros":1})"), true},
        {"days out of date order", days(kDay9 + "," + kDay8), true},
        {"names beyond ASCII",
         days("\"d\":{\"date\":\"d\",\"focusTimeMs\":0,\"pomodoros\":1,\"categories\":"
              "[\"\xC3\x89tudes\",\"\xE8\xAA\xAD\xE6\x9B\xB8\",\"\xF0\x9F\x8E\xA8\",\"a\x7F\"]}"),
         true},
        {"counts out of range",
         days(R"("a":{"date":"a","focusTimeMs":-1,"pomodoros":999999999999999999},)"
              R"("b":{"date":"b","focusTimeMs":90000001,"pomodoros":-3},)"
              R"("c":{"date":"c","focusTimeMs":-0,"pomodoros":0})"),
         true},
        // Left to the general reader.
        {"not JSON", R"({"2026-03-09": {)", false},
        {"not an object", "[1, 2]", false},
        {"text after the object", "{} x", false},
        {"a byte-order mark", "\xEF\xBB\xBF" + days(kDay8), false},
        {"an escape",
         days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":1,"categories":["W\"k"]})"), false},
        {"an escaped letter", days(R"("\u0064":{"date":"d","focusTimeMs":0,"pomodoros":1})"),
         false},
        {"a day twice, one after the other", days(kDay8 + "," + kDay8), false},
        {"a day twice, later again", days(kDay8 + "," + kDay9 + "," + kDay8), false},
        {"a day twice with another value",
         days(kDay9 + R"(,"2026-03-09":{"date":"2026-03-09","focusTimeMs":7,"pomodoros":7})"),
         false},
        {"a member twice", days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":1,"pomodoros":2})"),
         false},
        {"a member of its own", days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":1,"x":1})"),
         false},
        {"a number of 19 digits",
         days(R"("d":{"date":"d","focusTimeMs":9223372036854775807,"pomodoros":1})"), false},
        {"a number beyond 64 bits",
         days(R"("d":{"date":"d","focusTimeMs":18446744073709551616,"pomodoros":1})"), false},
        {"a fraction", days(R"("d":{"date":"d","focusTimeMs":1.5,"pomodoros":1})"), false},
        {"an exponent", days(R"("d":{"date":"d","focusTimeMs":1e3,"pomodoros":1})"), false},
        {"a capital exponent", days(R"("d":{"date":"d","focusTimeMs":1E3,"pomodoros":1})"), false},
        {"a leading zero", days(R"("d":{"date":"d","focusTimeMs":01,"pomodoros":1})"), false},
        {"a minus alone", days(R"("d":{"date":"d","focusTimeMs":-,"pomodoros":1})"), false},
        {"sessions as text", days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":"2"})"), false},
        {"sessions as null", days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":null})"), false},
        {"no sessions", days(R"("d":{"date":"d","focusTimeMs":0})"), false},
        {"an empty day", days(R"("d":{})"), false},
        {"a day that is not an object", days(kDay8 + R"(,"2026-03-09":3)"), false},
        {"categories not a list",
         days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":1,"categories":"Work"})"), false},
        {"a category that is not a text",
         days(R"("d":{"date":"d","focusTimeMs":0,"pomodoros":1,"categories":[{"b":1,"a":2}]})"),
         false},
        {"a control character in a text",
         days("\"d\":{\"date\":\"d\x01\",\"focusTimeMs\":0,\"pomodoros\":1}"), false},
        {"an overlong UTF-8 form",
         days("\"d\":{\"date\":\"\xC0\x80\",\"focusTimeMs\":0,\"pomodoros\":1}"), false},
        {"a surrogate in UTF-8",
         days("\"d\":{\"date\":\"\xED\xA0\x80\",\"focusTimeMs\":0,\"pomodoros\":1}"), false},
        {"a code point beyond U+10FFFF",
         days("\"d\":{\"date\":\"\xF4\x90\x80\x80\",\"focusTimeMs\":0,\"pomodoros\":1}"), false},
        {"a cut UTF-8 sequence",
         days("\"d\":{\"date\":\"\xE2\x82\",\"focusTimeMs\":0,\"pomodoros\":1}"), false},
        {"a lone continuation byte",
         days("\"d\":{\"date\":\"\x80\",\"focusTimeMs\":0,\"pomodoros\":1}"), false},
        {"the text ends in a string", "{\"d", false},
        {"the text ends in a number", R"({"d":{"date":"d","focusTimeMs":12)", false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quick = qb::readStoredDaysQuickly(c.text);
        const qb::DaysRead general = qb::readStoredDaysGenerally(c.text);
        EXPECT_EQ(quick.has_value(), c.quick);
        if (quick) {
            EXPECT_TRUE(*quick == general);
        }
        EXPECT_TRUE(qb::readStoredDays(c.text) == general);
    }
}

TEST(HistoryText, TheQuickReaderBringsCountsIntoRangeAndNamesTheDays) {
    const auto read = qb::readStoredDaysQuickly(
        days(R"("a":{"date":"a","focusTimeMs":-1,"pomodoros":999999999999999999},)"
             R"("b":{"date":"b","focusTimeMs":60000,"pomodoros":2,"categories":["Work"]},)"
             R"("c":{"date":"c","focusTimeMs":90000001,"pomodoros":-3})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fixed, QStringList({"a", "c"}));
    const StoredDays expected = {
        {"a", HistoryEntry{"a", 0, qb::kMaxStoredCount, {}}},
        {"b", HistoryEntry{"b", 60000, 2, {"Work"}}},
        {"c", HistoryEntry{"c", qb::HistoryProvider::kMaxDayFocusMs, 0, {}}},
    };
    EXPECT_EQ(read->days, expected);
}

TEST(HistoryText, StoredCategoryTimeReadsAsTheGeneralReaderReadsIt) {
    const ReadCase cases[] = {
        {"nothing", "{}", true},
        {"as written", R"({"2026-03-09":{"Work":1800000,"Study":3000000},"2026-03-10":{"Work":1}})",
         true},
        {"an empty day", R"({"2026-03-09":{}})", true},
        {"space between every token", " { \"d\" : { \"Work\" : 5 , \"Study\" : 6 } }\n", true},
        {"names beyond ASCII", "{\"d\":{\"\xC3\x89tudes\":5,\"\xF0\x9F\x8E\xA8\":6}}", true},
        {"values out of range", R"({"d":{"Work":-5,"Study":999999999999999999}})", true},
        {"not JSON", "{oops", false},
        {"a list", "[1,2]", false},
        {"a day that is not an object", R"({"2026-03-09":5})", false},
        {"a value that is not a whole number", R"({"d":{"Work":"x","Study":60000,"Big":1e30}})",
         false},
        {"a value of 19 digits", R"({"d":{"Work":9223372036854775807}})", false},
        {"a category twice", R"({"d":{"Work":1,"Study":2,"Work":3}})", false},
        {"a day twice", R"({"d":{"Work":1},"e":{"Work":2},"d":{"Study":3}})", false},
        {"an escape", R"({"d":{"W\u006frk":1}})", false},
        {"text after the object", R"({"d":{"Work":1}}})", false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quick = qb::readStoredCategoryTimeQuickly(c.text);
        const qb::CategoryTimeRead general = qb::readStoredCategoryTimeGenerally(c.text);
        EXPECT_EQ(quick.has_value(), c.quick);
        if (quick) {
            EXPECT_TRUE(*quick == general);
        }
        EXPECT_TRUE(qb::readStoredCategoryTime(c.text) == general);
    }
    const auto clamped =
        qb::readStoredCategoryTimeQuickly(R"({"d":{"Work":-5,"Study":999999999999999999}})");
    ASSERT_TRUE(clamped);
    EXPECT_EQ(
        clamped->days,
        (StoredCategoryTime{
            {"d", CategoryCounts{{"Work", 0}, {"Study", qb::HistoryProvider::kMaxDayFocusMs}}}}));
}

// Texts that need escapes, or that are not valid UTF-16 and so do not convert to UTF-8 one to
// one: the writers must still give the library's bytes.
TEST(HistoryText, WritersGiveTheLibrarysBytes) {
    const QChar high(char16_t(0xD800));
    const QChar otherHigh(char16_t(0xDBFF));
    const QString names[] = {
        "Work",
        "",
        "say \"hi\"",
        "back\\slash",
        "line\nbreak\ttab\r\b\f",
        QString(QChar(char16_t(1))) + QChar(char16_t(0x1F)),
        QString(QChar(char16_t(0x7F))),
        "\xC3\x89tudes",
        "\xF0\x9F\x8E\xA8 and \xE8\xAA\xAD\xE6\x9B\xB8",
        QString("lone ") + high,
        QString(QChar(char16_t(0xDC00))) + "x",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const StoredDays storedDays = {
            {"2026-03-08", HistoryEntry{"2026-03-08", 60000, 1, {name, "Work"}}},
            {name, HistoryEntry{name, -5, 0, {}}},
        };
        EXPECT_EQ(qb::writeStoredDays(storedDays), qb::writeStoredDaysGenerally(storedDays));
        const StoredCategoryTime time = {
            {"2026-03-08", CategoryCounts{{name, 60000}, {"Study", 1}}},
            {name, CategoryCounts{}},
        };
        EXPECT_EQ(qb::writeStoredCategoryTime(time), qb::writeStoredCategoryTimeGenerally(time));
    }

    // Two names that differ only in a lone surrogate are one name in UTF-8, which the library's
    // object keeps once.
    const StoredCategoryTime merged = {
        {"d", CategoryCounts{{QString("a") + high, 1}, {QString("a") + otherHigh, 2}}}};
    EXPECT_EQ(qb::writeStoredCategoryTime(merged), qb::writeStoredCategoryTimeGenerally(merged));
    const StoredDays mergedDays = {{QString("a") + high, HistoryEntry{"x", 1, 1, {}}},
                                   {QString("a") + otherHigh, HistoryEntry{"y", 2, 2, {}}}};
    EXPECT_EQ(qb::writeStoredDays(mergedDays), qb::writeStoredDaysGenerally(mergedDays));

    EXPECT_EQ(qb::writeStoredDays({}), "{}");
    EXPECT_EQ(qb::writeStoredCategoryTime({}), "{}");
}

// A history saved by the earlier writer is read by the quick reader and written back as it was.
TEST(HistoryText, ASavedHistoryReadsQuicklyAndIsWrittenBackUnchanged) {
    StoredDays storedDays;
    StoredCategoryTime time;
    const QStringList categories = {"Study", "Work", "\xC3\x89tudes", "\xF0\x9F\x8E\xA8"};
    for (int n = 0; n < 40; ++n) {
        const QString key =
            QDate(2026, 1, 1).addDays(n % 2 == 0 ? n : 60 - n).toString(Qt::ISODate);
        const QStringList used = categories.mid(n % 4, 1 + n % 3);
        storedDays.push_back({key, HistoryEntry{key, n * 60000LL, n % 5, used}});
        CategoryCounts perCategory;
        for (const QString& c : used)
            perCategory.append({c, n * 1000LL});
        time.push_back({key, perCategory});
    }
    const std::string daysText = qb::writeStoredDaysGenerally(storedDays);
    const auto readDays = qb::readStoredDaysQuickly(daysText);
    ASSERT_TRUE(readDays);
    EXPECT_EQ(readDays->days, storedDays);
    EXPECT_EQ(qb::writeStoredDays(readDays->days), daysText);

    const std::string timeText = qb::writeStoredCategoryTimeGenerally(time);
    const auto readTime = qb::readStoredCategoryTimeQuickly(timeText);
    ASSERT_TRUE(readTime);
    EXPECT_EQ(readTime->days, time);
    EXPECT_EQ(qb::writeStoredCategoryTime(readTime->days), timeText);
}

} // namespace
