#include "timer_provider.h"

#include <algorithm>

namespace qb {

namespace {
const QString kTotal = QStringLiteral("timerTotalSeconds");
const QString kIsBreak = QStringLiteral("timerIsBreak");
const QString kRemaining = QStringLiteral("timerRemainingSeconds");
const QString kEndTime = QStringLiteral("timerEndTime");
const QString kCompleted = QStringLiteral("pomodorosCompleted");
const QString kStreak = QStringLiteral("streak");
const QString kTodayPrefix = QStringLiteral("todayPomodoros_");

QString pad2(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

TimerProvider::TimerProvider(PreferenceStore& prefs, Clock& clock, KeepAwake& keepAwake,
                             QObject* parent)
    : QObject(parent), _prefs(prefs), _clock(clock), _keepAwake(keepAwake) {
    _ticker.setTimerType(Qt::PreciseTimer);
    _ticker.setInterval(kTickMs);
    connect(&_ticker, &QTimer::timeout, this, &TimerProvider::tick);
    QMetaObject::invokeMethod(
        this, [this] { loadData(); }, Qt::QueuedConnection);
}

TimerProvider::~TimerProvider() {
    dispose();
}

int TimerProvider::remainingSeconds() const {
    if (!_isRunning)
        return _remainingSeconds;
    if (!_endTimeMs)
        return _totalSeconds;
    // Whole seconds, truncated toward zero, then clamped to the session.
    const qint64 diffMs = *_endTimeMs - _clock.nowMs();
    const qint64 secs = diffMs / 1000;
    return static_cast<int>(std::clamp<qint64>(secs, 0, std::max(_totalSeconds, 0)));
}

double TimerProvider::progress() const {
    if (_totalSeconds <= 0)
        return 1.0;
    double left;
    if (!_isRunning)
        left = _remainingSeconds;
    else if (!_endTimeMs)
        left = _totalSeconds;
    else
        left = static_cast<double>(*_endTimeMs - _clock.nowMs()) / 1000.0;
    return std::clamp(left / _totalSeconds, 0.0, 1.0);
}

QString TimerProvider::formattedMinutes() const {
    return pad2(minutes());
}
QString TimerProvider::formattedSeconds() const {
    return pad2(seconds());
}

QString TimerProvider::todayKey() const {
    return dayKey(_clock.nowLocal().date());
}

void TimerProvider::toggleTimer() {
    if (_isRunning)
        pauseTimer();
    else
        startTimer();
}

void TimerProvider::startTimer() {
    const int length = _remainingSeconds > 0 ? _remainingSeconds : _totalSeconds;
    _endTimeMs = _clock.nowMs() + qint64(length) * 1000;
    _isRunning = true;
    startTicker();
    saveTimerState();
    _keepAwake.keepAwake();
    if (onStart)
        onStart();
    emit changed();
}

void TimerProvider::tick() {
    if (!_isRunning || !_endTimeMs)
        return;
    if (_clock.nowMs() >= *_endTimeMs)
        onTimerComplete();
    else
        emit changed();
}

void TimerProvider::pauseTimer() {
    _remainingSeconds = remainingSeconds();
    _isRunning = false;
    cancelTicker();
    _keepAwake.release();
    if (_pendingDuration) {
        _totalSeconds = *_pendingDuration * 60;
        _remainingSeconds = _totalSeconds;
        _pendingDuration.reset();
    }
    saveTimerState();
    if (onPause)
        onPause();
    emit changed();
}

void TimerProvider::onTimerComplete() {
    cancelTicker();
    _isRunning = false;
    _endTimeMs.reset();
    _keepAwake.release();

    if (onComplete)
        onComplete(); // _isBreak still tells the kind of the session that just ended

    int nextSeconds;
    if (_isBreak) {
        _isBreak = false;
        nextSeconds = _focusMinutes * 60;
    } else {
        ++_pomodorosCompleted;
        ++_todayPomodoros;
        saveData();
        _isBreak = true;
        if (_longBreakInterval <= 0)
            nextSeconds = _breakMinutes * 60;
        else if (_todayPomodoros % _longBreakInterval == 0)
            nextSeconds = _longBreakMinutes * 60;
        else
            nextSeconds = _breakMinutes * 60;
    }
    _totalSeconds = nextSeconds;
    _remainingSeconds = nextSeconds;
    saveTimerState();
    emit changed();
}

void TimerProvider::resetTimer(int focusMinutes) {
    cancelTicker();
    _isRunning = false;
    _endTimeMs.reset();
    _isBreak = false;
    _pendingDuration.reset();
    _totalSeconds = focusMinutes * 60;
    _remainingSeconds = _totalSeconds;
    _keepAwake.release();
    saveTimerState();
    emit changed();
}

void TimerProvider::skipSession(int focusMinutes, int breakMinutes) {
    cancelTicker();
    _isRunning = false;
    _endTimeMs.reset();
    _keepAwake.release();
    const int next = _isBreak ? focusMinutes * 60 : breakMinutes * 60;
    _isBreak = !_isBreak;
    _totalSeconds = next;
    _remainingSeconds = next;
    saveTimerState();
    emit changed();
}

void TimerProvider::setDuration(int minutes) {
    if (_isRunning) {
        _pendingDuration = minutes;
        return;
    }
    _totalSeconds = minutes * 60;
    _remainingSeconds = _totalSeconds;
    _isBreak = false;
    _pendingDuration.reset();
    emit changed();
}

void TimerProvider::setUserDurations(int focusMinutes, int breakMinutes, int longBreakInterval,
                                     int longBreakMinutes) {
    _focusMinutes = focusMinutes;
    _breakMinutes = breakMinutes;
    _longBreakInterval = longBreakInterval;
    _longBreakMinutes = longBreakMinutes;
}

void TimerProvider::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    cancelTicker();
    _keepAwake.release();
}

void TimerProvider::startTicker() {
    _ticker.start();
}

void TimerProvider::cancelTicker() {
    _ticker.stop();
}

void TimerProvider::saveTimerState() {
    _prefs.setInt(kTotal, _totalSeconds);
    _prefs.setBool(kIsBreak, _isBreak);
    _prefs.setInt(kRemaining, _remainingSeconds);
    if (_isRunning && _endTimeMs)
        _prefs.setInt(kEndTime, *_endTimeMs);
    else
        _prefs.remove(kEndTime);
}

void TimerProvider::saveData() {
    _prefs.setInt(kCompleted, _pomodorosCompleted);
    _prefs.setInt(kStreak, _streak);
    _prefs.setInt(kTodayPrefix + todayKey(), _todayPomodoros);
}

void TimerProvider::loadData() {
    if (_disposed)
        return;
    _pomodorosCompleted = static_cast<int>(_prefs.getInt(kCompleted).value_or(0));
    _streak = static_cast<int>(_prefs.getInt(kStreak).value_or(0));
    _todayPomodoros = static_cast<int>(_prefs.getInt(kTodayPrefix + todayKey()).value_or(0));

    const bool hadEndTime = _prefs.contains(kEndTime);
    const auto total = _prefs.getInt(kTotal);
    const auto isBreak = _prefs.getBool(kIsBreak);
    const auto remaining = _prefs.getInt(kRemaining);

    _isRunning = false;
    _endTimeMs.reset();
    cancelTicker();
    _prefs.remove(kEndTime);

    if (total && remaining) {
        _totalSeconds = static_cast<int>(*total);
        _remainingSeconds = static_cast<int>(*remaining);
        _isBreak = isBreak.value_or(false);
    } else if (hadEndTime) {
        _prefs.remove(kTotal);
        _prefs.remove(kIsBreak);
    }
    _isLoaded = true;
    emit changed();
}

} // namespace qb
