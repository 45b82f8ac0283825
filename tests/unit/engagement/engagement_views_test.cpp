#include "engagement/update_checker.h"
#include "providers/appearance_controller.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "screens/rate_dialog.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/update_banner.h"

#include "support/test_support.h"
#include "unit/engagement/engagement_fakes.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using qb::UpdateBanner;
using qb::UpdateChecker;

QByteArray feedOffering(const char* version) {
    return QByteArray("<?xml version=\"1.0\"?><rss version=\"2.0\" "
                      "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                      "<channel><item><enclosure url=\"https://downloads.invalid/q-") +
           version + "\" sparkle:version=\"" + version +
           "\" sparkle:os=\"linux\"/></item></channel></rss>";
}

// A screen-sized host with a button below the banner, the stores the appearance follows, and a
// checker whose feed is handed in (the reading and comparing are the real ones).
struct BannerHost {
    explicit BannerHost(std::optional<QByteArray> feed) {
        UpdateChecker::Options options;
        options.runningVersion = QStringLiteral("1.0.0+12");
        options.osNames = {QStringLiteral("linux")};
        options.fetch = [feed](const QUrl&, std::function<void(const qb::FetchResult&)> done) {
            qb::FetchResult r;
            if (feed) {
                r.kind = qb::FetchResult::Kind::Body;
                r.status = 200;
                r.body = *feed;
            }
            QTimer::singleShot(10, [done, r] { done(r); });
        };
        checker = std::make_unique<UpdateChecker>(
            qb::HttpsFetcher{}, opener, [] { return QStringLiteral("updates.invalid"); }, options);
        host.resize(800, 600);
        below = new QPushButton(QStringLiteral("below"), &host);
        below->setGeometry(0, 0, 800, 600);
        banner = new UpdateBanner(*checker, appearance, &host);
        host.setFocusPolicy(Qt::StrongFocus);
        host.show();
        host.setFocus();
        banner->checkForUpdate();
    }

    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::PreferenceStore prefs{dir.path() + QStringLiteral("/p.json"), log};
    qb::SettingsProvider settings{prefs, [] { return QStringLiteral("en"); }};
    qb::AppearanceController appearance{settings};
    qbtest::RecordingUrlOpener opener;
    std::unique_ptr<UpdateChecker> checker;
    QWidget host;
    QPushButton* below;
    UpdateBanner* banner;
};

TEST(UpdateBanner, ANewerVersionFadesInOverTheWholeScreenAndTheButtonOpensIt) {
    BannerHost h(feedOffering("1.2.0"));
    EXPECT_FALSE(h.banner->isVisible());
    ASSERT_TRUE(qbtest::waitUntil([&] { return h.banner->isBannerShown(); }));
    EXPECT_TRUE(h.banner->isVisible());
    EXPECT_LT(h.banner->opacity(), 1.0);
    EXPECT_EQ(h.banner->geometry(), h.host.rect());
    EXPECT_EQ(h.banner->cardRect().width(), UpdateBanner::kCardWidth);
    EXPECT_EQ(h.banner->cardRect().center(), h.host.rect().center());
    ASSERT_TRUE(qbtest::waitUntil([&] { return h.banner->opacity() >= 1.0; }, 2000));

    // The layer follows the host's size.
    h.host.resize(1000, 700);
    EXPECT_EQ(h.banner->geometry(), h.host.rect());

    QTest::mouseClick(h.banner->button(), Qt::LeftButton);
    EXPECT_EQ(h.opener.opened, QStringList{QStringLiteral("https://downloads.invalid/q-1.2.0")});
    qbtest::drainEvents();
    EXPECT_TRUE(h.banner->isVisible());
    EXPECT_TRUE(h.banner->isBannerShown());
}

TEST(UpdateBanner, TheFadeEasesOut) {
    const QEasingCurve curve = UpdateBanner::fadeCurve();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
    EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-9);
    // Fast at first, slow at the end.
    EXPECT_GT(curve.valueForProgress(0.25), 0.3);
    EXPECT_GT(curve.valueForProgress(0.5), 0.65);
    EXPECT_LT(curve.valueForProgress(0.9) - curve.valueForProgress(0.8), 0.05);
}

TEST(UpdateBanner, StaysHiddenWithoutANewerVersion) {
    for (const auto& feed : {std::optional<QByteArray>(feedOffering("1.0.0")),
                             std::optional<QByteArray>(feedOffering("0.9.0")),
                             std::optional<QByteArray>(), // the fetch failed
                             std::optional<QByteArray>("<rss><broken")}) {
        BannerHost h(feed);
        ASSERT_TRUE(qbtest::waitUntil([&] { return h.checker->isInitialized(); }));
        qbtest::drainEvents();
        EXPECT_FALSE(h.banner->isVisible());
        EXPECT_FALSE(h.banner->isBannerShown());
        // Nothing covers the screen: a click reaches the button below.
        QSignalSpy clicks(h.below, &QPushButton::clicked);
        QTest::mouseClick(h.below, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(clicks.count(), 1);
    }
}

TEST(UpdateBanner, TakesThePointerButNotTheKeyboard) {
    BannerHost h(feedOffering("1.2.0"));
    ASSERT_TRUE(qbtest::waitUntil([&] { return h.banner->isBannerShown(); }));
    h.host.activateWindow();
    h.host.setFocus();
    qbtest::drainEvents();
    // A click beside the card never reaches what is below.
    QSignalSpy clicks(h.below, &QPushButton::clicked);
    QTest::mouseClick(h.banner, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 0);
    // The host keeps the keyboard; Tab reaches the button and Enter presses it.
    EXPECT_FALSE(h.banner->hasFocus());
    h.below->setFocusPolicy(Qt::NoFocus);
    QTest::keyClick(&h.host, Qt::Key_Tab);
    EXPECT_TRUE(h.banner->button()->hasFocus());
    QTest::keyClick(h.banner->button(), Qt::Key_Return);
    EXPECT_TRUE(qbtest::waitUntil([&] { return h.opener.opened.size() == 1; }, 2000));
    // Screen readers hear what it is.
    EXPECT_EQ(h.banner->accessibleName(), QStringLiteral("Update Available"));
    EXPECT_EQ(h.banner->button()->accessibleName(), QStringLiteral("Update"));
}

} // namespace
