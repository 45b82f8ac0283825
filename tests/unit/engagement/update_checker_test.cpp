#include "engagement/update_checker.h"
#include "platform/https_fetch_qt.h"

#include "support/local_https_server.h"
#include "support/test_support.h"
#include "unit/engagement/engagement_fakes.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using qb::UpdateChecker;

TEST(UpdateChecker, FeedAddressComesFromTheHostSettingAndIsAlwaysHttps) {
    const struct {
        const char* setting;
        const char* url; // nullptr: no check
    } cases[] = {
        {"", nullptr}, // the default build names no feed
        {"   ", nullptr},
        {"updates.invalid", "https://updates.invalid/appcast.xml"},
        {" updates.invalid:8443 ", "https://updates.invalid:8443/appcast.xml"},
        {"https://127.0.0.1:8443/newer/", "https://127.0.0.1:8443/newer/appcast.xml"},
        {"http://updates.invalid", nullptr},
        {"file:///tmp", nullptr},
        {"https://user:secret@updates.invalid", nullptr},
        {"https://updates.invalid/?v=1", nullptr},
    };
    for (const auto& c : cases) {
        const auto url = UpdateChecker::feedUrl(QString::fromLatin1(c.setting));
        if (c.url) {
            ASSERT_TRUE(url.has_value()) << c.setting;
            EXPECT_EQ(url->toString(), QString::fromLatin1(c.url)) << c.setting;
        } else {
            EXPECT_FALSE(url.has_value()) << c.setting;
        }
    }
}

// Everything below talks to a real HTTPS server on 127.0.0.1 (feed_server.py).
class UpdateCheck : public qbtest::LocalHttpsSuite {
protected:
    static constexpr int kTestTimeoutMs = 2000;

    static void SetUpTestSuite() {
        startServer(QStringLiteral("/tests/unit/engagement/feed_server.py"));
    }

    // One program start whose feed host setting is `host`, running `version` on Linux.
    struct Run {
        explicit Run(const QString& host, const QString& version = {}, bool trustTestCa = true)
            : requests(&network, &QNetworkAccessManager::finished) {
            UpdateChecker::Options options;
            options.limits.timeoutMs = kTestTimeoutMs;
            options.runningVersion = version;
            options.osNames = {QStringLiteral("linux")};
            checker = std::make_unique<UpdateChecker>(
                qb::inProcessFetcher(network, trustTestCa ? server->caCertificates()
                                                          : QList<QSslCertificate>{}),
                opener, [host] { return host; }, options);
            sinceStart.start();
            checker->initialize([this] { finishedAfterMs = sinceStart.elapsed(); });
        }
        bool wait(int ms = 8000) {
            return qbtest::waitUntil([this] { return finishedAfterMs >= 0; }, ms);
        }

        QNetworkAccessManager network;
        QSignalSpy requests;
        qbtest::RecordingUrlOpener opener;
        std::unique_ptr<UpdateChecker> checker;
        QElapsedTimer sinceStart;
        qint64 finishedAfterMs = -1;
    };
};

TEST_F(UpdateCheck, OnlyANewerVersionForThisSystemOverHttpsIsAnUpdate) {
    enum class Via { Https, HttpsUntrusted, PlainHttp };
    const struct {
        const char* mode;
        Via via;
        const char* running; // the build's version when empty
        const char* offered; // the best item's version; nullptr: no update
    } cases[] = {
        {"same", Via::Https, "", nullptr},
        {"newer", Via::Https, "", "1.2.0"},
        {"newer", Via::Https, "1.2.0+99", nullptr}, // build metadata is not newer
        {"newer", Via::Https, "1.3.0-alpha", nullptr},
        {"otheros", Via::Https, "", nullptr},
        {"anyos", Via::Https, "", "1.1.0"},
        {"prerelease", Via::Https, "1.0.1-beta.3", "1.0.1-beta.11"},
        {"prerelease", Via::Https, "1.0.1", nullptr},
        {"prerelease", Via::Https, "1.0.0", "1.0.1-beta.11"},
        {"nonhttps", Via::Https, "", nullptr},
        {"redirecthttps", Via::Https, "", "1.2.0"},
        {"redirecthttp", Via::Https, "", nullptr},
        {"malformed", Via::Https, "", nullptr},
        {"notrss", Via::Https, "", nullptr},
        {"status404", Via::Https, "", nullptr},
        {"laughs", Via::Https, "", nullptr},
        {"external", Via::Https, "", nullptr},
        {"huge", Via::Https, "", nullptr},
        {"hugechunked", Via::Https, "", nullptr},
        {"newer", Via::HttpsUntrusted, "", nullptr},
        {"newer", Via::PlainHttp, "", nullptr},
        {"newer", Via::Https, "not a version", nullptr},
    };
    for (const auto& c : cases) {
        const QString mode = QString::fromLatin1(c.mode);
        SCOPED_TRACE(std::string(c.mode) + " via " + std::to_string(int(c.via)) + " running " +
                     c.running);
        Run run(c.via == Via::PlainHttp ? server->httpBase(mode) : server->httpsBase(mode),
                QString::fromLatin1(c.running), c.via != Via::HttpsUntrusted);
        ASSERT_TRUE(run.wait());
        EXPECT_TRUE(run.checker->isInitialized());
        EXPECT_EQ(run.checker->isUpdateAvailable(), c.offered != nullptr);
        if (c.offered) {
            ASSERT_TRUE(run.checker->bestItem().has_value());
            EXPECT_EQ(run.checker->bestItem()->version, QString::fromLatin1(c.offered));
        }
        EXPECT_TRUE(run.opener.opened.isEmpty());
    }
}

