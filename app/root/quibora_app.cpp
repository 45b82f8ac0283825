#include "quibora_app.h"

#include "build_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIconEngine>
#include <QLocale>
#include <QPainter>
#include <QTimer>

namespace qb {

QuiboraApp::QuiboraApp(AppEnvironment env, QObject* parent)
    : QObject(parent), _env(std::move(env)) {
    if (!_env.keepAwake)
        _env.keepAwake = std::make_unique<NullKeepAwake>();
    if (!_env.screenLock)
        _env.screenLock = std::make_unique<NullScreenLock>();
    if (!_env.desktopMotion)
        _env.desktopMotion = std::make_unique<NullDesktopMotion>();
    if (!_env.audioPlayers)
        _env.audioPlayers = createSilentPlayers(QStringLiteral("No sound output was given"));
    if (!_env.filePicker)
        _env.filePicker = std::make_unique<NoFilePicker>();
    if (!_env.notifier)
        _env.notifier = std::make_unique<NullNotifier>();
    if (!_env.doNotDisturb)
        _env.doNotDisturb = std::make_unique<NullDoNotDisturb>();
    if (!_env.sleepMonitor)
        _env.sleepMonitor = std::make_unique<NullSleepMonitor>();
    if (!_env.idleMonitor)
        _env.idleMonitor = std::make_unique<NullIdleMonitor>();
    // Back from a suspend: a session whose end passed finishes now, once, and "today" moves on
    // if the night went by.
    connect(_env.sleepMonitor.get(), &SleepMonitor::resumed, this, [this] {
        timer().checkDate();
        timer().tick();
        history().checkDate();
    });
    if (!_env.systemLanguages)
        _env.systemLanguages = [] { return QLocale::system().uiLanguages(); };
    // Audio is released before Qt's exit-time clean-up: PulseAudio's threads must see their
    // streams close first, or libpulse can abort.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuiboraApp::releaseAudio);
    // The settings store comes first: the root itself reads it.
    settings();
}

void QuiboraApp::releaseAudio() {
    if (!_audio)
        return;
    _audio->dispose();
    // The players handed their outputs to the event loop for deletion: delete them now, which
    // closes the streams, then give what the sound server posts back one turn of a loop of our
    // own. Nothing waits by spinning.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop settle;
    QTimer::singleShot(0, &settle, &QEventLoop::quit);
    settle.exec();
}

QuiboraApp::~QuiboraApp() {
    // Stores go in reverse order of creation; the preference store last, so it can flush.
    // The prompts first: they hold on to the preference store and the opener.
    _remoteControl.reset();
    _awayWatcher.reset();
    // The desktop gets its notifications back before anything else ends.
    _focusQuiet.reset();
    _sessionNotices.reset();
    _desktopOptions.reset();
    _ratingPrompt.reset();
    _storeReview.reset();
    _updateChecker.reset();
    // The recorder next: it takes its callbacks back from the engine.
    _recorder.reset();
    if (_timer)
        _timer->dispose();
    _appearance.reset();
    if (_audio)
        _audio->dispose();
    _audio.reset();
    _achievements.reset();
    _motion.reset();
    _history.reset();
    _timeService.reset();
    _timer.reset();
    _settings.reset();
    if (_prefs)
        _prefs->flush();
}

QString QuiboraApp::systemLanguage() const {
    return resolvePreferredLanguage(_env.systemLanguages());
}

PreferenceStore& QuiboraApp::prefs() {
    if (!_prefs)
        _prefs = std::make_unique<PreferenceStore>(_env.appSupportDir + QLatin1Char('/') +
                                                       QString::fromUtf8(DataLocation::kFileName),
                                                   *_env.logger);
    return *_prefs;
}

SettingsProvider& QuiboraApp::settings() {
    if (!_settings)
        _settings =
            std::make_unique<SettingsProvider>(prefs(), [this] { return systemLanguage(); });
    return *_settings;
}

TimerProvider& QuiboraApp::timer() {
    if (!_timer)
        _timer = std::make_unique<TimerProvider>(prefs(), clock(), *_env.keepAwake);
    return *_timer;
}

HistoryProvider& QuiboraApp::history() {
    if (!_history) {
        if (_env.syncTime)
            _timeService = std::make_unique<TimeService>(httpsFetcher());
        if (_timeService && !_firstFrameShown)
            _timeService->holdRequests();
        _history =
            std::make_unique<HistoryProvider>(prefs(), clock(), logger(), _timeService.get());
    }
    return *_history;
}

void QuiboraApp::afterFirstFrame() {
    _firstFrameShown = true;
    if (_timeService)
        _timeService->releaseRequests();
}

const HttpsFetcher& QuiboraApp::httpsFetcher() {
    if (!_env.httpsFetcher)
        _env.httpsFetcher = [](const QUrl&, const QByteArray&, const FetchLimits&, QObject* context,
                               std::function<void(const FetchResult&)> done) {
            QTimer::singleShot(0, context, [done = std::move(done)] {
                FetchResult r;
                r.error = QStringLiteral("No way to make HTTPS requests was given");
                if (done)
                    done(r);
            });
        };
    return _env.httpsFetcher;
}

UrlOpener& QuiboraApp::urlOpener() {
    if (!_env.urlOpener)
        _env.urlOpener = createPlatformUrlOpener();
    return *_env.urlOpener;
}

UpdateChecker& QuiboraApp::updateChecker() {
    if (!_updateChecker) {
        // Read when the check starts, after the settings have loaded.
        auto feedHost = [this] {
            return prefs()
                .getString(QString::fromLatin1(UpdateChecker::kHostKey))
                .value_or(QString::fromUtf8(build::kDefaultUpdateFeedHost));
        };
        _updateChecker = std::make_unique<UpdateChecker>(httpsFetcher(), urlOpener(), feedHost,
                                                         _env.updateOptions);
    }
    return *_updateChecker;
}

StoreReviewService& QuiboraApp::storeReview() {
    if (!_storeReview)
        _storeReview = createPlatformStoreReview(urlOpener());
    return *_storeReview;
}

RatingPrompt& QuiboraApp::ratingPrompt() {
    if (!_ratingPrompt)
        _ratingPrompt = std::make_unique<RatingPrompt>(prefs(), storeReview(),
                                                       sessionRecorder().completedSessionCounter());
    return *_ratingPrompt;
}

namespace {

// An icon of image files that are read when it is first drawn: adding a file to a plain icon
// decodes it at once, and the first image read loads every image format plug-in, which has no
// place before the first frame for a logo that only a dialog shows.
class FilesReadWhenDrawn final : public QIconEngine {
public:
    explicit FilesReadWhenDrawn(QList<std::pair<QString, QSize>> files)
        : _files(std::move(files)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new FilesReadWhenDrawn(_files); }

private:
    const QIcon& icon() {
        if (!_icon) {
            _icon.emplace();
            for (const auto& [path, size] : _files)
                _icon->addFile(path, size);
        }
        return *_icon;
    }

