// Renders the statistics sheet (its week, month and year) and the achievements sheet as opened
// from the timer screen, with an empty history and with a full one, in every theme in English,
// in German, Arabic, Japanese and Hindi in one theme, and in a narrow and a wide window, into PNG
// files.
// Usage: sheet_gallery <output folder>

#include "platform/clock.h"
#include "platform/display_enumerator.h"
#include "platform/logger.h"
#include "platform/window_manager.h"
#include "root/quibora_app.h"
#include "screens/app_root.h"
#include "screens/timer_screen.h"
#include "screens/timer_screen_chips.h"
#include "widgets/kit/controls.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_ring.h"
#include "widgets/stats_ranges.h"
#include "widgets/stats_sheet.h"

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

enum class Sheet { statistics, month, year, achievements };

struct Scene {
    Sheet sheet = Sheet::statistics;
    int theme = 0;
    QString language = QStringLiteral("en");
    QSize size{1280, 800};
    bool full = true;
};

using gallery::wait;

// A week of 2, 0, 5, 0, 0, 1 and 3 sessions over three categories (one of them the user's), a
// day before the week, and four achievements unlocked.
void storeFullHistory(qb::PreferenceStore& prefs, const QDate& today) {
    struct Day {
        int daysAgo;
        int sessions;
        const char* categories;
    };
    const Day days[] = {{9, 4, "\"Reading\""},
                        {6, 2, "\"Study\""},
                        {4, 5, "\"Study\",\"Coding\""},
                        {1, 1, "\"Yoga and stretching\""},
                        {0, 3, "\"Coding\""}};
    QStringList entries;
    for (const Day& d : days) {
        const QString key = qb::dayKey(today.addDays(-d.daysAgo));
        entries.append(QStringLiteral("\"%1\":{\"date\":\"%1\",\"focusTimeMs\":%2,"
                                      "\"pomodoros\":%3,\"categories\":[%4]}")
                           .arg(key)
                           .arg(qint64(d.sessions) * 25 * 60000 + (d.daysAgo == 0 ? 900000 : 0))
                           .arg(d.sessions)
                           .arg(QLatin1String(d.categories)));
    }
    // Before the week, most of a year of working days in a repeating pattern, with focus time
    // per category, so the month and the year have something to show.
    QStringList perCategory;
    const char* names[] = {"Study", "Coding", "Reading", "Yoga and stretching"};
    for (int ago = 10; ago < 330; ++ago) {
        const int sessions = (ago * 7) % 11 < 3 ? 0 : (ago * 5) % 7;
        if (sessions == 0)
            continue;
        const QString key = qb::dayKey(today.addDays(-ago));
        const char* category = names[(ago / 9) % 4];
        entries.append(QStringLiteral("\"%1\":{\"date\":\"%1\",\"focusTimeMs\":%2,"
                                      "\"pomodoros\":%3,\"categories\":[\"%4\"]}")
                           .arg(key)
                           .arg(qint64(sessions) * 25 * 60000)
                           .arg(sessions)
                           .arg(QLatin1String(category)));
        perCategory.append(QStringLiteral("\"%1\":{\"%2\":%3}")
                               .arg(key, QLatin1String(category))
                               .arg(qint64(sessions) * 25 * 60000));
    }
    for (const Day& d : days) {
        const QString key = qb::dayKey(today.addDays(-d.daysAgo));
        const QString first = QString::fromLatin1(d.categories).section(QLatin1Char(','), 0, 0);
        perCategory.append(
            QStringLiteral("\"%1\":{%2:%3}").arg(key, first).arg(qint64(d.sessions) * 25 * 60000));
    }
    prefs.setString(QStringLiteral("focusHistory"),
                    QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}'));
    prefs.setString(QStringLiteral("focusCategoryTime"),
                    QLatin1Char('{') + perCategory.join(QLatin1Char(',')) + QLatin1Char('}'));
    prefs.setInt(QStringLiteral("totalPomodoros"), 15);
    prefs.setInt(QStringLiteral("currentStreak"), 2);
    prefs.setString(QStringLiteral("unlockedAchievements"),
                    QStringLiteral("[\"first_focus\",\"streak_3\",\"pomo_10\",\"early_bird\"]"));
}