TEST_F(UpdateCheck, NothingExternalIsFetchedForAFeedWithEntities) {
    Run run(server->httpsBase(QStringLiteral("external")));
    ASSERT_TRUE(run.wait());
    EXPECT_FALSE(run.checker->isUpdateAvailable());
    // The server counts every request for its external entity.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> hits(
        network.get(QNetworkRequest(QUrl(server->httpBase(QStringLiteral("hits"))))));
    ASSERT_TRUE(qbtest::waitUntil([&] { return hits->isFinished(); }));
    EXPECT_EQ(hits->readAll(), QByteArray("0"));
}

TEST_F(UpdateCheck, GivesUpAtItsDeadlineEvenWhileBytesTrickleIn) {
    Run silent(server->httpsBase(QStringLiteral("hang")));
    Run trickling(server->httpsBase(QStringLiteral("trickle")));
    ASSERT_TRUE(qbtest::waitUntil(
        [&] { return silent.finishedAfterMs >= 0 && trickling.finishedAfterMs >= 0; }, 6000));
    for (const Run* run : {&silent, &trickling}) {
        EXPECT_GE(run->finishedAfterMs, kTestTimeoutMs - 100);
        EXPECT_LT(run->finishedAfterMs, kTestTimeoutMs + 2000);
        EXPECT_FALSE(run->checker->isUpdateAvailable());
    }
}

TEST_F(UpdateCheck, AsksOnceAndNeverWithoutAHost) {
    Run run(server->httpsBase(QStringLiteral("newer")));
    int answers = 0;
    run.checker->initialize([&] { ++answers; }); // while the first is under way
    ASSERT_TRUE(run.wait());
    ASSERT_TRUE(qbtest::waitUntil([&] { return answers == 1; }));
    run.checker->initialize([&] { ++answers; }); // after it
    ASSERT_TRUE(qbtest::waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(run.requests.count(), 1);
    EXPECT_TRUE(run.checker->isUpdateAvailable());

    Run none(QString{});
    ASSERT_TRUE(none.wait());
    qbtest::drainEvents();
    EXPECT_EQ(none.requests.count(), 0);
    EXPECT_FALSE(none.checker->isUpdateAvailable());
}

TEST_F(UpdateCheck, OpensOnlyTheNewerItemsHttpsLink) {
    Run newer(server->httpsBase(QStringLiteral("newer")));
    Run same(server->httpsBase(QStringLiteral("same")));
    Run plainLinks(server->httpsBase(QStringLiteral("nonhttps")), QStringLiteral("0.1.0"));
    ASSERT_TRUE(newer.wait() && same.wait() && plainLinks.wait());
    for (Run* run : {&newer, &same, &plainLinks})
        run->checker->openUpdate();
    EXPECT_EQ(newer.opener.opened,
              QStringList{QStringLiteral("https://downloads.invalid/quibora-1.2.0.tar.gz")});
    EXPECT_TRUE(same.opener.opened.isEmpty());
    // Older than the http and file links, but the only item the program would open.
    EXPECT_EQ(plainLinks.opener.opened,
              QStringList{QStringLiteral("https://downloads.invalid/quibora-1.0.0.tar.gz")});
}

} // namespace
