// Renders the update notice, the rating dialog and the question after time away ("Away for 12
// minutes", over a running session) over the timer screen, in every theme in
// English and in German, Arabic and Japanese in the first theme, into PNG files.
// Usage: engagement_gallery <output folder> [width height]

#include "platform/clock.h"
#include "platform/display_enumerator.h"
#include "platform/logger.h"
#include "platform/url_opener.h"
#include "platform/window_manager.h"
#include "root/quibora_app.h"
#include "screens/app_root.h"
#include "screens/timer_screen.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_ring.h"

#include "gallery_support.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kThemeNames[] = {"midnight", "ocean",  "forest",    "sunset",
                                       "lavender", "rose",   "coffee",    "arctic",
                                       "neon",     "cherry", "blackWhite"};

// Nothing is opened from a gallery.
class NoOpener final : public qb::UrlOpener {
public:
    void open(const QString&, Done done) override {
        if (done)
            done(false);
    }
};

using gallery::wait;

enum class Prompt { Banner, RateDialog, Away };

QImage render(int theme, const QString& language, Prompt prompt, QSize size) {
    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock(QDateTime(QDate(2025, 3, 7), QTime(10, 0)).toMSecsSinceEpoch());
    qb::AppEnvironment env;
    env.logger = &log;
    env.clock = &clock;
    env.appSupportDir = dir.path();
    env.assetsDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/data/assets");
    env.syncTime = false;
    env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
    env.urlOpener = std::make_unique<NoOpener>();
    // A feed that offers a newer version, handed in instead of fetched.
    env.updateOptions.fetch = [](const QUrl&, std::function<void(const qb::FetchResult&)> done) {
        qb::FetchResult r;
        r.kind = qb::FetchResult::Kind::Body;
        r.status = 200;
        r.body = "<?xml version=\"1.0\"?><rss version=\"2.0\" "
                 "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
                 "<item><enclosure url=\"https://downloads.invalid/quibora-9.0.0.tar.gz\" "
                 "sparkle:version=\"9.0.0\"/></item></channel></rss>";
        QTimer::singleShot(0, [done, r] { done(r); });
    };
    qb::QuiboraApp app(std::move(env));
    qb::PreferenceStore& prefs = app.prefs();
    prefs.setInt(QStringLiteral("Study_theme"), theme);
    prefs.setString(QStringLiteral("locale"), language);
    prefs.setBool(QStringLiteral("isFirstLaunch"), false);
    prefs.setInt(QStringLiteral("timerTotalSeconds"), 1500);
    prefs.setInt(QStringLiteral("timerRemainingSeconds"), 1500);
    if (prompt == Prompt::Banner)
        prefs.setString(QStringLiteral("updateFeedHost"), QStringLiteral("updates.invalid"));
    else
        prefs.setInt(QStringLiteral("totalCompletedSessions"), 5);

    qb::FakeWindowManager windowManager;
    qb::FakeDisplayEnumerator displays;
    displays.setDisplays({{QStringLiteral("one"), QSizeF(1920, 1080), QPointF(0, 0)}});
    qb::AppRoot root(app, windowManager, displays);
    root.resize(size);
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.show();
    wait(50); // the stores load
    root.afterFirstFrame();
    // Drawn off screen, where the window is never exposed and so never counts as seen.
    root.screen()->face()->setSeen(true);
    root.screen()->ring()->setSeen(true);
    if (prompt == Prompt::RateDialog)
        emit app.sessionRecorder().focusSessionRecorded();
    if (prompt == Prompt::Away) {
        app.timer().toggleTimer();
        emit app.awayWatcher().awayEnded(12);
    }
    wait(700); // the fade, the dialog's opening and the mouth settle

    return gallery::picture(root);
}

} // namespace

int main(int argc, char** argv) {
    gallery::useOffscreenByDefault();
    QApplication application(argc, argv);
    int exitCode = 0;
    const std::optional<gallery::Output> output = gallery::outputFromArguments(
        "engagement_gallery <output folder> [width height]", argc, argv, exitCode);
    if (!output)
        return exitCode;
    const QDir& out = output->dir;
    const QSize size = output->size;
    int failures = 0;
    const auto save = [&](int theme, const QString& language, Prompt prompt) {
        const QString name = QStringLiteral("%1_%2_%3.png")
                                 .arg(prompt == Prompt::Banner       ? QStringLiteral("update")
                                      : prompt == Prompt::RateDialog ? QStringLiteral("rate")
                                                                     : QStringLiteral("away"),
                                      language, QLatin1String(kThemeNames[theme]));
        if (!render(theme, language, prompt, size).save(out.filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            ++failures;
        }
    };
    for (Prompt prompt : {Prompt::Banner, Prompt::RateDialog, Prompt::Away}) {
        for (int t = 0; t < int(std::size(kThemeNames)); ++t)
            save(t, QStringLiteral("en"), prompt);
        for (const char* lang : {"de", "ar", "ja"})
            save(0, QString::fromLatin1(lang), prompt);
    }
    return failures == 0 ? 0 : 1;
}
