#pragma once

#include "engagement/rating_prompt.h"
#include "engagement/update_checker.h"
#include "l10n/app_localizations.h"
#include "platform/display_enumerator.h"
#include "platform/window_manager.h"
#include "providers/achievements_provider.h"
#include "providers/appearance_controller.h"
#include "providers/audio_provider.h"
#include "providers/history_provider.h"
#include "providers/session_recorder.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"

#include <functional>

#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScrollArea;

namespace qb {

class BottomSheet;
class QuiboraApp;
class CaptionButtons;
class CategoryChip;
class AwayWatcher;
class CenteredDialog;
class DesktopOptions;
class FocusQuiet;
class CrossFadeSlot;
class IconButton;
class PomodoroCounter;
class QuiboFace;
class QuiboRing;
class SoundButton;
class StreakChip;
class SaveNotice;
class ToastQueue;
class UpdateBanner;
class WrappedText;

// The program's only screen: the mascot with the remaining time, the day's sessions, the streak
// and the category, the sound control, and the window's buttons. It turns keys into timer
// commands and shows what the session recorder reports of finished sessions. Sheets open
// over it.
//
// While a session runs the timer notifies when the shown second changes and as often as the
// screen asks for progress (setProgressStepMs); the screen then only hands the new progress and
// digits to the ring and the face, which repaint what changed on screen.
class TimerScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMascotShare = 0.4; // of the window's height
    static constexpr int kMascotMin = 220;
    static constexpr int kMascotMax = 450;
    static constexpr int kMascotFloor = 150; // smallest it becomes to avoid scrolling
    static constexpr int kCounterGap = 30;
    static constexpr int kEdgeMargin = 16;
    static constexpr int kCrossFadeMs = 400;
    static constexpr int kFullscreenPauseMs = 50;
    static constexpr int kToastMs = 3000;
    // The notice that this run's changes cannot be saved stays longer: it asks to be read.
    static constexpr int kNoticeMs = 6000;
    static constexpr int kNoticePx = 14;
    static constexpr int kFirstLaunchRetryMs = 100;

    // The stores the screen shows and drives, and the recorder and prompts it listens to.
    struct Stores {
        AppearanceController& appearance;
        TimerProvider& timer;
        SettingsProvider& settings;
        HistoryProvider& history;
        AchievementsProvider& achievements;
        AudioProvider& audio;
        SessionRecorder& recorder;
        UpdateChecker& updates;
        RatingPrompt& rating;

        // All of them from the root.
        static Stores of(QuiboraApp& app);
    };

    // The stores, the window manager and the display enumerator must outlive the screen.
    TimerScreen(const Stores& stores, const QIcon& logo, WindowManager& windowManager,
                DisplayEnumerator& displays, QWidget* parent = nullptr);
    ~TimerScreen() override;

    // The work that runs once after the first frame: the early-bird check, the timer callbacks
    // and the first-launch check, in that order.
    void afterFirstFrame();

    // The system's preferred languages, most preferred first (QLocale::uiLanguages() unless
    // set): the first-launch question starts on the first of them, and the settings show it
    // while no language is chosen.
    void setSystemLanguages(std::function<QStringList()> systemLanguages);
    // The silencing of the desktop's notifications while focusing, offered in the settings
    // sheet; none unless set. Both must outlive the screen.
    void setFocusQuiet(FocusQuiet& quiet, DesktopOptions& options);
    // Time away: the question on the user's return opens over the screen, and the settings
    // sheet has the rows for it where the idle time can be told. Must outlive the screen.
    void setAwayWatcher(AwayWatcher& away);

    // Side of the mascot square for a window height.
    static int mascotSide(int windowHeight);

    // Whether anyone can see the screen's mascot. Unseen, the face and ring take no frames and
    // the timer wakes only for the seconds; in sight, as often as the ring's arms move a step.
    void setSeen(bool seen);

    // What the screen shows, for tests and probes.
    bool isFullscreen() const { return _isFullscreen; }
    int displayCount() const { return _displayCount; }
    QuiboRing* ring() const { return _ring; }
    QuiboFace* face() const { return _face; }
    PomodoroCounter* counter() const { return _counter; }
    StreakChip* streakChip() const { return _streak; }
    CategoryChip* categoryChip() const { return _category; }
    CaptionButtons* captionButtons() const { return _caption; }
    IconButton* closeButton() const;
    IconButton* achievementsButton() const { return _achievementsButton; }
    IconButton* monitorButton() const { return _monitorButton; }
    IconButton* fullscreenButton() const { return _fullscreenButton; }
    IconButton* settingsButton() const { return _settingsButton; }
    // The break chip or the sound control, whichever is (or is becoming) visible.
    QWidget* bottomChip() const;
    WrappedText* keyboardHints() const { return _hints; }
    ToastQueue* toasts() const { return _toasts; }
    // The notice shown while changes cannot be saved (hidden otherwise).
    SaveNotice* saveNotice() const { return _saveNotice; }
    UpdateBanner* updateBanner() const { return _updateBanner; }
    // The rating dialog while it is open, else null.
    CenteredDialog* rateDialog() const;
    // The question of time away while it is open, else null.
    CenteredDialog* awayDialog() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The constructor's steps: the widgets of each region, then what they follow.
    void buildCentre();
    void buildTopRow();
    void buildBottomAndOverlays();
    void followStores();
    void followWindow();

