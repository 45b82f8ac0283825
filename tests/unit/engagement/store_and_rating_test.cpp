#include "engagement/rating_prompt.h"
#include "platform/store_review.h"
#include "platform/url_opener.h"
#include "providers/preference_store.h"

#include "support/test_support.h"
#include "unit/engagement/engagement_fakes.h"

#include "build_info.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using qb::RatingPrompt;
using qb::StorePageReviewService;

TEST(StoreReview, TheLinuxStorePageIsTheSoftwareCentresPageOfTheBuildsId) {
    // The id keeps its case: the component id is compared exactly.
    EXPECT_EQ(qb::platformStorePage(),
              QStringLiteral("appstream://") + QString::fromLatin1(qb::build::kAppId));
    EXPECT_EQ(qb::platformStorePage(), QStringLiteral("appstream://com.quiboralabs.Quibora"));
    // This repository's build names no project page.
    EXPECT_TRUE(qb::buildProjectPage().isEmpty());
}

TEST(StoreReview, OpensTheStorePageAndFallsBackToTheProjectPage) {
    const QString store = QStringLiteral("appstream://com.quiboralabs.Quibora");
    const QString project = QStringLiteral("https://quibora.invalid/");
    const struct {
        const char* what;
        QString store;
        QString project;
        bool softwareCentre;
        QStringList opened;
    } cases[] = {
        {"a software centre", store, project, true, {store}},
        {"none: the project page", store, project, false, {store, project}},
        {"none and no project page", store, QString(), false, {store}},
        {"no store page at all", QString(), project, true, {project}},
        {"nothing to open", QString(), QString(), true, {}},
    };
    for (const auto& c : cases) {
        qbtest::RecordingUrlOpener opener;
        if (!c.softwareCentre)
            opener.unhandled = {QStringLiteral("appstream")};
        StorePageReviewService service(opener, c.store, c.project);
        bool answered = false;
        bool available = true;
        service.isAvailable([&](bool a) {
            answered = true;
            available = a;
        });
        service.openStoreListing();
        ASSERT_TRUE(qbtest::waitUntil([&] { return answered; })) << c.what;
        qbtest::drainEvents();
        EXPECT_FALSE(available) << c.what; // no in-program review on this platform
        EXPECT_EQ(opener.opened, c.opened) << c.what;
    }
}

// The real xdg-open, in a private desktop set-up: a handler for "appstream:" addresses (a
// script that records what it got) is registered for one run and absent in the other.
class XdgOpen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.path();
        record = d + QStringLiteral("/opened.txt");
        QDir().mkpath(d + QStringLiteral("/config"));
        QDir().mkpath(d + QStringLiteral("/data/applications"));
        QFile script(d + QStringLiteral("/software-centre.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The generic mode of xdg-open, with this folder's settings and no browser to fall to.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY"})
            saved.append({name, qgetenv(name)}), qunsetenv(name);
        for (const auto& [name, value] :
             {std::pair{"XDG_CONFIG_HOME", d + QStringLiteral("/config")},
              std::pair{"XDG_DATA_HOME", d + QStringLiteral("/data")},
              std::pair{"XDG_DATA_DIRS", d + QStringLiteral("/none")},
              std::pair{"DISPLAY", QStringLiteral(":99")},
              std::pair{"BROWSER", QStringLiteral("no-such-browser")}})
            saved.append({name, qgetenv(name)}), qputenv(name, value.toUtf8());
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    void registerHandler() {
        const QString d = dir.path();
        QFile desktop(d + QStringLiteral("/data/applications/test-software-centre.desktop"));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write(("[Desktop Entry]\nType=Application\nName=Test software centre\nExec=" + d +
                       "/software-centre.sh %u\nMimeType=x-scheme-handler/appstream;\n")
                          .toUtf8());
        desktop.close();
        QFile list(d + QStringLiteral("/config/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\n"
                   "x-scheme-handler/appstream=test-software-centre.desktop\n");
    }
    QStringList recorded() const {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Opens `url` through the real opener and waits for its answer.
    std::optional<bool> open(qb::UrlOpener& opener, const QString& address) {
        std::optional<bool> answer;
        opener.open(address, [&](bool opened) { answer = opened; });
        qbtest::waitUntil([&] { return answer.has_value(); }, 15000);
        return answer;
    }

    QTemporaryDir dir;
    QString record;
    QList<std::pair<const char*, QByteArray>> saved;
};

TEST_F(XdgOpen, AHandlerTakesTheAddressAndItsAbsenceIsReported) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-open is not installed (tools/install-deps.sh installs it)";
    qb::XdgUrlOpener opener;
    const QString page = QStringLiteral("appstream://com.quiboralabs.Quibora");
    EXPECT_EQ(open(opener, page), std::optional<bool>(false));
    EXPECT_TRUE(recorded().isEmpty());

    registerHandler();
    EXPECT_EQ(open(opener, page), std::optional<bool>(true));
    // On a busy machine the answer may come from the launcher still running after a while.
    qbtest::waitUntil([&] { return opener.findChildren<QProcess*>().isEmpty(); }, 15000);
    EXPECT_EQ(recorded(), QStringList{page});

    // A program that is not there at all is "no handler" too.
    qb::XdgUrlOpener missing(dir.path() + QStringLiteral("/no-such-program"),
                             dir.path() + QStringLiteral("/no-such-program"));
    EXPECT_EQ(open(missing, page), std::optional<bool>(false));
    // Not an address at all, or one that would read as an option.
    EXPECT_EQ(open(opener, QStringLiteral("--help")), std::optional<bool>(false));
    EXPECT_EQ(open(opener, QStringLiteral("no scheme")), std::optional<bool>(false));
    EXPECT_EQ(recorded(), QStringList{page});
}

