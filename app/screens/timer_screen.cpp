#include "timer_screen.h"

#include "root/quibora_app.h"

#include "screens/rate_dialog.h"
#include "widgets/update_banner.h"

#include "achievement_toast.h"
#include "caption_buttons.h"
#include "l10n/l10n_helper.h"
#include "monitor_picker.h"
#include "providers/audio_provider.h"
#include "rate_dialog.h"
#include "save_notice.h"
#include "sound_button.h"
#include "timer_screen_chips.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/cross_fade_slot.h"
#include "widgets/kit/icon_font.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/scroll_list.h"
#include "widgets/kit/toast_queue.h"
#include "widgets/kit/window_drag.h"
#include "widgets/kit/wrapped_text.h"
#include "widgets/pomodoro_counter.h"
#include "widgets/quibo_face.h"
#include "widgets/quibo_ring.h"
#include "widgets/update_banner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

constexpr int kIconPx = 24;
constexpr int kButtonSpacing = 4;
constexpr int kChipSpacing = 8;
constexpr int kHintsPx = 12;
constexpr int kHintsGap = 12;

IconButton* makeIconButton(char32_t glyph, QWidget* parent) {
    auto* button = new IconButton(glyph, Qt::white, kIconPx, parent);
    // The screen keeps the keyboard: Space must reach the timer, never press a button.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* buttonRow(std::initializer_list<QWidget*> buttons, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    for (QWidget* b : buttons)
        layout->addWidget(b);
    return row;
}

} // namespace

TimerScreen::Stores TimerScreen::Stores::of(QuiboraApp& app) {
    return {app.appearance(),      app.timer(),         app.settings(),
            app.history(),         app.achievements(),  app.audio(),
            app.sessionRecorder(), app.updateChecker(), app.ratingPrompt()};
}

TimerScreen::TimerScreen(const Stores& stores, const QIcon& logo, WindowManager& windowManager,
                         DisplayEnumerator& displays, QWidget* parent)
    : QWidget(parent), _appearance(stores.appearance),
      _systemLanguages([] { return QLocale::system().uiLanguages(); }), _timer(stores.timer),
      _settings(stores.settings), _history(stores.history), _achievements(stores.achievements),
      _audio(stores.audio), _recorder(stores.recorder), _updates(stores.updates),
      _rating(stores.rating), _logo(logo), _windowManager(windowManager), _displays(displays) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildCentre();
    buildTopRow();
    buildBottomAndOverlays();
    followStores();
    followWindow();

    // The face and the chip start stopped and in focus; the timer may already be elsewhere.
    applySessionState();
    _maximiseLater.setSingleShot(true);
    _maximiseLater.setInterval(kFullscreenPauseMs);
    connect(&_maximiseLater, &QTimer::timeout, this, [this] { _windowManager.maximize(); });
    applyColors();
    applyTexts();
    onStoresChanged();
    onTimerChanged();
    showBottomChip(false);
    _checkDisplayCount();
}

void TimerScreen::buildCentre() {
    // Centre: the mascot square and the session counter, scrollable in a low window.
    _centre = new QWidget;
    _scroll = makeScrollList(_centre, this);
    _scroll->setFocusPolicy(Qt::NoFocus);
    // The layout places the centre itself (see resizeEvent).
    _scroll->setWidgetResizable(false);
    // Filled with the palette's background, the centre is opaque: the face's frames repaint it
    // alone, not the screen behind it.
    _centre->setAutoFillBackground(true);
    _mascot = new QWidget(_centre);
    _ring = new QuiboRing(_mascot);
    _ring->setMaskedToOutline(true);
    _face = new QuiboFace(_mascot);
    _face->setOnTap([this] { _timer.toggleTimer(); });
    _face->setOnLongPress([this] { onFaceLongPress(); });
    _counter = new PomodoroCounter(_centre);
}

