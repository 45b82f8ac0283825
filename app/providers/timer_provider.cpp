#include "timer_provider.h"

#include <algorithm>
#include <cstdlib>

namespace qb {

namespace {
const QString kTotal = QStringLiteral("timerTotalSeconds");
const QString kIsBreak = QStringLiteral("timerIsBreak");
const QString kRemaining = QStringLiteral("timerRemainingSeconds");
const QString kEndTime = QStringLiteral("timerEndTime");
const QString kCompleted = QStringLiteral("pomodorosCompleted");
const QString kStreak = QStringLiteral("streak");
const QString kTodayPrefix = QStringLiteral("todayPomodoros_");
const QString kCounted = QStringLiteral("timerCountedSeconds");
// Written beside kCounted when those seconds are only discarded time away: a file without it
// keeps meaning what it always meant, a session taken up again after its end.
const QString kCountedAway = QStringLiteral("timerCountedAway");

// A session is whole minutes long, at most three hours (the longest the settings offer).
constexpr qint64 kShortestSession = 60;
constexpr qint64 kLongestSession = TimerProvider::kLongestSessionSeconds;
constexpr int kDefaultSession = 1500;

QString pad2(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

TimerProvider::TimerProvider(PreferenceStore& prefs, Clock& clock, KeepAwake& keepAwake,
                             QObject* parent)
    : QObject(parent), _prefs(prefs), _clock(clock), _keepAwake(keepAwake),
      _dayWatcher([this] { return _clock.nowMs(); }) {
    _ticker.setTimerType(Qt::PreciseTimer);
    _ticker.setSingleShot(true);
    connect(&_ticker, &QTimer::timeout, this, &TimerProvider::tick);
    connect(&_dayWatcher, &DayWatcher::wake, this, &TimerProvider::checkDate);
    QMetaObject::invokeMethod(
        this, [this] { finishLoad(); }, Qt::QueuedConnection);
}

const TimerProvider& TimerProvider::loaded() const {
    // Loading answers what is stored; to the caller it is no change.
    if (!_isLoaded && !_disposed)
        const_cast<TimerProvider*>(this)->loadData();
    return *this;
}

void TimerProvider::finishLoad() {
    if (_disposed)
        return;
    loaded();
    emit changed();
}

TimerProvider::~TimerProvider() {
    dispose();
}

int TimerProvider::remainingSeconds() const {
    loaded();
    if (!_isRunning)
        return _remainingSeconds;
    if (!_endTimeMs)
        return _totalSeconds;
    // Whole seconds, truncated toward zero, then clamped to the session.
    const qint64 secs = leftMs() / 1000;
    return static_cast<int>(std::clamp<qint64>(secs, 0, std::max(_totalSeconds, 0)));
}

double TimerProvider::progress() const {
    loaded();
    if (_totalSeconds <= 0)
        return 1.0;
    double left;
    if (!_isRunning)
        left = _remainingSeconds;
    else if (!_endTimeMs)
        left = _totalSeconds;
    else
        left = static_cast<double>(leftMs()) / 1000.0;
    return std::clamp(left / _totalSeconds, 0.0, 1.0);
}

qint64 TimerProvider::leftMs() const {
    return _endSinceBootMs - _clock.sinceBootMs();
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

int TimerProvider::storedCount(const QString& key) const {
    BoundedReader read{_prefs, {}};
    const auto v = read.count(kTodayPrefix + key);
    read.logFixes();
    return static_cast<int>(v.value_or(0));
}

int TimerProvider::todayPomodoros() const {
    loaded();
    const QString key = todayKey();
    return key == _dayKey ? _todayPomodoros : storedCount(key);
}

bool TimerProvider::rollDay() {
    const QString key = todayKey();
    if (key == _dayKey)
        return false;
    // A new day starts its own count (the long-break rhythm too); the old day's stays stored.
    _dayKey = key;
    _todayPomodoros = storedCount(key);
    return true;
}

void TimerProvider::checkDate() {
    if (_disposed || !_isLoaded)
        return;
    if (rollDay())
        emit changed();
}

void TimerProvider::toggleTimer() {
    loaded();
    if (_isRunning)
        pauseTimer();
    else
        startTimer();
}

void TimerProvider::startTimer() {
    const int length = _remainingSeconds > 0 ? _remainingSeconds : _totalSeconds;
    // A session without length would complete at the next tick and be counted as work.
    if (length <= 0)
        return;
    // The end by the time that really passes, and by the wall clock for the file.
    _endSinceBootMs = _clock.sinceBootMs() + qint64(length) * 1000;
    _endTimeMs = _clock.nowMs() + qint64(length) * 1000;
    _runStartSinceBootMs = _clock.sinceBootMs();
    _isRunning = true;
    _justFinished.reset();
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
    if (leftMs() <= 0) {
        onTimerComplete();
        return;
    }
    // The wall clock was set: the stored end moves with it, so a restart finds the time left.
    const qint64 wallEnd = _clock.nowMs() + leftMs();
    if (std::abs(wallEnd - *_endTimeMs) > kWallStepMs) {
        _endTimeMs = wallEnd;
        saveTimerState();
    }
    emit changed();
    // A listener may have paused or reset the session meanwhile.
    if (_isRunning)
        planTick();
}

void TimerProvider::setProgressStepMs(int ms) {
    ms = std::max(0, ms);
    if (ms == _progressStepMs)
        return;
    _progressStepMs = ms;
    if (_isRunning)
        tick();
}

int TimerProvider::nextTickMs() const {
    return _ticker.isActive() ? _ticker.interval() : -1;
}

void TimerProvider::planTick() {
    if (!_isRunning || !_endTimeMs) {
        _ticker.stop();
        return;
    }
    // The whole seconds shown drop when the time left falls below the next multiple of a
    // second; under a second, what comes next is the end.
    const qint64 left = std::max<qint64>(0, leftMs());
    qint64 wait = left < 1000 ? left : left % 1000 + 1;
    if (_progressStepMs > 0)
        wait = std::min<qint64>(wait, std::max(_progressStepMs, kTickMs));
    _ticker.start(int(wait));
}

void TimerProvider::pauseTimer() {
    _remainingSeconds = remainingSeconds();
    _isRunning = false;
    cancelTicker();
    _keepAwake.release();
    // A focus length chosen during a break is for the next focus session, never the break.
    if (_pendingDuration && !_isBreak) {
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
    // Past its end by more than a tick: the machine slept, or the program was stopped.
    _finishedLateMs = _endTimeMs ? std::max<qint64>(0, -leftMs()) : 0;
    _endTimeMs.reset();
    _keepAwake.release();
    _finishedSessionSeconds = _totalSeconds;
    _finishedCountedSeconds = _countedSeconds;
    _finishedWasTakenUp = _takenUp;
    const bool wasBreak = _isBreak;
    _justFinished = JustFinished{wasBreak, isLongBreak(), _totalSeconds, _countedSeconds};
    if (!wasBreak)
        _endedFocus =
            EndedFocus{_runStartSinceBootMs, _endSinceBootMs, _totalSeconds - _countedSeconds};
    _countedSeconds = 0;
    _takenUp = false;
    _isLongBreak = false;

    if (onComplete)
        onComplete(); // _isBreak still tells the kind of the session that just ended

    // A focus length chosen while the session ran belongs to the next focus session.
    if (_pendingDuration) {
        _focusMinutes = *_pendingDuration;
        _pendingDuration.reset();
    }
    int nextSeconds;
    if (_isBreak) {
        _isBreak = false;
        nextSeconds = _focusMinutes * 60;
    } else {
        // A session that ends after midnight counts for the new day; one taken up again after
        // its end was counted then.
        rollDay();
        if (!_finishedWasTakenUp) {
            ++_pomodorosCompleted;
            ++_todayPomodoros;
            saveData();
        }
        _isBreak = true;
        if (_longBreakInterval <= 0)
            nextSeconds = _breakMinutes * 60;
        else if (_todayPomodoros % _longBreakInterval == 0) {
            nextSeconds = _longBreakMinutes * 60;
            _isLongBreak = true;
        } else
            nextSeconds = _breakMinutes * 60;
    }
    _totalSeconds = nextSeconds;
    _remainingSeconds = nextSeconds;
    saveTimerState();
    emit changed();
    emit sessionFinished(wasBreak);
}

void TimerProvider::resetTimer(int focusMinutes) {
    loaded();
    cancelTicker();
    _isRunning = false;
    _endTimeMs.reset();
    _isBreak = false;
    _isLongBreak = false;
    _pendingDuration.reset();
    _justFinished.reset();
    _countedSeconds = 0;
    _takenUp = false;
    _totalSeconds = focusMinutes * 60;
    _remainingSeconds = _totalSeconds;
    _keepAwake.release();
    saveTimerState();
    emit changed();
}

void TimerProvider::skipSession(int focusMinutes, int breakMinutes) {
    loaded();
    cancelTicker();
    _isRunning = false;
    _endTimeMs.reset();
    _keepAwake.release();
    const int next = _isBreak ? focusMinutes * 60 : breakMinutes * 60;
    _isBreak = !_isBreak;
    _isLongBreak = false;
    _justFinished.reset();
    _countedSeconds = 0;
    _takenUp = false;
    _totalSeconds = next;
    _remainingSeconds = next;
    saveTimerState();
    emit changed();
}

void TimerProvider::setDuration(int minutes) {
    loaded();
    if (_isRunning) {
        _pendingDuration = minutes;
        return;
    }
    _totalSeconds = minutes * 60;
    _remainingSeconds = _totalSeconds;
    _isBreak = false;
    _pendingDuration.reset();
    _justFinished.reset();
    _countedSeconds = 0;
    _takenUp = false;
    emit changed();
}

void TimerProvider::setUserDurations(int focusMinutes, int breakMinutes, int longBreakInterval,
                                     int longBreakMinutes) {
    _focusMinutes = focusMinutes;
    _breakMinutes = breakMinutes;
    _longBreakInterval = longBreakInterval;
    _longBreakMinutes = longBreakMinutes;
}

bool TimerProvider::canExtend() const {
    loaded();
    return _isRunning || _justFinished.has_value();
}

TimerProvider::Extension TimerProvider::extend(int minutes) {
    loaded();
    if (minutes <= 0 || !canExtend())
        return Extension::nothingToExtend;
    const int extra = minutes * 60;
    const int base = _isRunning ? _totalSeconds : _justFinished->seconds;
    if (base + extra > kLongestSessionSeconds)
        return Extension::tooLong;
    if (_isRunning) {
        // Both ends move, so neither the countdown nor a restart loses the added time.
        _endSinceBootMs += qint64(extra) * 1000;
        if (_endTimeMs)
            *_endTimeMs += qint64(extra) * 1000;
        // The time it started with grows too: a restart finds it paused with the added time.
        _remainingSeconds = (_remainingSeconds > 0 ? _remainingSeconds : base) + extra;
        _totalSeconds = base + extra;
        saveTimerState();
        emit changed();
        if (_isRunning)
            planTick();
        return Extension::extended;
    }
    // The finished session again, with what it had already run counted as done.
    const JustFinished finished = *_justFinished;
    _isBreak = finished.wasBreak;
    _isLongBreak = finished.wasLongBreak;
    _countedSeconds = finished.wasBreak ? 0 : finished.seconds;
    _takenUp = !finished.wasBreak;
    _totalSeconds = finished.seconds + extra;
    _remainingSeconds = extra;
    startTimer();
    return Extension::extended;
}

int TimerProvider::runningAwaySeconds(qint64 fromSinceBootMs, qint64 toSinceBootMs) const {
    if (!_isRunning || _isBreak || !_endTimeMs)
        return 0;
    const qint64 from = std::max(fromSinceBootMs, _runStartSinceBootMs);
    const qint64 ran = std::min(toSinceBootMs, _clock.sinceBootMs()) - from;
    // Never more than the session has run of what it may still record.
    const int ranSoFar = _totalSeconds - remainingSeconds();
    return static_cast<int>(
        std::clamp<qint64>(ran / 1000, 0, std::max(0, ranSoFar - _countedSeconds)));
}

int TimerProvider::takeBackEnded(qint64 fromSinceBootMs, qint64 toSinceBootMs) {
    if (!_endedFocus)
        return 0;
    const EndedFocus ended = *_endedFocus;
    const qint64 from = std::max(fromSinceBootMs, ended.runStartSinceBootMs);
    const qint64 to = std::min(toSinceBootMs, ended.endSinceBootMs);
    const int seconds =
        static_cast<int>(std::clamp<qint64>((to - from) / 1000, 0, ended.recordedSeconds));
    if (seconds <= 0)
        return 0;
    // Once: a second answer for the same time away finds nothing left to take.
    _endedFocus->recordedSeconds -= seconds;
    _endedFocus->endSinceBootMs = from;
    emit focusTimeTakenBack(seconds);
    return seconds;
}

int TimerProvider::discardAway(qint64 leftSinceBootMs, qint64 backSinceBootMs) {
    loaded();
    const int ended = takeBackEnded(leftSinceBootMs, backSinceBootMs);
    const int running = runningAwaySeconds(leftSinceBootMs, backSinceBootMs);
    if (running > 0) {
        _countedSeconds += running;
        saveTimerState();
        emit changed();
    }
    return ended + running;
}

void TimerProvider::pauseFromAway(qint64 leftSinceBootMs) {
    loaded();
    const qint64 now = _clock.sinceBootMs();
    takeBackEnded(leftSinceBootMs, now);
    if (!_isRunning)
        return;
    const int away = runningAwaySeconds(leftSinceBootMs, now);
    const bool keepsLength = !(_pendingDuration && !_isBreak);
    pauseTimer();
    // The session waits with the time it had when the user left.
    if (away > 0 && keepsLength) {
        _remainingSeconds = std::min(_totalSeconds, _remainingSeconds + away);
        saveTimerState();
        emit changed();
    }
}

void TimerProvider::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    cancelTicker();
    _keepAwake.release();
}

void TimerProvider::startTicker() {
    planTick();
}

void TimerProvider::cancelTicker() {
    _ticker.stop();
}

void TimerProvider::saveTimerState() {
    _prefs.setInt(kTotal, _totalSeconds);
    _prefs.setBool(kIsBreak, _isBreak);
    _prefs.setInt(kRemaining, _remainingSeconds);
    if (_countedSeconds > 0)
        _prefs.setInt(kCounted, _countedSeconds);
    else
        _prefs.remove(kCounted);
    if (_countedSeconds > 0 && !_takenUp)
        _prefs.setBool(kCountedAway, true);
    else
        _prefs.remove(kCountedAway);
    if (_isRunning && _endTimeMs)
        _prefs.setInt(kEndTime, *_endTimeMs);
    else
        _prefs.remove(kEndTime);
}

void TimerProvider::saveData() {
    _prefs.setInt(kCompleted, _pomodorosCompleted);
    _prefs.setInt(kStreak, _streak);
    _prefs.setInt(kTodayPrefix + _dayKey, _todayPomodoros);
}

void TimerProvider::loadData() {
    if (_disposed || _isLoaded)
        return;
    _isLoaded = true;
    // A hand-edited file may hold anything: counts stay countable, lengths stay sessions.
    BoundedReader read{_prefs, {}};
    _pomodorosCompleted = static_cast<int>(read.count(kCompleted).value_or(0));
    _streak = static_cast<int>(read.count(kStreak).value_or(0));
    _dayKey = todayKey();
    _todayPomodoros = static_cast<int>(read.count(kTodayPrefix + _dayKey).value_or(0));

    const bool hadEndTime = _prefs.contains(kEndTime);
    const auto total = read.integer(kTotal, kShortestSession, kLongestSession, kDefaultSession);
    const auto isBreak = _prefs.getBool(kIsBreak);
    // What is left of a session whose length was unusable is no better: start it afresh.
    std::optional<qint64> remaining;
    if (total && _prefs.getInt(kTotal) == total)
        remaining = read.integer(kRemaining, 0, *total, *total);
    else if (total && _prefs.contains(kRemaining))
        remaining = total;
    const int counted =
        total ? static_cast<int>(read.integer(kCounted, 0, *total - 1, 0).value_or(0)) : 0;
    read.logFixes();

    _isRunning = false;
    _endTimeMs.reset();
    cancelTicker();
    _prefs.remove(kEndTime);

    if (total && remaining) {
        _totalSeconds = static_cast<int>(*total);
        _remainingSeconds = static_cast<int>(*remaining);
        _isBreak = isBreak.value_or(false);
        // A focus session taken up again after its end stays counted once across a restart.
        if (!_isBreak) {
            _countedSeconds = counted;
            _takenUp = counted > 0 && !_prefs.getBool(kCountedAway).value_or(false);
        }
    } else if (hadEndTime) {
        _prefs.remove(kTotal);
        _prefs.remove(kIsBreak);
    }
}

} // namespace qb