TEST_F(XdgOpen, TheStorePageFallsBackToTheProjectPageThroughTheRealOpener) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-open is not installed (tools/install-deps.sh installs it)";
    // The project page goes to the "browser", which here is a recording script too.
    qputenv("BROWSER", (dir.path() + QStringLiteral("/software-centre.sh")).toUtf8());
    qb::XdgUrlOpener opener;
    StorePageReviewService service(opener, QStringLiteral("appstream://x.y.Z"),
                                   QStringLiteral("https://quibora.invalid/"));
    service.openStoreListing();
    ASSERT_TRUE(qbtest::waitUntil([&] { return !recorded().isEmpty(); }, 15000));
    // Let the launcher end before the opener does.
    qbtest::waitUntil([&] { return opener.findChildren<QProcess*>().isEmpty(); }, 5000);
    EXPECT_EQ(recorded(), QStringList{QStringLiteral("https://quibora.invalid/")});
}

// The rating prompt's rules, on a real preference store.
class Rating : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    // A new program start on the same preference file.
    void restart() {
        prompt.reset();
        completed.reset();
        if (prefs)
            prefs->flush();
        prefs = std::make_unique<qb::PreferenceStore>(dir.path() + QStringLiteral("/p.json"), log);
        qbtest::drainEvents();
        completed = std::make_unique<qb::CompletedSessions>(*prefs);
        prompt = std::make_unique<RatingPrompt>(*prefs, review, *completed);
    }
    void finishSessions(int n) {
        for (int i = 0; i < n; ++i)
            completed->increment();
    }

    QTemporaryDir dir;
    qb::RecordingLogger log;
    qbtest::FakeStoreReview review;
    std::unique_ptr<qb::PreferenceStore> prefs;
    std::unique_ptr<qb::CompletedSessions> completed;
    std::unique_ptr<RatingPrompt> prompt;
};

TEST_F(Rating, DueFromTheFifthSessionAndAgainFiveAfterLater) {
    finishSessions(4);
    EXPECT_FALSE(prompt->isDue());
    finishSessions(1);
    EXPECT_TRUE(prompt->isDue());
    // Dismissed without a button: still due at the next session.
    finishSessions(1);
    EXPECT_TRUE(prompt->isDue());

    prompt->later();
    EXPECT_EQ(prefs->getInt(QString::fromLatin1(RatingPrompt::kCountKey)), 0);
    finishSessions(4);
    EXPECT_FALSE(prompt->isDue());
    finishSessions(1);
    EXPECT_TRUE(prompt->isDue());
    restart();
    EXPECT_TRUE(prompt->isDue());
    EXPECT_TRUE(review.calls.isEmpty());
}

TEST_F(Rating, RateNowAndNoThanksEndItForGoodAcrossRestarts) {
    for (const bool rateNow : {true, false}) {
        SCOPED_TRACE(rateNow ? "Rate Now" : "No Thanks");
        prefs->remove(QString::fromLatin1(RatingPrompt::kRatedKey));
        review.calls.clear();
        finishSessions(5);
        ASSERT_TRUE(prompt->isDue());
        rateNow ? prompt->rateNow() : prompt->never();
        EXPECT_FALSE(prompt->isDue());
        restart();
        finishSessions(20);
        EXPECT_FALSE(prompt->isDue());
        EXPECT_EQ(prefs->getBool(QString::fromLatin1(RatingPrompt::kRatedKey)), true);
        qbtest::drainEvents();
        EXPECT_EQ(review.calls, rateNow ? QStringList{QStringLiteral("listing")} : QStringList{});
    }
}

TEST_F(Rating, RateNowAsksForTheInProgramReviewWhereThereIsOne) {
    review.available = true;
    finishSessions(5);
    prompt->rateNow();
    ASSERT_TRUE(qbtest::waitUntil([&] { return !review.calls.isEmpty(); }));
    EXPECT_EQ(review.calls, QStringList{QStringLiteral("review")});
}

} // namespace