    // Start-up and the timer's callbacks (the recorder does the work).
    void _registerTimerCallback();
    void _checkFirstLaunch();
    void _checkRatePrompt();

    // Keys; true when the key was one of the screen's.
    bool _handleKeyEvent(QKeyEvent* event);
    void resetFocusSession();
    void onFaceLongPress();

    // Window and displays.
    void _toggleFullscreen();
    void _showMonitorPicker();
    void _checkDisplayCount();
    void setFullscreenFlag(bool fullscreen);
    void focusBack();

    // Sheets and notices.
    void _showSettingsSheet();
    void _showStatsSheet();
    void _showAchievementsSheet();
    void _showCategoryPicker();
    void _showFirstLaunchLanguagePicker();
    void _showLanguagePickerDialog(const AppColors& colors);
    void _showAchievementToast(const Achievement& achievement);
    // Shows, updates or hides the notice that changes are not being saved.
    void showSaveState();
    // A picked file that is no sound, or a chosen sound whose file is gone.
    void showSoundRefused(const QString& fileName);
    void showSoundMissing(const QString& playingInstead);
    // A short notice in the card's colours along the bottom edge.
    void showNotice(const QString& message);
    void _showRateDialog();
    void showAwayDialog(int minutes);
    BottomSheet* openSheet(QWidget* content, bool fullHeight);

    // Keeping the view in step with the stores.
    void onTimerChanged();
    // Tells the timer how often the ring needs the progress (see setSeen).
    void planProgressTicks();
    void onSessionStateChanged();
    // Shows the timer's running and break state on the face and the category chip.
    void applySessionState();
    void onStoresChanged();
    void applyColors();
    void applyTexts();
    void showBottomChip(bool animate);
    void placeChildren();
    // The steps of placeChildren: the top row (returns its bottom), the bottom controls
    // (returns their top) and the centre in the band between them.
    int placeTopRow();
    int placeBottom();
    void placeCentre(const QRect& band);
    // A child placed by a rectangle laid out from the leading edge.
    void placeLogical(QWidget* widget, const QRect& logical);

    AppearanceController& _appearance;
    std::function<QStringList()> _systemLanguages;
    FocusQuiet* _quiet = nullptr;
    DesktopOptions* _desktopOptions = nullptr;
    AwayWatcher* _away = nullptr;
    TimerProvider& _timer;
    SettingsProvider& _settings;
    HistoryProvider& _history;
    AchievementsProvider& _achievements;
    AudioProvider& _audio;
    SessionRecorder& _recorder;
    UpdateChecker& _updates;
    RatingPrompt& _rating;
    QIcon _logo;
    WindowManager& _windowManager;
    DisplayEnumerator& _displays;

    bool _callbackRegistered = false;
    bool _isFullscreen = false;
    int _displayCount = 1;
    bool _firstFrameDone = false;

    // The session state the view was last arranged for.
    bool _seen = true;
    bool _shownRunning = false;
    bool _shownBreak = false;

    QScrollArea* _scroll;
    QWidget* _centre;
    QWidget* _mascot;
    QuiboRing* _ring;
    QuiboFace* _face;
    PomodoroCounter* _counter;
    QWidget* _chipColumn;
    StreakChip* _streak;
    CategoryChip* _category;
    QWidget* _leftButtons;
    CaptionButtons* _caption;
    IconButton* _achievementsButton;
    QWidget* _rightButtons;
    IconButton* _monitorButton;
    IconButton* _fullscreenButton;
    QTimer _maximiseLater; // the maximise after leaving full screen or moving to a display
    IconButton* _settingsButton;
    CrossFadeSlot* _bottomSlot;
    WrappedText* _hints;
    QWidget* _toastArea;
    ToastQueue* _toasts;
    UpdateBanner* _updateBanner;
    SaveNotice* _saveNotice;
    QPointer<CenteredDialog> _rateDialog;
    QPointer<CenteredDialog> _awayDialog;
};

} // namespace qb