    QList<std::pair<QString, QSize>> _files;
    std::optional<QIcon> _icon;
};

} // namespace

QIcon QuiboraApp::logo() {
    const QDir assets(_env.assetsDir);
    return QIcon(new FilesReadWhenDrawn({
        {assets.filePath(QStringLiteral("logo.png")), QSize(64, 64)},
        {assets.filePath(QStringLiteral("logo@2x.png")), QSize(128, 128)},
    }));
}

AchievementsProvider& QuiboraApp::achievements() {
    if (!_achievements) {
        // The daily goal is reached when today's sessions meet the current category's goal.
        _achievements = std::make_unique<AchievementsProvider>(prefs(), clock(), logger(), [this] {
            const int goal = settings().dailyGoal();
            return goal > 0 && history().todayPomodoros() >= goal;
        });
    }
    return *_achievements;
}

AudioProvider& QuiboraApp::audio() {
    if (!_audio)
        _audio =
            std::make_unique<AudioProvider>(prefs(), logger(), *_env.audioPlayers, *_env.filePicker,
                                            _env.appSupportDir, _env.assetsDir);
    return *_audio;
}

DesktopOptions& QuiboraApp::desktopOptions() {
    if (!_desktopOptions)
        _desktopOptions = std::make_unique<DesktopOptions>(prefs());
    return *_desktopOptions;
}

FocusQuiet& QuiboraApp::focusQuiet() {
    if (!_focusQuiet) {
        _focusQuiet =
            std::make_unique<FocusQuiet>(timer(), desktopOptions(), prefs(), *_env.doNotDisturb);
        sessionNotices().silencesFocus = [this] {
            return _focusQuiet->available() && desktopOptions().silenceWhileFocusing();
        };
    }
    return *_focusQuiet;
}

AwayWatcher& QuiboraApp::awayWatcher() {
    if (!_awayWatcher) {
        // The recorder first: its start of the next session comes before the watcher's wait.
        SessionRecorder& recorder = sessionRecorder();
        _awayWatcher = std::make_unique<AwayWatcher>(timer(), settings(), desktopOptions(),
                                                     *_env.idleMonitor, clock());
        recorder.focusWaitsForReturn = [this] { return _awayWatcher->focusWaitsForReturn(); };
        sessionNotices().followAway(*_awayWatcher);
    }
    return *_awayWatcher;
}

SessionNotices& QuiboraApp::sessionNotices() {
    if (!_sessionNotices) {
        _sessionNotices = std::make_unique<SessionNotices>(timer(), appearance(), desktopOptions(),
                                                           *_env.notifier);
        _sessionNotices->nextStartsByItself = [this](bool wasBreak) {
            return sessionRecorder().startsNextByItself(wasBreak);
        };
    }
    return *_sessionNotices;
}

RemoteControl& QuiboraApp::remoteControl() {
    if (!_remoteControl) {
        SingleInstance* instance = _env.instance;
        if (!instance) {
            _noInstance = std::make_unique<NullSingleInstance>();
            instance = _noInstance.get();
        }
        _remoteControl = std::make_unique<RemoteControl>(timer(), settings(), audio(), *instance);
    }
    return *_remoteControl;
}

MotionProvider& QuiboraApp::motion() {
    if (!_motion)
        _motion = std::make_unique<MotionProvider>(prefs(), *_env.desktopMotion);
    return *_motion;
}

AppearanceController& QuiboraApp::appearance() {
    if (!_appearance)
        _appearance = std::make_unique<AppearanceController>(settings());
    return *_appearance;
}

SessionRecorder& QuiboraApp::sessionRecorder() {
    if (!_recorder)
        _recorder = std::make_unique<SessionRecorder>(timer(), settings(), history(),
                                                      achievements(), audio(), prefs());
    return *_recorder;
}

} // namespace qb
