#include "platform/https_fetch_helper.h"
#include "platform/https_fetch_qt.h"
#include "providers/history_provider.h"
#include "providers/time_service.h"

#include "support/local_https_server.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using qb::HistoryProvider;
using qb::TimeService;

qint64 utcMs(int y, int mo, int d, int h, int mi, int s, int ms) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

TEST(TimeService, ParsesIsoDateTimesWithTheirZone) {
    const qint64 instant = utcMs(2026, 12, 15, 5, 12, 37, 123);
    const struct {
        const char* text;
        std::optional<qint64> ms;
    } cases[] = {
        {"2026-12-15T05:12:37.123456+00:00", instant},
        {"2026-12-15T05:12:37.123Z", instant},
        {"2026-12-15T07:12:37.123456789+02:00", instant},
        {"2026-12-14T23:42:37.1239-05:30", instant},
        {"2026-12-15T05:12:37.123+0000", instant},
        {"2026-12-15T05:12:37,123+00", instant},
        {"2026-12-15T05:12:37+00:00", utcMs(2026, 12, 15, 5, 12, 37, 0)},
        {"2026-12-15T05:12:37.1Z", utcMs(2026, 12, 15, 5, 12, 37, 100)},
        {"1969-12-31T23:59:59.999Z", -1},
        {"2026-12-15T05:12:37", std::nullopt},        // no zone
        {"2026-12-15 05:12:37Z", std::nullopt},       // no "T"
        {"2026-12-15T05:12Z", std::nullopt},          // no seconds
        {"2026-02-30T00:00:00Z", std::nullopt},       // no such day
        {"2026-12-15T24:00:00Z", std::nullopt},       // no such hour
        {"2026-12-15T05:12:37.+00:00", std::nullopt}, // empty fraction
        {"2026-12-15T05:12:37+24:00", std::nullopt},  // no such zone
        {"2026-12-15T05:12:37Zjunk", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qb::parseIsoDateTimeMs(QString::fromLatin1(c.text)), c.ms) << c.text;
}

TEST(TimeService, AddressComesFromTheHostSettingAndIsAlwaysHttps) {
    const struct {
        const char* setting;
        const char* url; // nullptr: refused
    } cases[] = {
        {"", "https://worldtimeapi.org/api/timezone/Etc/UTC"},
        {"worldtimeapi.org", "https://worldtimeapi.org/api/timezone/Etc/UTC"},
        {" time.invalid:8443 ", "https://time.invalid:8443/api/timezone/Etc/UTC"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443/api/timezone/Etc/UTC"},
        {"https://127.0.0.1:8443/good/", "https://127.0.0.1:8443/good/api/timezone/Etc/UTC"},
        {"http://127.0.0.1:8443", nullptr},
        {"ftp://time.invalid", nullptr},
        {"https://user:secret@time.invalid", nullptr},
        {"https://time.invalid/?zone=UTC", nullptr},
    };
    for (const auto& c : cases) {
        const auto url = TimeService::requestUrl(QString::fromLatin1(c.setting));
        if (c.url) {
            ASSERT_TRUE(url.has_value()) << c.setting;
            EXPECT_EQ(url->toString(), QString::fromLatin1(c.url)) << c.setting;
        } else {
            EXPECT_FALSE(url.has_value()) << c.setting;
        }
    }
}

TEST(HttpsFetchHelper, AnswersReadBackAsWrittenAndNothingElseCountsAsOne) {
    using Kind = qb::FetchResult::Kind;
    qb::FetchResult body;
    body.kind = Kind::Body;
    body.status = 200;
    body.body = QByteArray("{\"datetime\":\n\"x\"}\0tail", 21);
    qb::FetchResult status;
    status.kind = Kind::OtherStatus;
    status.status = 404;
    qb::FetchResult failed;
    failed.error = QStringLiteral("No answer\nwithin 5 seconds");
    for (const qb::FetchResult& r : {body, status, failed}) {
        const qb::FetchResult back = qb::decodeFetchResult(qb::encodeFetchResult(r));
        EXPECT_EQ(back.kind, r.kind);
        EXPECT_EQ(back.status, r.status);
        EXPECT_EQ(back.body, r.body);
        EXPECT_EQ(back.error, r.error.simplified());
    }
    for (const char* output : {"", "body 200", "body\n", "body x\n", "status 0\n", "status -1\n",
                               "hello 200\n", "\nbody 200\n"}) {
        const qb::FetchResult r = qb::decodeFetchResult(QByteArray(output));
        EXPECT_EQ(r.kind, Kind::Failed) << output;
        EXPECT_FALSE(r.error.isEmpty()) << output;
    }
}

TEST(HttpsFetchHelper, AHelperThatDoesNotStartIsAFailure) {
    QObject context;
    std::optional<qb::FetchResult> result;
    qb::helperProcessFetcher(QStringLiteral("/nonexistent/https-fetch"))(
        QUrl(QStringLiteral("https://127.0.0.1:9/")), "application/json", qb::FetchLimits{},
        &context, [&](const qb::FetchResult& r) { result = r; });
    ASSERT_TRUE(qbtest::waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result->kind, qb::FetchResult::Kind::Failed);
    EXPECT_TRUE(result->error.contains(QStringLiteral("did not start")))
        << result->error.toStdString();
}

// Everything below talks to a real HTTPS server on 127.0.0.1 (time_server.py).
class TimeSync : public qbtest::LocalHttpsSuite {
protected:
    static void SetUpTestSuite() {
        startServer(QStringLiteral("/tests/unit/history/time_server.py"));
        // The helper process is told of the test CA by a file.
        caDir = new QTemporaryDir;
        QFile ca(caFile());
        if (ca.open(QIODevice::WriteOnly))
            for (const QSslCertificate& c : server->caCertificates())
                ca.write(c.toPem());
    }
    static void TearDownTestSuite() {
        delete caDir;
        caDir = nullptr;
        LocalHttpsSuite::TearDownTestSuite();
    }
    static QString caFile() { return caDir->filePath(QStringLiteral("ca.pem")); }
    static inline QTemporaryDir* caDir = nullptr;

    // Where the request runs: in the test's process, or in the program's helper process.
    enum class Fetch { InProcess, Helper };

    // One program start whose time service setting is `host`; the local clock reads
    // 2026-12-14 23:30 UTC.
    struct Run {
        explicit Run(const QString& host, bool trustTestCa = true, Fetch fetch = Fetch::InProcess) {
            clock.setMs(utcMs(2026, 12, 14, 23, 30, 0, 0));
            prefs.setString(QString::fromLatin1(TimeService::kHostKey), host);
            if (fetch == Fetch::Helper) {
                service = std::make_unique<TimeService>(qb::helperProcessFetcher(
                    qbtest::binDir() + QStringLiteral("/data/https-fetch"),
                    trustTestCa ? QStringList{QStringLiteral("--ca"), caFile()} : QStringList{}));
            } else {
                service = std::make_unique<TimeService>(qb::inProcessFetcher(
                    trustTestCa ? server->caCertificates() : QList<QSslCertificate>{}));
            }
            history = std::make_unique<HistoryProvider>(prefs, clock, log, service.get());
            QObject::connect(history.get(), &HistoryProvider::timeSyncFinished,
                             [this] { finishedAfterMs = sinceStart.elapsed(); });
            sinceStart.start();
        }
        bool waitForSync(int ms = 8000) {
            return qbtest::waitUntil([this] { return finishedAfterMs >= 0; }, ms);
        }

        QTemporaryDir dir;
        qb::RecordingLogger prefsLog;
        qb::PreferenceStore prefs{dir.path() + QStringLiteral("/preferences.json"), prefsLog};
        qb::RecordingLogger log;
        qb::FakeClock clock;
        std::unique_ptr<TimeService> service;
        std::unique_ptr<HistoryProvider> history;
        QElapsedTimer sinceStart;
        qint64 finishedAfterMs = -1;
    };

    // The server's "datetime" minus the local clock: 2026-12-15 05:12:37.123 - 2026-12-14 23:30.
    static constexpr qint64 kExpectedOffset = ((5 * 60 + 42) * 60 + 37) * 1000 + 123;
};

TEST_F(TimeSync, OnlyAGoodAnswerOverHttpsMovesTheClock) {
    enum class Via { Https, HttpsUntrusted, PlainHttp };
    enum class Outcome { Synced, Ignored, Failed };
    const struct {
        const char* mode;
        Via via;
        Outcome outcome;
    } cases[] = {
        {"good", Via::Https, Outcome::Synced},
        {"zoned", Via::Https, Outcome::Synced},
        {"redirecthttps", Via::Https, Outcome::Synced},
        {"status500", Via::Https, Outcome::Ignored},
        {"notjson", Via::Https, Outcome::Failed},
        {"nodatetime", Via::Https, Outcome::Failed},
        {"badtime", Via::Https, Outcome::Failed},
        {"numtime", Via::Https, Outcome::Failed},
        {"redirecthttp", Via::Https, Outcome::Failed},
        {"biglength", Via::Https, Outcome::Failed},
        {"bigchunked", Via::Https, Outcome::Failed},
        {"good", Via::HttpsUntrusted, Outcome::Failed},
        {"good", Via::PlainHttp, Outcome::Failed},
    };
    for (const Fetch fetch : {Fetch::InProcess, Fetch::Helper})
        for (const auto& c : cases) {
            const QString mode = QString::fromLatin1(c.mode);
            SCOPED_TRACE(std::string(c.mode) + " via " + std::to_string(int(c.via)) +
                         (fetch == Fetch::Helper ? " in the helper" : ""));
            Run run(c.via == Via::PlainHttp ? server->httpBase(mode) : server->httpsBase(mode),
                    c.via != Via::HttpsUntrusted, fetch);
            ASSERT_TRUE(run.waitForSync());
            switch (c.outcome) {
            case Outcome::Synced:
                EXPECT_EQ(run.history->timeOffsetMs(), kExpectedOffset);
                EXPECT_EQ(run.log.lines,
                          QStringList{QStringLiteral("Time synced, offset: 20557123 ms")});
                break;
            case Outcome::Ignored:
                EXPECT_EQ(run.history->timeOffsetMs(), 0);
                EXPECT_TRUE(run.log.lines.isEmpty()) << run.log.lines.join('\n').toStdString();
                break;
            case Outcome::Failed:
                EXPECT_EQ(run.history->timeOffsetMs(), 0);
                ASSERT_EQ(run.log.lines.size(), 1);
                EXPECT_TRUE(run.log.lines[0].startsWith(QStringLiteral("Could not sync time: ")))
                    << run.log.lines[0].toStdString();
                break;
            }
        }
}

TEST_F(TimeSync, GivesUpFiveSecondsAfterTheStartEvenWhileBytesTrickleIn) {
    Run silent(server->httpsBase(QStringLiteral("hang")));
    Run trickling(server->httpsBase(QStringLiteral("trickle")));
    ASSERT_TRUE(qbtest::waitUntil(
        [&] { return silent.finishedAfterMs >= 0 && trickling.finishedAfterMs >= 0; }, 9000));
    for (const Run* run : {&silent, &trickling}) {
        EXPECT_GE(run->finishedAfterMs, 4900);
        EXPECT_LT(run->finishedAfterMs, 7000);
        EXPECT_EQ(run->history->timeOffsetMs(), 0);
        ASSERT_EQ(run->log.lines.size(), 1);
        EXPECT_TRUE(run->log.lines[0].startsWith(QStringLiteral("Could not sync time: ")));
    }
}

TEST_F(TimeSync, AnOffsetPastMidnightMovesTodayForRecordingStreakAndWeek) {
    Run run(server->httpsBase(QStringLiteral("good")));
    run.prefs.setString(QStringLiteral("focusHistory"),
                        QStringLiteral("{\"2026-12-13\":{\"date\":\"2026-12-13\",\"focusTimeMs\":0,"
                                       "\"pomodoros\":1,\"categories\":[\"Work\"]},"
                                       "\"2026-12-14\":{\"date\":\"2026-12-14\",\"focusTimeMs\":0,"
                                       "\"pomodoros\":1,\"categories\":[\"Work\"]}}"));
    ASSERT_TRUE(run.waitForSync());
    qbtest::drainEvents();
    HistoryProvider& h = *run.history;
    ASSERT_EQ(h.timeOffsetMs(), kExpectedOffset);

    // The local clock still says 2026-12-14 23:30; the corrected one is past midnight.
    EXPECT_FALSE(h.todayEntry().has_value());
    h.addPomodoro(QStringLiteral("Work"));
    ASSERT_TRUE(h.todayEntry().has_value());
    EXPECT_EQ(h.todayEntry()->date, QStringLiteral("2026-12-15"));
    EXPECT_EQ(h.entries().size(), 3);
    EXPECT_EQ(h.currentStreak(), 3);
    const auto week = h.getWeekHistory();
    EXPECT_EQ(week.first().date, QStringLiteral("2026-12-09"));
    EXPECT_EQ(week.last().date, QStringLiteral("2026-12-15"));
    EXPECT_EQ(week.last().pomodoros, 1);
}

} // namespace
