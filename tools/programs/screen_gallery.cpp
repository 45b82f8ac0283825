// Renders the timer screen in every theme and in several languages, and in a few situations
// (break, two displays, the monitor chooser, an unlock notice, a small window), into PNG files.
// Usage: screen_gallery <output folder> [width height]

#include "platform/clock.h"
#include "platform/display_enumerator.h"
#include "platform/logger.h"
#include "platform/window_manager.h"
#include "root/quibora_app.h"
#include "screens/achievement_toast.h"
#include "screens/app_root.h"
#include "screens/sound_button.h"
#include "screens/timer_screen.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/toast_queue.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_ring.h"

#include "gallery_support.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kThemeNames[] = {"midnight", "ocean",  "forest",    "sunset",
                                       "lavender", "rose",   "coffee",    "arctic",
                                       "neon",     "cherry", "blackWhite"};

struct Scene {
    int theme = 0; // position in the theme order
    QString language = QStringLiteral("en");
    QSize size{1280, 800};
    bool running = true;
    bool isBreak = false;
    bool twoDisplays = false;
    bool fullscreen = false;
    bool monitorChooser = false;
    bool toast = false;
    bool unreadableFile = false;   // a folder in the preference file's place
    bool unwritableFolder = false; // the data folder cannot be made: every save fails
    bool firstStart = false;       // the language question of a first start is open
    QString sound;                 // the chosen sound's id; none when empty
    double volume = 0.5;
    bool volumeBar = false; // the chosen sound tapped again: the bar opens
};

using gallery::wait;

void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
}

QImage render(const Scene& s) {
    QTemporaryDir dir;
    qb::RecordingLogger log;
    if (s.unreadableFile)
        QDir(dir.path()).mkpath(QStringLiteral("preferences.json"));
    // A file where a folder of the path should be: nothing there can ever be written.
    if (s.unwritableFolder) {
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        blocker.open(QIODevice::WriteOnly);
    }
    // A fixed morning, so the history below always has the same days.
    qb::FakeClock clock(QDateTime(QDate(2025, 3, 7), QTime(10, 0)).toMSecsSinceEpoch());
    qb::AppEnvironment env;
    env.logger = &log;
    env.clock = &clock;
    env.appSupportDir =
        s.unwritableFolder ? dir.filePath(QStringLiteral("blocker/Quibora")) : dir.path();
    // The assets as built: the icon font is copied there.
    env.assetsDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/data/assets");
    env.syncTime = false;
    env.systemLanguages = [] { return QStringList{QStringLiteral("en")}; };
    qb::QuiboraApp app(std::move(env));

    // Stored state that the stores load: the theme and language, a session 14:37 from its end,
    // and five working days with two sessions today.
    qb::PreferenceStore& prefs = app.prefs();
    prefs.setInt(QStringLiteral("Study_theme"), s.theme);
    prefs.setString(QStringLiteral("locale"), s.language);
    prefs.setBool(QStringLiteral("isFirstLaunch"), s.firstStart);
    prefs.setInt(QStringLiteral("timerTotalSeconds"), s.isBreak ? 300 : 1500);
    prefs.setInt(QStringLiteral("timerRemainingSeconds"), s.isBreak ? 212 : 877);
    prefs.setBool(QStringLiteral("timerIsBreak"), s.isBreak);
    QString history = QStringLiteral("{");
    for (int d = 4; d >= 0; --d) {
        const QString day = qb::dayKey(QDate(2025, 3, 7).addDays(-d));
        const int sessions = d == 0 ? 2 : 3;
        history += QStringLiteral("\"%1\":{\"date\":\"%1\",\"focusTimeMs\":%2,\"pomodoros\":%3,"
                                  "\"categories\":[\"Study\"]}%4")
                       .arg(day)
                       .arg(sessions * 1500000)
                       .arg(sessions)
                       .arg(d == 0 ? QString() : QStringLiteral(","));
    }
    prefs.setString(QStringLiteral("focusHistory"), history + QLatin1Char('}'));
    if (!s.sound.isEmpty())
        prefs.setString(QStringLiteral("selectedSoundId"), s.sound);
    prefs.setDouble(QStringLiteral("soundVolume"), s.volume);

    qb::FakeWindowManager windowManager;
    qb::FakeDisplayEnumerator displays;
    QList<qb::Display> list{{QStringLiteral("one"), QSizeF(1920, 1080), QPointF(0, 0)}};
    if (s.twoDisplays)
        list.append({QStringLiteral("two"), QSizeF(2560, 1440), QPointF(1920, 0)});
    displays.setDisplays(list);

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
    if (s.running)
        app.timer().toggleTimer();
    if (s.fullscreen)
        press(screen, Qt::Key_F);
    if (s.monitorChooser)
        press(screen, Qt::Key_M);
    if (s.toast) {
        const qb::AppColors c = qb::AppTheme::colorsFor(app.settings().currentTheme());
        screen->toasts()->show(new qb::AchievementToast(app.achievements().achievements().first(),
                                                        app.appearance().strings(), c),
                               c.accent);
    }
    if (s.volumeBar) {
        wait(200); // the row follows the stores
        if (auto* row = screen->findChild<qb::SoundButton*>()) {
            const QList<qb::IconButton*> buttons = row->buttons();
            for (int i = 0; i < buttons.size(); ++i)
                if (row->isHighlighted(i))
                    buttons.at(i)->click();
        }
    }
    wait(s.monitorChooser || s.toast || s.unreadableFile || s.unwritableFolder
             ? 600
             : 450); // sheets, notices and the mouth settle

    return gallery::picture(root);
}

} // namespace

