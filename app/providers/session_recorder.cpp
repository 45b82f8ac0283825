#include "providers/session_recorder.h"

#include <algorithm>
#include <limits>

namespace qb {

SessionRecorder::SessionRecorder(TimerProvider& timer, SettingsProvider& settings,
                                 HistoryProvider& history, AchievementsProvider& achievements,
                                 AudioProvider& audio, PreferenceStore& prefs, QObject* parent)
    : QObject(parent), _timer(timer), _settings(settings), _history(history),
      _achievements(achievements), _audio(audio), _prefs(prefs) {}

SessionRecorder::~SessionRecorder() {
    if (!_registered)
        return;
    _timer.onStart = nullptr;
    _timer.onPause = nullptr;
    _timer.onComplete = nullptr;
}

void SessionRecorder::_applyDurations() {
    _timer.setUserDurations(_settings.focusDuration(), _settings.breakDuration(),
                            _settings.longBreakInterval(), _settings.longBreakDuration());
}

void SessionRecorder::registerTimerCallbacks() {
    if (_registered)
        return;
    _registered = true;
    _applyDurations();
    _timer.onStart = [this] {
        // Each new session takes the lengths configured when it starts.
        _applyDurations();
        _audio.prepareAlert();
        if (!_timer.isBreak())
            _audio.startAmbientSound();
    };
    _timer.onPause = [this] {
        if (!_timer.isBreak())
            _audio.pauseAmbientSound();
    };
    _timer.onComplete = [this] {
        // Called before the engine moves on, so isBreak still tells the finished session.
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
    _achievements.incrementPomodoros();
    _history.addPomodoro(category);
    // The length of the session that ran, not the focus length set now.
    _history.addFocusTime(qint64(_timer.finishedSessionSeconds()) * 1000, category);
    QMetaObject::invokeMethod(this, &SessionRecorder::_finishRecording, Qt::QueuedConnection);
}

int SessionRecorder::completedSessions() const {
    const qint64 stored = _prefs.getInt(QString::fromLatin1(kCompletedSessionsKey)).value_or(0);
    return int(std::clamp<qint64>(stored, 0, std::numeric_limits<int>::max()));
}

void SessionRecorder::_finishRecording() {
    const int count = completedSessions();
    if (count < std::numeric_limits<int>::max())
        _prefs.setInt(QString::fromLatin1(kCompletedSessionsKey), count + 1);
    const QList<Achievement> unlocked = _achievements.checkAchievements();
    if (!unlocked.isEmpty())
        emit achievementUnlocked(unlocked.first());
    emit focusSessionRecorded();
}

} // namespace qb