void TimerScreen::buildTopRow() {
    // Top centre: streak and category.
    _chipColumn = new QWidget(this);
    auto* chips = new QVBoxLayout(_chipColumn);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(kChipSpacing);
    _streak = new StreakChip(_chipColumn);
    _category = new CategoryChip(_chipColumn);
    chips->addWidget(_streak, 0, Qt::AlignHCenter);
    chips->addWidget(_category, 0, Qt::AlignHCenter);
    connect(_streak, &StreakChip::clicked, this, &TimerScreen::_showStatsSheet);
    connect(_category, &CategoryChip::clicked, this, [this] {
        if (!_timer.isRunning())
            _showCategoryPicker();
    });

    // Top corners.
    _caption = new CaptionButtons(_windowManager, kIconPx, kButtonSpacing, this);
    _achievementsButton = makeIconButton(Icons::emojiEvents, this);
    _leftButtons = buttonRow({_caption, _achievementsButton}, this);
    _monitorButton = makeIconButton(Icons::monitor, this);
    _fullscreenButton = makeIconButton(Icons::fullscreen, this);
    _settingsButton = makeIconButton(Icons::settings, this);
    _rightButtons = buttonRow({_monitorButton, _fullscreenButton, _settingsButton}, this);
    _monitorButton->hide();
    connect(_achievementsButton, &IconButton::clicked, this, &TimerScreen::_showAchievementsSheet);
    connect(_monitorButton, &IconButton::clicked, this, &TimerScreen::_showMonitorPicker);
    connect(_fullscreenButton, &IconButton::clicked, this, &TimerScreen::_toggleFullscreen);
    connect(_settingsButton, &IconButton::clicked, this, &TimerScreen::_showSettingsSheet);
}

void TimerScreen::buildBottomAndOverlays() {
    // Bottom: the break chip or the sound control, and the key hints.
    _bottomSlot = new CrossFadeSlot(kCrossFadeMs, this);
    _hints = new WrappedText(kHintsPx, this);
    // Presses between the sound row's controls never move the window.
    keepFromMovingWindow(_bottomSlot);

    // Notices slide up from just above the bottom row and never cover its controls.
    _toastArea = new QWidget(this);
    _toastArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    _toasts = new ToastQueue(_toastArea);
    // Over everything: the notice of a newer version (hidden until the check finds one), and
    // above it the notice that changes are not being saved.
    _updateBanner = new UpdateBanner(_updates, _appearance, this);
    _saveNotice = new SaveNotice(this);
    connect(&_recorder, &SessionRecorder::saveStateChanged, this, &TimerScreen::showSaveState);
    connect(&_audio.library(), &SoundLibrary::soundRefused, this, &TimerScreen::showSoundRefused);
    connect(&_audio, &AudioProvider::chosenSoundMissing, this, &TimerScreen::showSoundMissing);
}

void TimerScreen::followStores() {
    // Follow the stores. The timer notifies on every tick: that path stays narrow.
    connect(&_timer, &TimerProvider::changed, this, &TimerScreen::onTimerChanged);
    connect(&_settings, &SettingsProvider::changed, this, &TimerScreen::onStoresChanged);
    connect(&_history, &HistoryProvider::changed, this, &TimerScreen::onStoresChanged);
    connect(&_appearance, &AppearanceController::colorsChanged, this, &TimerScreen::applyColors);
    connect(&_appearance, &AppearanceController::languageChanged, this, &TimerScreen::applyTexts);
    // What a finished focus session brings: the first new achievement, then the rating prompt.
    connect(&_recorder, &SessionRecorder::achievementUnlocked, this,
            &TimerScreen::_showAchievementToast);
    connect(&_recorder, &SessionRecorder::focusSessionRecorded, this,
            &TimerScreen::_checkRatePrompt);
}

void TimerScreen::followWindow() {
    // Window events, display changes and the application's return to the foreground.
    connect(&_windowManager, &WindowManager::enteredFullScreen, this, [this] {
        setFullscreenFlag(true);
        focusBack();
    });
    connect(&_windowManager, &WindowManager::leftFullScreen, this, [this] {
        setFullscreenFlag(false);
        focusBack();
    });
    connect(&_windowManager, &WindowManager::restored, this, &TimerScreen::focusBack);
    connect(&_windowManager, &WindowManager::focused, this, &TimerScreen::focusBack);
    connect(&_displays, &DisplayEnumerator::displaysChanged, this,
            &TimerScreen::_checkDisplayCount);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive)
                        return;
                    _checkDisplayCount();
                    focusBack();
                });
}

TimerScreen::~TimerScreen() = default;

int TimerScreen::mascotSide(int windowHeight) {
    return std::clamp(int(std::lround(kMascotShare * windowHeight)), kMascotMin, kMascotMax);
}

IconButton* TimerScreen::closeButton() const {
    return _caption->closeButton();
}