int main(int argc, char** argv) {
    gallery::useOffscreenByDefault();
    QApplication application(argc, argv);
    int exitCode = 0;
    const std::optional<gallery::Output> output = gallery::outputFromArguments(
        "screen_gallery <output folder> [width height]", argc, argv, exitCode);
    if (!output)
        return exitCode;
    const QDir& out = output->dir;
    const QSize size = output->size;

    int written = 0;
    const auto save = [&](const QString& name, const Scene& s) {
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!render(s).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
        ++written;
    };

    for (const char* language : {"en", "de", "ar", "ja"}) {
        for (int t = 0; t < int(std::size(kThemeNames)); ++t) {
            Scene s;
            s.theme = t;
            s.language = QString::fromLatin1(language);
            s.size = size;
            save(QStringLiteral("%1_%2").arg(s.language, QLatin1String(kThemeNames[t])), s);
        }
    }

    // Situations, in English, Arabic and Japanese.
    for (const char* language : {"en", "ar", "ja"}) {
        const QString lang = QString::fromLatin1(language);
        Scene stopped;
        stopped.language = lang;
        stopped.running = false;
        stopped.size = size;
        save(lang + QStringLiteral("_stopped"), stopped);
        Scene pause = stopped;
        pause.isBreak = true;
        pause.theme = 2;
        save(lang + QStringLiteral("_break"), pause);
        Scene monitors = stopped;
        monitors.twoDisplays = true;
        monitors.fullscreen = true;
        save(lang + QStringLiteral("_two_displays_fullscreen"), monitors);
        Scene chooser = monitors;
        chooser.fullscreen = false;
        chooser.monitorChooser = true;
        save(lang + QStringLiteral("_monitor_chooser"), chooser);
        Scene toast = stopped;
        toast.theme = 3;
        toast.toast = true;
        save(lang + QStringLiteral("_toast"), toast);
        Scene unsaved = stopped;
        unsaved.theme = 5;
        unsaved.unreadableFile = true;
        save(lang + QStringLiteral("_changes_not_saved"), unsaved);
        Scene firstStart = unsaved;
        firstStart.firstStart = true;
        save(lang + QStringLiteral("_changes_not_saved_first_start"), firstStart);
        Scene failing = stopped;
        failing.theme = 1;
        failing.unwritableFolder = true;
        save(lang + QStringLiteral("_save_failed"), failing);
        Scene sound = stopped;
        sound.sound = QStringLiteral("ocean_waves");
        sound.volume = 0.6;
        sound.volumeBar = true;
        save(lang + QStringLiteral("_sound_volume"), sound);
        Scene muted = sound;
        muted.theme = 7;
        muted.sound = QStringLiteral("rain");
        muted.volume = 0;
        save(lang + QStringLiteral("_sound_muted"), muted);
        // The smallest window, in focus and in a break (the mascot must not move), and with
        // the monitor button's wider corner row.
        Scene small = stopped;
        small.size = QSize(400, 500);
        save(lang + QStringLiteral("_small"), small);
        Scene smallBreak = small;
        smallBreak.isBreak = true;
        save(lang + QStringLiteral("_small_break"), smallBreak);
        Scene smallTwo = small;
        smallTwo.twoDisplays = true;
        save(lang + QStringLiteral("_small_two_displays"), smallTwo);
    }

    std::printf("%d images written to %s\n", written, qPrintable(out.absolutePath()));
    return written > 0 ? 0 : 1;
}
