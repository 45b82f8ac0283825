#include "providers/session_recorder.h"

#include <QDir>
#include <QFileInfo>

namespace qb {

SessionRecorder::SessionRecorder(TimerProvider& timer, SettingsProvider& settings,
                                 HistoryProvider& history, AchievementsProvider& achievements,
                                 AudioProvider& audio, PreferenceStore& prefs, QObject* parent)
    : QObject(parent), _timer(timer), _settings(settings), _history(history),
      _achievements(achievements), _audio(audio), _prefs(prefs), _completed(prefs) {
    connect(&_prefs, &PreferenceStore::saveStateChanged, this, &SessionRecorder::saveStateChanged);
    // Queued: whoever follows the end (the notice, the screen) sees the session that waits
    // before it starts.
    connect(&_timer, &TimerProvider::sessionFinished, this, &SessionRecorder::autoStartNext,
            Qt::QueuedConnection);
    // Time away the user discarded after the session that spanned it was recorded.
    connect(&_timer, &TimerProvider::focusTimeTakenBack, this, [this](int seconds) {
        if (_lastFocusDay.isValid())
            _history.removeFocusTime(qint64(seconds) * 1000, _lastFocusCategory, _lastFocusDay);
    });
}

bool SessionRecorder::startsNextByItself(bool wasBreak) const {
    // Focus that waits for the user's return starts at the first input instead.
    if (wasBreak && focusWaitsForReturn && focusWaitsForReturn())
        return false;
    return _registered && _timer.finishedLateMs() <= kAutoStartWithinMs &&
           (wasBreak ? _settings.autoStartFocus() : _settings.autoStartBreaks());
}

void SessionRecorder::autoStartNext(bool wasBreak) {
    // Only while the next session waits as the end left it: nothing started, reset or skipped.
    if (_timer.isRunning() || !_timer.canExtend())
        return;
    if (startsNextByItself(wasBreak))
        _timer.toggleTimer();
}

QString SessionRecorder::dataFolder() const {
    return QDir::toNativeSeparators(QFileInfo(_prefs.filePath()).absolutePath());
}

SessionRecorder::~SessionRecorder() {
    // A recorder that never registered leaves the timer's callbacks alone, since they may belong
    // to someone else.
    if (!_registered)
        return;
    // The lambdas capture this, and the timer outlives the recorder, so it must not keep them.
    _timer.onStart = nullptr;
    _timer.onPause = nullptr;
    _timer.onComplete = nullptr;
}

void SessionRecorder::applyDurations() {
    _timer.setUserDurations(_settings.focusDuration(), _settings.breakDuration(),
                            _settings.longBreakInterval(), _settings.longBreakDuration());
}

void SessionRecorder::registerTimerCallbacks() {
    if (_registered)
        return;
    _registered = true;
    applyDurations();
    _timer.onStart = [this] {
        // Each new session takes the lengths configured when it starts.
        applyDurations();
        _audio.prepareAlert();
        if (!_timer.isBreak())
            _audio.startAmbientSound();
    };
    _timer.onPause = [this] {
        if (!_timer.isBreak())
            _audio.pauseAmbientSound();
    };
    _timer.onComplete = [this] {
        // Called before the timer moves on, so isBreak still tells the finished session.
        const bool wasBreak = _timer.isBreak();
        if (!wasBreak)
            _audio.stopAmbientSound();
        _audio.playFocusCompleteSound();
        recordCompletedSession(wasBreak);
    };
}

void SessionRecorder::recordCompletedSession(bool wasBreak) {
    if (wasBreak)
        return;
    const QString category = _settings.currentCategory();
    _lastFocusDay = _history.today();
    _lastFocusCategory = category;
    // A session taken up again after its end was counted then: only its added time is new.
    // Time away the user discarded is not recorded either.
    const int counted = _timer.finishedCountedSeconds();
    const bool again = _timer.finishedWasTakenUp();
    if (!again) {
        _achievements.incrementPomodoros();
        _history.addPomodoro(category);
    }
    // The length of the session that ran, not the focus length set now.
    _history.addFocusTime(qint64(_timer.finishedSessionSeconds() - counted) * 1000, category);
    QMetaObject::invokeMethod(
        this, [this, again] { finishRecording(again); }, Qt::QueuedConnection);
}

void SessionRecorder::finishRecording(bool again) {
    if (!again)
        _completed.increment();
    const QList<Achievement> unlocked = _achievements.checkAchievements();
    if (!unlocked.isEmpty())
        emit achievementUnlocked(unlocked.first());
    if (!again)
        emit focusSessionRecorded();
}

} // namespace qb