QWidget* TimerScreen::bottomChip() const {
    return _bottomSlot->current();
}

// --- start-up and the timer's callbacks ---------------------------------------------------

void TimerScreen::afterFirstFrame() {
    if (_firstFrameDone)
        return;
    _firstFrameDone = true;
    showSaveState();
    _achievements.checkEarlyBird();
    _registerTimerCallback();
    _checkFirstLaunch();
    _updateBanner->checkForUpdate();
    focusBack();
}

void TimerScreen::_registerTimerCallback() {
    if (_callbackRegistered)
        return;
    _callbackRegistered = true;
    _recorder.registerTimerCallbacks();
}

void TimerScreen::setSystemLanguages(std::function<QStringList()> systemLanguages) {
    _systemLanguages = std::move(systemLanguages);
}

void TimerScreen::_checkFirstLaunch() {
    if (!isVisible())
        return;
    // The question needs the stored answer: look again until the settings have loaded.
    if (!_settings.isLoaded()) {
        QTimer::singleShot(kFirstLaunchRetryMs, this, &TimerScreen::_checkFirstLaunch);
        return;
    }
    if (_settings.isFirstLaunch())
        _showFirstLaunchLanguagePicker();
}

void TimerScreen::_checkRatePrompt() {
    // A dialog that is still closing does not count as asked.
    if (!_rating.isDue() || !isVisible() || (_rateDialog && _rateDialog->isOpen()))
        return;
    _showRateDialog();
}

CenteredDialog* TimerScreen::rateDialog() const {
    return _rateDialog;
}

void TimerScreen::_showRateDialog() {
    RatingPrompt* rating = &_rating;
    _rateDialog = RateDialog::open(this, _appearance, _logo, [rating](RateDialog::Answer answer) {
        switch (answer) {
        case RateDialog::Answer::RateNow:
            rating->rateNow();
            break;
        case RateDialog::Answer::Later:
            rating->later();
            break;
        case RateDialog::Answer::Never:
            rating->never();
            break;
        }
    });
}

// --- keys -----------------------------------------------------------------------------------

