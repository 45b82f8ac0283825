#include "engagement/appcast.h"
#include "engagement/semver.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using qb::AppcastItem;
using qb::SemVer;

SemVer v(const char* text) {
    const auto parsed = SemVer::parse(QString::fromLatin1(text));
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(SemVer{});
}

TEST(SemVer, OrdersByPrecedence) {
    // Each is below the next, as in the semantic-versioning rules' own example and beyond.
    const char* ascending[] = {
        "0.9.9",
        "1.0.0-0",
        "1.0.0-1",
        "1.0.0-2",
        "1.0.0-10",
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-rc.1",
        "1.0.0",
        "1.0.1",
        "1.2.0",
        "1.10.0",
        "2.0.0",
        "10.0.0",
        "99999999999999999999999.0.0",
    };
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(v(ascending[i]), v(ascending[i + 1]))
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(v(ascending[i + 1]), v(ascending[i])) << ascending[i + 1];
    }
    // Build metadata is ignored, also for pre-releases.
    EXPECT_TRUE(v("1.0.0+12").samePrecedence(v("1.0.0")));
    EXPECT_TRUE(v("1.0.0-rc.1+build.5").samePrecedence(v("1.0.0-rc.1+other")));
    EXPECT_EQ(v("1.0.0+12").build, QStringLiteral("12"));
    // Identifiers compare as ASCII, so capitals come first.
    EXPECT_LT(v("1.0.0-Beta"), v("1.0.0-alpha"));
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
    const char* refused[] = {"",        "1",          "1.0",    "1.0.0.0", "v1.0.0",   " 1.0.0",
                             "01.0.0",  "1.00.0",     "1.0.0-", "1.0.0+",  "1.0.0-01", "1.0.0-a..b",
                             "1.0.0-ä", "1.0.0+b..c", "1.-1.0", "1.0.x",   "1.0.0 "};
    for (const char* text : refused)
        EXPECT_FALSE(SemVer::parse(QString::fromUtf8(text)).has_value()) << text;
    // Leading zeros are fine inside alphanumeric identifiers and build metadata.
    EXPECT_TRUE(SemVer::parse(u"1.0.0-0a.1+001").has_value());
}

QByteArray feed(const QByteArray& items, const QByteArray& prolog = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + prolog +
           "<rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
           "<title>Quibora</title>" +
           items + "</channel></rss>";
}

TEST(Appcast, ReadsVersionsFromTheItemOrItsEnclosure) {
    const auto items = qb::parseAppcast(feed(
        // The item's elements win over the enclosure's attributes.
        "<item><title>One</title><sparkle:version>1.3.0</sparkle:version>"
        "<sparkle:shortVersionString>1.3</sparkle:shortVersionString>"
        "<enclosure url=\"https://d.invalid/1.3\" sparkle:version=\"9.9.9\" "
        "sparkle:shortVersionString=\"9.9\" sparkle:os=\"linux\"/></item>"
        // Only on the enclosure; the machine version is a build number, the short one semantic.
        "<item><title>Two</title><enclosure url=\" https://d.invalid/1.4 \" sparkle:version=\"45\" "
        "sparkle:shortVersionString=\"1.4.0\" sparkle:os=\"windows\"/></item>"
        // No enclosure at all, and a foreign element in between.
        "<item><title>Three</title><other:x xmlns:other=\"urn:x\">ignored</other:x>"
        "<sparkle:version>2.0.0</sparkle:version></item>"));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 3);
    const AppcastItem& one = (*items)[0];
    EXPECT_EQ(one.title, QStringLiteral("One"));
    EXPECT_EQ(one.version, QStringLiteral("1.3.0"));
    EXPECT_EQ(one.shortVersion, QStringLiteral("1.3"));
    EXPECT_EQ(one.os, QStringLiteral("linux"));
    EXPECT_EQ(one.url, QStringLiteral("https://d.invalid/1.3"));
    const AppcastItem& two = (*items)[1];
    EXPECT_EQ(two.url, QStringLiteral("https://d.invalid/1.4"));
    ASSERT_TRUE(two.semver().has_value());
    EXPECT_TRUE(two.semver()->samePrecedence(v("1.4.0")));
    EXPECT_EQ(two.os, QStringLiteral("windows"));
    EXPECT_TRUE((*items)[2].url.isEmpty());
}

