// Renders the break screen into PNG files: gentle and firm (before and after "Skip break"
// appears) in every theme in English, and in German, Arabic and Japanese in one theme.
// Usage: break_gallery <output folder> [width height]
#include "l10n/language_fonts.h"
#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/appearance_controller.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "screens/break_screen.h"
#include "widgets/kit/icon_font.h"

#include "gallery_support.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr const char* kThemeNames[] = {"midnight", "ocean",  "forest",    "sunset",
                                       "lavender", "rose",   "coffee",    "arctic",
                                       "neon",     "cherry", "blackWhite"};

enum class Shot { Gentle, FirmAtFirst, FirmLater };
constexpr std::pair<Shot, const char*> kShots[] = {
    {Shot::Gentle, "gentle"}, {Shot::FirmAtFirst, "firm"}, {Shot::FirmLater, "firm_later"}};

QImage render(Shot shot, int theme, const QString& language, QSize size, const QFont& baseFont) {
    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock(1'741'341'600'000);
    qb::NullKeepAwake keepAwake;
    qb::PreferenceStore prefs(dir.filePath(QStringLiteral("preferences.json")), log);
    prefs.setInt(QStringLiteral("Study_theme"), theme);
    prefs.setString(QStringLiteral("locale"), language);
    qb::SettingsProvider settings(prefs, [] { return QStringLiteral("en"); });
    qb::TimerProvider timer(prefs, clock, keepAwake);
    gallery::wait(20);
    // A break 1 min 48 s in.
    timer.toggleTimer();
    clock.advanceMs(qint64(timer.totalSeconds()) * 1000);
    timer.tick();
    timer.toggleTimer();
    clock.advanceMs(108'000);
    timer.tick();
    qb::AppearanceController appearance(settings);
    gallery::wait(20);
    QApplication::setLayoutDirection(appearance.layoutDirection());
    QApplication::setFont(qb::fontForLanguage(baseFont, appearance.languageCode()));

    const qb::BreakHold hold = shot == Shot::Gentle ? qb::BreakHold::Gentle : qb::BreakHold::Firm;
    qb::BreakScreen view(appearance, timer, hold, settings.focusDuration());
    view.setDelays(shot == Shot::FirmLater ? 1 : 60'000, 3'000);
    view.resize(size);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    gallery::wait(shot == Shot::FirmLater ? 200 : 100);
    return gallery::picture(view);
}

} // namespace

int main(int argc, char** argv) {
    gallery::useOffscreenByDefault();
    QApplication application(argc, argv);
    int exitCode = 0;
    const std::optional<gallery::Output> output = gallery::outputFromArguments(
        "break_gallery <output folder> [width height]", argc, argv, exitCode);
    if (!output)
        return exitCode;
    qb::IconFont::load(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/../bin/data/assets"));
    const QFont baseFont = QApplication::font();
    int written = 0;
    const auto save = [&](Shot shot, const char* name, int theme, const QString& language) {
        const QString path = output->dir.filePath(
            QStringLiteral("%1_%2_break_%3.png")
                .arg(language, QLatin1String(kThemeNames[theme]), QLatin1String(name)));
        if (!render(shot, theme, language, output->size, baseFont).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
        ++written;
    };
    for (const auto& [shot, name] : kShots) {
        for (int t = 0; t < int(std::size(kThemeNames)); ++t)
            save(shot, name, t, QStringLiteral("en"));
        for (const char* language : {"de", "ar", "ja"})
            save(shot, name, 0, QString::fromLatin1(language));
    }
    std::printf("%d images written to %s\n", written, qPrintable(output->dir.path()));
    return written == 3 * 14 ? 0 : 1;
}
