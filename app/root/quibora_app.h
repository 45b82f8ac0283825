#pragma once

#include "engagement/rating_prompt.h"
#include "engagement/update_checker.h"
#include "l10n/app_localizations.h"
#include "platform/audio_player.h"
#include "platform/clock.h"
#include "platform/desktop_motion.h"
#include "platform/do_not_disturb.h"
#include "platform/file_picker.h"
#include "platform/idle_monitor.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "platform/notifier.h"
#include "platform/screen_lock.h"
#include "platform/single_instance.h"
#include "platform/sleep_monitor.h"
#include "platform/store_review.h"
#include "platform/url_opener.h"
#include "providers/achievements_provider.h"
#include "providers/appearance_controller.h"
#include "providers/audio_provider.h"
#include "providers/away_watcher.h"
#include "providers/desktop_options.h"
#include "providers/focus_quiet.h"
#include "providers/history_provider.h"
#include "providers/motion_provider.h"
#include "providers/preference_store.h"
#include "providers/remote_control.h"
#include "providers/session_notices.h"
#include "providers/session_recorder.h"
#include "providers/settings_provider.h"
#include "providers/time_service.h"
#include "providers/timer_provider.h"
#include "root/startup_trace.h"

#include <functional>
#include <memory>

#include <QIcon>
#include <QObject>
#include <QString>

namespace qb {

// What the root needs from the outside world; the embedding entry point fills it with the real
// services, tests with fakes.
struct AppEnvironment {
    Logger* logger = nullptr;
    Clock* clock = nullptr;
    QString appSupportDir; // per-user folder for the preference file and the sounds
    QString assetsDir;     // the application's assets (data/assets)
    std::unique_ptr<KeepAwake> keepAwake;
    // Whether the screen is locked or blanked; never, when not given.
    std::unique_ptr<ScreenLock> screenLock;
    // The desktop's wish for less motion; none, when not given.
    std::unique_ptr<DesktopMotion> desktopMotion;
    // The system's preferred languages, most preferred first (QLocale::uiLanguages()).
    std::function<QStringList()> systemLanguages;
    // Audio players for the sound store, and their decoders; silent ones when not given.
    std::unique_ptr<AudioPlayerFactory> audioPlayers;
    // The file-open dialog of the sound store (the entry point gives the native one); without
    // it, adding a sound fails with a log line.
    std::unique_ptr<FilePicker> filePicker;
    // Whether to ask the time service at start (tests without a network turn it off).
    bool syncTime = true;
    // Runs the time service's and the update check's requests (the program's helper process,
    // or in this process on Windows); every request fails when not given.
    HttpsFetcher httpsFetcher;
    // Opens addresses with the desktop's handlers (store page, download); the platform's when
    // not given.
    std::unique_ptr<UrlOpener> urlOpener;
    // The update checker's options; the build's version, this system and the bounded HTTPS
    // request when left alone (previews hand in a feed).
    UpdateChecker::Options updateOptions;
    // The desktop's notifications at a session's end; none, when not given.
    std::unique_ptr<Notifier> notifier;
    // Wakes from a suspend; never, when not given.
    std::unique_ptr<SleepMonitor> sleepMonitor;
    // Holds back the desktop's notifications while focusing (when asked to); nowhere, when not
    // given.
    std::unique_ptr<DoNotDisturb> doNotDisturb;
    // How long the user has given no input; nobody tells, when not given.
    std::unique_ptr<IdleMonitor> idleMonitor;
    // The program's door for requests from outside (owned by the entry point, which claims it
    // before the root exists); without it nothing outside can steer the timer.
    SingleInstance* instance = nullptr;
    // The steps of the start, when they are traced (owned by the entry point); none otherwise.
    StartupTrace* startupTrace = nullptr;
};

// The root object: owns the stores, one of each for the whole run, each created at its first
// lookup and disposed with the root. Also owns what the whole program is drawn with (the
// appearance: palette, language, catalog, direction) and the session recorder that ties the
// timer to the other stores. Part of the core: it knows no widget.
class QuiboraApp final : public QObject {
    Q_OBJECT
public:
    explicit QuiboraApp(AppEnvironment env, QObject* parent = nullptr);
    ~QuiboraApp() override;

    PreferenceStore& prefs();
    SettingsProvider& settings();
    TimerProvider& timer();
    HistoryProvider& history();
    AchievementsProvider& achievements();
    AudioProvider& audio();
    MotionProvider& motion();
    AppearanceController& appearance();
    SessionRecorder& sessionRecorder();
    // The engagement prompts: the update check (once per run, from the "updateFeedHost" setting
    // or the build's default host) and the rating prompt with the platform's store.
    UpdateChecker& updateChecker();
    RatingPrompt& ratingPrompt();
    // Beside the desktop: the user's tray and notification choices, the notification at a
    // session's end, and the commands from outside (the tray menu and other programs).
    DesktopOptions& desktopOptions();
    SessionNotices& sessionNotices();
    FocusQuiet& focusQuiet();
    // Time away from a running focus session, and the focus that starts when the user is back.
    AwayWatcher& awayWatcher();
    RemoteControl& remoteControl();
    StoreReviewService& storeReview();
    UrlOpener& urlOpener();
    // The program's logo (assets "logo.png" and "logo@2x.png").
    QIcon logo();

    Logger& logger() { return *_env.logger; }
    Clock& clock() { return *_env.clock; }
    ScreenLock& screenLock() { return *_env.screenLock; }
    DesktopMotion& desktopMotion() { return *_env.desktopMotion; }
    SleepMonitor& sleepMonitor() { return *_env.sleepMonitor; }
    Notifier& notifier() { return *_env.notifier; }
    const AppEnvironment& environment() const { return _env; }
    StartupTrace& startupTrace() { return _env.startupTrace ? *_env.startupTrace : _noTrace; }

    // The window's first frame is on screen: the work held back for it (the time service's
    // request) starts.
    void afterFirstFrame();

    // Releases the sound players and lets the sound back end close its streams through the
    // event loop. Runs when the application is about to quit.
    void releaseAudio();

private:
    const HttpsFetcher& httpsFetcher();
    QString systemLanguage() const;

    AppEnvironment _env;
    StartupTrace _noTrace{nullptr};
    bool _firstFrameShown = false;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<SettingsProvider> _settings;
    std::unique_ptr<TimerProvider> _timer;
    std::unique_ptr<TimeService> _timeService;
    std::unique_ptr<HistoryProvider> _history;
    std::unique_ptr<AchievementsProvider> _achievements;
    std::unique_ptr<AudioProvider> _audio;
    std::unique_ptr<MotionProvider> _motion;
    std::unique_ptr<AppearanceController> _appearance;
    std::unique_ptr<SessionRecorder> _recorder;
    std::unique_ptr<UpdateChecker> _updateChecker;
    std::unique_ptr<StoreReviewService> _storeReview;
    std::unique_ptr<RatingPrompt> _ratingPrompt;
    std::unique_ptr<DesktopOptions> _desktopOptions;
    std::unique_ptr<SessionNotices> _sessionNotices;
    std::unique_ptr<FocusQuiet> _focusQuiet;
    std::unique_ptr<AwayWatcher> _awayWatcher;
    std::unique_ptr<NullSingleInstance> _noInstance;
    std::unique_ptr<RemoteControl> _remoteControl;
};

} // namespace qb