TEST(Appcast, PicksTheNewestItemForThisSystemWithAnHttpsLink) {
    auto item = [](const char* version, const char* os, const char* url) {
        AppcastItem i;
        i.version = QString::fromLatin1(version);
        i.os = QString::fromLatin1(os);
        i.url = QString::fromLatin1(url);
        return i;
    };
    const QStringList linux{QStringLiteral("linux")};
    const struct {
        const char* what;
        QList<AppcastItem> items;
        const char* best; // url, nullptr: none
    } cases[] = {
        {"newest wins, wherever it is",
         {item("1.1.0", "linux", "https://a/1"), item("1.3.0", "linux", "https://a/3"),
          item("1.2.0", "linux", "https://a/2")},
         "https://a/3"},
        {"other systems are passed over",
         {item("2.0.0", "windows", "https://a/w"), item("2.0.0", "macos", "https://a/m"),
          item("1.0.0", "linux", "https://a/l")},
         "https://a/l"},
        {"no system named means every system",
         {item("1.0.0", "linux", "https://a/l"), item("1.1.0", "", "https://a/any")},
         "https://a/any"},
        {"system names compare without case",
         {item("1.0.0", "Linux", "https://a/l")},
         "https://a/l"},
        {"a link that is not https disqualifies",
         {item("1.9.0", "linux", "http://a/plain"), item("1.8.0", "linux", "file:///etc/passwd"),
          item("1.7.0", "linux", "javascript:alert(1)"), item("1.6.0", "linux", ""),
          item("1.0.0", "linux", "https://a/ok")},
         "https://a/ok"},
        {"an unreadable version disqualifies",
         {item("latest", "linux", "https://a/x"), item("1.0.0", "linux", "https://a/ok")},
         "https://a/ok"},
        {"the first of equal versions",
         {item("1.0.0+1", "linux", "https://a/first"),
          item("1.0.0+2", "linux", "https://a/second")},
         "https://a/first"},
        {"nothing for this system", {item("2.0.0", "windows", "https://a/w")}, nullptr},
        {"an empty feed", {}, nullptr},
    };
    for (const auto& c : cases) {
        const auto best = qb::bestAppcastItem(c.items, linux);
        if (c.best) {
            ASSERT_TRUE(best.has_value()) << c.what;
            EXPECT_EQ(best->url, QString::fromLatin1(c.best)) << c.what;
        } else {
            EXPECT_FALSE(best.has_value()) << c.what;
        }
    }
}

TEST(Appcast, RefusesEntityDeclarationsAndLoadsNothing) {
    QByteArray laughs = "<!DOCTYPE rss [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&lol" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";
    // One large entity referenced many times: no nesting, still a blow-up.
    const QByteArray big = "<!DOCTYPE rss [<!ENTITY big \"" + QByteArray(50000, 'x') + "\">]>";
    QByteArray manyRefs;
    for (int i = 0; i < 5000; ++i)
        manyRefs += "&big;";
    const struct {
        const char* what;
        QByteArray document;
    } cases[] = {
        {"billion laughs",
         feed("<item><title>&lol9;</title><sparkle:version>9.0.0</sparkle:version></item>",
              laughs)},
        {"quadratic blow-up", feed("<item><title>" + manyRefs +
                                       "</title><sparkle:version>9.0.0</sparkle:version></item>",
                                   big)},
        {"external file entity",
         feed("<item><title>&f;</title><sparkle:version>9.0.0</sparkle:version></item>",
              "<!DOCTYPE rss [<!ENTITY f SYSTEM \"file:///etc/hostname\">]>")},
        {"external entity over the network",
         feed("<item><title>&r;</title><sparkle:version>9.0.0</sparkle:version></item>",
              "<!DOCTYPE rss [<!ENTITY r SYSTEM \"http://127.0.0.1:9/x\">]>")},
        {"parameter entity",
         feed("<item><sparkle:version>9.0.0</sparkle:version></item>",
              "<!DOCTYPE rss [<!ENTITY % p SYSTEM \"file:///etc/hostname\"> %p;]>")},
        {"external document type", feed("<item><sparkle:version>9.0.0</sparkle:version></item>",
                                        "<!DOCTYPE rss SYSTEM \"http://127.0.0.1:9/rss.dtd\">")},
        {"an entity that was never declared",
         feed("<item><title>&nope;</title><sparkle:version>9.0.0</sparkle:version></item>")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(qb::parseAppcast(c.document).has_value()) << c.what;
    // The predefined entities and character references are plain text, not declarations.
    const auto plain = qb::parseAppcast(
        feed("<item><title>A &amp; B &#x263A;</title><sparkle:version>1.0.0</sparkle:version>"
             "</item>"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->value(0).title, QString::fromUtf8("A & B ☺"));
}

TEST(Appcast, RefusesWhatIsNotAWellFormedRssDocument) {
    const struct {
        const char* what;
        QByteArray document;
    } cases[] = {
        {"empty", ""},
        {"cut off", feed("<item><sparkle:version>1.0.0</sparkle:version></item>").chopped(20)},
        {"not RSS", "<?xml version=\"1.0\"?><feed><entry>1.2.0</entry></feed>"},
        {"HTML", "<html><body>maintenance</body></html>"},
        {"undeclared prefix", "<rss><channel><item><sparkle:version>1.0.0</sparkle:version>"
                              "</item></channel></rss>"},
        {"markup inside a version",
         feed("<item><sparkle:version>1.<b>0</b>.0</sparkle:version></item>")},
        {"two roots", feed("") + "<rss/>"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(qb::parseAppcast(c.document).has_value()) << c.what;
    // A channel without items is a feed that offers nothing.
    const auto empty = qb::parseAppcast(feed(""));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(Appcast, EveryCorpusSeedReads) {
    // The fuzzing seeds double as examples of real feeds; each must at least not be refused.
    for (const char* name : {"plain.xml", "enclosure_only.xml", "several_systems.xml"}) {
        QFile f(QStringLiteral(QB_SOURCE_DIR "/tests/fuzz/corpus/appcast/") +
                QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const auto items = qb::parseAppcast(f.readAll());
        ASSERT_TRUE(items.has_value()) << name;
        EXPECT_FALSE(items->isEmpty()) << name;
    }
}

} // namespace