void TimerScreen::keyPressEvent(QKeyEvent* event) {
    if (_handleKeyEvent(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool TimerScreen::_handleKeyEvent(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
        _timer.toggleTimer();
        return true;
    case Qt::Key_Escape:
        if (_isFullscreen)
            _toggleFullscreen();
        else
            resetFocusSession();
        return true;
    case Qt::Key_F:
        _toggleFullscreen();
        return true;
    case Qt::Key_M:
        _showMonitorPicker();
        return true;
    case Qt::Key_R:
        resetFocusSession();
        return true;
    case Qt::Key_E:
        // Nothing to extend (stopped, or the next session already touched) leaves it as is.
        _timer.extend(TimerProvider::kMoreTimeMinutes);
        return true;
    default:
        return false;
    }
}

void TimerScreen::resetFocusSession() {
    // A running focus session has its ambient sound playing; only the face's long press may
    // end it.
    if (_timer.isRunning() && !_timer.isBreak())
        return;
    _timer.resetTimer(_settings.focusDuration());
}

void TimerScreen::onFaceLongPress() {
    if (_timer.isBreak()) {
        _timer.skipSession(_settings.focusDuration(), _settings.breakDuration());
        return;
    }
    _audio.stopAmbientSound();
    _timer.resetTimer(_settings.focusDuration());
}

// --- window and displays ----------------------------------------------------------------------

void TimerScreen::_toggleFullscreen() {
    if (_isFullscreen) {
        setFullscreenFlag(false);
        _windowManager.leaveFullScreen();
        // Give the window time to leave full-screen mode before it is maximised.
        _maximiseLater.start();
    } else {
        // A maximise still waiting from a toggle just before would undo this one.
        _maximiseLater.stop();
        setFullscreenFlag(true);
        _windowManager.enterFullScreen();
    }
}

void TimerScreen::setFullscreenFlag(bool fullscreen) {
    _isFullscreen = fullscreen;
    _fullscreenButton->setGlyph(fullscreen ? Icons::fullscreenExit : Icons::fullscreen);
}

void TimerScreen::_checkDisplayCount() {
    const int count = int(_displays.displays().size());
    if (count == _displayCount)
        return;
    _displayCount = count;
    _monitorButton->setVisible(count > 1);
    _rightButtons->layout()->invalidate();
    placeChildren();
}

void TimerScreen::_showMonitorPicker() {
    const QList<Display> displays = _displays.displays();
    auto* picker = new MonitorPicker(displays, _appearance);
    BottomSheet* sheet = openSheet(picker, false);
    const QPointer<BottomSheet> guard(sheet);
    connect(picker, &MonitorPicker::displayChosen, this, [this, guard](const Display& display) {
        if (guard)
            guard->dismiss();
        _windowManager.setBounds(display.bounds());
        // Full screen on that display (Wayland): the flag follows the window's state.
        if (_windowManager.placesByOutput())
            return;
        // The window ends maximised there, not in full-screen mode: the flag says so, so that
        // F enters full-screen mode and Escape resets, as they do in any maximised window.
        setFullscreenFlag(false);
        // A window system may still be moving the window when the call returns; maximised
        // before it arrives, the window would fill the display it is leaving.
        _maximiseLater.start();
    });
}

void TimerScreen::focusBack() {
    // After the current event has been handled (and the frame drawn), not in the middle of it.
    QTimer::singleShot(0, this, [this] { ModalLayer::focusScreen(this); });
}

// --- sheets and notices -------------------------------------------------------------------

void TimerScreen::_showAchievementToast(const Achievement& achievement) {
    const AppColors chosen = AppTheme::colorsFor(_settings.currentTheme());
    _toasts->show(new AchievementToast(achievement, _appearance.strings(), chosen), chosen.accent,
                  kToastMs);
}

void TimerScreen::showSaveState() {
    const S& s = _appearance.strings();
    QString message;
    if (!_recorder.changesAreSaved())
        message = s.changesNotSaved();
    else if (!_recorder.saveError().isEmpty())
        message = s.changesNotSavedBecause(_recorder.saveError());
    _saveNotice->setProblem(message, message.isEmpty() ? QString() : _recorder.dataFolder());
}

void TimerScreen::showSoundRefused(const QString& fileName) {
    showNotice(_appearance.strings().soundNotPlayable(fileName));
}

void TimerScreen::showSoundMissing(const QString& playingInstead) {
    showNotice(_appearance.strings().soundFileMissing(playingInstead));
}

void TimerScreen::showNotice(const QString& message) {
    const AppColors& colors = _appearance.colors();
    QLabel* text = makeText(message, kNoticePx, rgba(colors.text));
    text->setWordWrap(true);
    _toasts->show(text, colors.card, kNoticeMs);
}

// --- keeping the view in step ---------------------------------------------------------------

void TimerScreen::onTimerChanged() {
    const TimerProvider& timer = _timer;
    // Each setter ignores a value it already shows; the ring also skips sub-pixel moves.
    _ring->setProgress(timer.progress());
    _face->setMinutes(timer.formattedMinutes());
    _face->setSeconds(timer.formattedSeconds());
    if (timer.isRunning() != _shownRunning || timer.isBreak() != _shownBreak)
        onSessionStateChanged();
    // A new session length changes the step; the timer ignores a step it already has.
    planProgressTicks();
}

void TimerScreen::setSeen(bool seen) {
    _seen = seen;
    // Before the ring is back in sight: the timer then brings the progress up to now.
    planProgressTicks();
    _ring->setSeen(seen);
    _face->setSeen(seen);
}

void TimerScreen::planProgressTicks() {
    // The timer need not wake more often than the ring's arms move by a drawn step, nor at
    // all between the seconds while nobody sees them.
    const int total = _timer.totalSeconds();
    const double steps = _ring->drawnSteps();
    int stepMs = 0;
    if (_seen && steps > 0.0)
        stepMs = int(std::clamp(std::floor(1000.0 * total / steps), 1.0, 1000.0));
    _timer.setProgressStepMs(stepMs);
}

void TimerScreen::onSessionStateChanged() {
    const bool breakChanged = _timer.isBreak() != _shownBreak;
    applySessionState();
    if (breakChanged)
        showBottomChip(true);
}

void TimerScreen::applySessionState() {
    const TimerProvider& timer = _timer;
    _shownRunning = timer.isRunning();
    _shownBreak = timer.isBreak();
    _face->setRunning(_shownRunning);
    _face->setBreak(_shownBreak);
    _category->setInteractive(!_shownRunning);
}

void TimerScreen::onStoresChanged() {
    const SettingsProvider& settings = _settings;
    const HistoryProvider& history = _history;
    const QSize counterBefore = _counter->sizeHint();
    _counter->setCompleted(int(history.todayPomodoros()));
    _counter->setGoal(settings.dailyGoal());
    _streak->setStreak(history.currentStreak());
    _streak->setLabel(_appearance.strings().dayStreak(history.currentStreak()));
    _category->setName(L10nHelper::categoryName(_appearance.strings(), settings.currentCategory()));
    // The counter is placed by hand, centred under the mascot: a new size needs a new place.
    if (_counter->sizeHint() != counterBefore)
        placeChildren();
}

void TimerScreen::showBottomChip(bool animate) {
    const AppColors& colors = _appearance.colors();
    QWidget* chip;
    if (_shownBreak) {
        chip = new BreakChip(_appearance.strings().breakTime(), colors);
    } else {
        auto* sound = new SoundButton(_appearance, _audio);
        connect(sound, &SoundButton::inputAreaChanged, _bottomSlot, &CrossFadeSlot::refreshMask);
        chip = sound;
    }
    _bottomSlot->setChild(chip, animate);
    placeChildren();
}

void TimerScreen::applyColors() {
    const AppColors& c = _appearance.colors();
    _saveNotice->setColors(c);
    const QColor accent = rgba(c.accent);
    _ring->setColor(accent);
    _face->setColor(accent);
    _face->setTextColor(rgba(c.eyeTextColor()));
    _counter->setActiveColor(accent);
    _counter->setGlowColor(rgba(c.accentDim));
    _counter->setBackgroundColor(rgba(c.surface));
    _streak->setColors(c);
    _category->setColors(c);
    _caption->setColor(rgba(c.textDim));
    for (IconButton* b : {_achievementsButton, _monitorButton, _fullscreenButton, _settingsButton})
        b->setColor(rgba(c.textDim));
    if (auto* chip = qobject_cast<BreakChip*>(_bottomSlot->current()))
        chip->setColors(c);
    _hints->setColor(rgba(c.textDim));
    update();
}

void TimerScreen::applyTexts() {
    const S& s = _appearance.strings();
    _saveNotice->setDismissName(s.dismiss());
    if (_firstFrameDone)
        showSaveState();
    _streak->setLabel(s.dayStreak(_history.currentStreak()));
    // Names for screen readers: the catalog's texts, for the icon-only buttons too.
    _settingsButton->setAccessibleName(s.settings());
    _achievementsButton->setAccessibleName(s.achievements());
    _monitorButton->setAccessibleName(s.selectDisplay());
    _streak->setAccessibleName(s.statistics());
    const QStringList hints = s.keyboardHints().split(QStringLiteral("  •  "));
    if (hints.size() == 4)
        _fullscreenButton->setAccessibleName(hints[2].section(QLatin1Char(':'), 1).trimmed());
    _category->setAccessibleName(s.selectCategory());
    _category->setName(L10nHelper::categoryName(s, _settings.currentCategory()));
    _hints->setText(s.keyboardHints());
    _caption->setTexts(s);
    if (auto* chip = qobject_cast<BreakChip*>(_bottomSlot->current()))
        chip->setText(s.breakTime());
}

// --- layout and painting --------------------------------------------------------------------

void TimerScreen::placeChildren() {
    // Placed when shown; before that the size is not yet the window's.
    if (!isVisible())
        return;
    const int bandTop = placeTopRow() + kChipSpacing;
    const int bandBottom = std::max(bandTop, placeBottom() - kChipSpacing);
    _toastArea->setGeometry(0, 0, width(), bandBottom);
    placeCentre(QRect(0, bandTop, width(), bandBottom - bandTop));
}

void TimerScreen::placeLogical(QWidget* widget, const QRect& logical) {
    widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
}

int TimerScreen::placeTopRow() {
    const int w = width();
    // Corners: the close and achievements buttons at the start, the window buttons at the end.
    const QSize left = _leftButtons->sizeHint();
    const QSize right = _rightButtons->sizeHint();
    placeLogical(_leftButtons, QRect(QPoint(kEdgeMargin, kEdgeMargin), left));
    placeLogical(_rightButtons, QRect(QPoint(w - kEdgeMargin - right.width(), kEdgeMargin), right));

    // Top centre; nudged sideways, just enough, when a wider corner row is in the way (a low
    // window needs the height more than the symmetry); below the corner buttons only when the
    // window is too narrow even for that.
    const QSize chips = _chipColumn->sizeHint();
    int chipsTop = kEdgeMargin;
    int chipsLeft = (w - chips.width()) / 2;
    const int firstFree = kEdgeMargin + left.width() + kButtonSpacing;
    const int lastFree = w - kEdgeMargin - right.width() - kButtonSpacing;
    if (chipsLeft < firstFree || chipsLeft + chips.width() > lastFree) {
        if (lastFree - firstFree >= chips.width())
            chipsLeft = std::clamp(chipsLeft, firstFree, lastFree - chips.width());
        else
            chipsTop += std::max(left.height(), right.height()) + kChipSpacing;
    }
    placeLogical(_chipColumn, QRect(QPoint(chipsLeft, chipsTop), chips));
    return chipsTop + chips.height();
}

int TimerScreen::placeBottom() {
    // At most a quarter of the height, anchored to the bottom edge. Only the row is reserved,
    // the same for the sound row and the break chip, so the centre stays put when one replaces
    // the other; the sound row's volume bar opens over the space above it for a moment.
    const int w = width();
    const int h = height();
    const int bottomWidth = std::max(0, w - 2 * kEdgeMargin);
    const int hintsHeight = _hints->heightForWidth(bottomWidth);
    const int budget = h / 4;
    const int rowHeight =
        std::clamp(budget - hintsHeight - kHintsGap, 0, int(SoundButton::kRowHeight));
    const QSize slotHint = _bottomSlot->sizeHint();
    const int slotHeight = std::max(rowHeight, slotHint.height());
    const int hintsTop = h - kEdgeMargin - hintsHeight;
    _hints->setGeometry(kEdgeMargin, hintsTop, bottomWidth, hintsHeight);
    const int slotWidth = std::min(slotHint.width(), w);
    const int rowBottom = hintsTop - kHintsGap;
    _bottomSlot->setRowHeight(rowHeight);
    placeLogical(_bottomSlot,
                 QRect((w - slotWidth) / 2, rowBottom - slotHeight, slotWidth, slotHeight));
    return rowBottom - rowHeight;
}

void TimerScreen::placeCentre(const QRect& band) {
    // The mascot square with the counter 30 px below, centred in the band between the top and
    // the bottom controls, and scrolling when the band is too low for it.
    const int w = width();
    // In a window too low for the whole centre (the smallest one, with the chips below the
    // corner buttons) the mascot gives up a little of its size before anything scrolls.
    const int fitting = band.height() - kCounterGap - _counter->sizeHint().height();
    const int side = std::min(mascotSide(height()), std::max(kMascotFloor, fitting));
    _ring->setSize(side);
    _face->setSize(side);
    planProgressTicks();
    _mascot->setFixedSize(side, side);
    _ring->setGeometry(0, 0, side, side);
    _face->setGeometry(0, 0, side, side);
    const QSize counter = _counter->sizeHint();
    const int contentHeight = side + kCounterGap + counter.height();
    _scroll->setGeometry(band);
    const bool scrolls = contentHeight > band.height();
    const int centreWidth = scrolls ? w - _scroll->verticalScrollBar()->sizeHint().width() : w;
    const int centreHeight = std::max(band.height(), contentHeight);
    _centre->resize(std::max(0, centreWidth), centreHeight);
    const int top = (centreHeight - contentHeight) / 2;
    _mascot->move((_centre->width() - side) / 2, top);
    _counter->setGeometry(
        QRect(QPoint((_centre->width() - counter.width()) / 2, top + side + kCounterGap), counter));
}

void TimerScreen::resizeEvent(QResizeEvent* event) {
    placeChildren();
    QWidget::resizeEvent(event);
}

bool TimerScreen::event(QEvent* event) {
    // A child's size hint changed (a longer category name, the monitor button): place again.
    if (event->type() == QEvent::LayoutRequest)
        placeChildren();
    return QWidget::event(event);
}

void TimerScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        placeChildren();
    QWidget::changeEvent(event);
}

void TimerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeChildren();
    setFocus(Qt::OtherFocusReason);
}

void TimerScreen::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), rgba(_appearance.colors().background));
}

} // namespace qb