QImage render(const Scene& s) {
    QTemporaryDir dir;
    qb::RecordingLogger log;
    const QDate today(2025, 3, 7);
    qb::FakeClock clock(QDateTime(today, QTime(10, 0)).toMSecsSinceEpoch());
    qb::AppEnvironment env;
    env.logger = &log;
    env.clock = &clock;
    env.appSupportDir = dir.path();
    env.assetsDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/data/assets");
    env.syncTime = false;
    env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
    qb::QuiboraApp app(std::move(env));

    qb::PreferenceStore& prefs = app.prefs();
    prefs.setInt(QStringLiteral("Study_theme"), s.theme);
    prefs.setString(QStringLiteral("locale"), s.language);
    prefs.setBool(QStringLiteral("isFirstLaunch"), false);
    if (s.full)
        storeFullHistory(prefs, today);

    qb::FakeWindowManager windowManager;
    qb::FakeDisplayEnumerator displays;
    displays.setDisplays({{QStringLiteral("one"), QSizeF(1920, 1080), QPointF(0, 0)}});

    qb::AppRoot root(app, windowManager, displays);
    root.resize(s.size);
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.show();
    wait(50); // the stores load
    root.afterFirstFrame();
    // Drawn off screen, where the window is never exposed and so never counts as seen.
    root.screen()->face()->setSeen(true);
    root.screen()->ring()->setSeen(true);
    qb::TimerScreen* screen = root.screen();
    if (s.sheet == Sheet::achievements)
        screen->achievementsButton()->click();
    else
        screen->streakChip()->click();
    if (auto* stats = root.findChild<qb::StatsSheet*>(); stats && s.sheet == Sheet::month)
        stats->showRange(qb::stats::Range::month);
    else if (stats && s.sheet == Sheet::year)
        stats->showRange(qb::stats::Range::year);
    wait(450); // the sheet slides up

    return gallery::picture(root);
}

QString sheetName(Sheet sheet) {
    switch (sheet) {
    case Sheet::statistics:
        return QStringLiteral("stats");
    case Sheet::month:
        return QStringLiteral("stats-month");
    case Sheet::year:
        return QStringLiteral("stats-year");
    case Sheet::achievements:
        break;
    }
    return QStringLiteral("achievements");
}

} // namespace

int main(int argc, char** argv) {
    gallery::useOffscreenByDefault();
    QApplication application(argc, argv);
    int exitCode = 0;
    const std::optional<gallery::Output> output =
        gallery::outputFromArguments("sheet_gallery <output folder>", argc, argv, exitCode);
    if (!output)
        return exitCode;
    const QDir& out = output->dir;

    int written = 0;
    const auto save = [&](const Scene& s, const QString& what) {
        const QString name =
            QStringLiteral("%1_%2_%3_%4_%5x%6.png")
                .arg(sheetName(s.sheet), s.language, QLatin1String(kThemeNames[s.theme]),
                     s.full ? QStringLiteral("full") : QStringLiteral("empty"), what)
                .arg(s.size.height());
        const QString path = out.filePath(name);
        if (!render(s).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
        ++written;
    };

    for (Sheet sheet : {Sheet::statistics, Sheet::month, Sheet::year, Sheet::achievements}) {
        // Every theme in English, empty and full.
        for (int t = 0; t < int(std::size(kThemeNames)); ++t) {
            for (bool full : {true, false}) {
                Scene s;
                s.sheet = sheet;
                s.theme = t;
                s.full = full;
                save(s, QString::number(s.size.width()));
            }
        }
        // Other scripts and directions in one theme.
        for (const char* language : {"de", "ar", "ja", "hi"}) {
            Scene s;
            s.sheet = sheet;
            s.language = QString::fromLatin1(language);
            save(s, QString::number(s.size.width()));
        }
        // The smallest window.
        for (const char* language : {"en", "ar", "ja"}) {
            Scene s;
            s.sheet = sheet;
            s.language = QString::fromLatin1(language);
            s.size = QSize(400, 500);
            save(s, QString::number(s.size.width()));
        }
    }

    std::printf("%d images written to %s\n", written, qPrintable(out.absolutePath()));
    return written > 0 ? 0 : 1;
}
