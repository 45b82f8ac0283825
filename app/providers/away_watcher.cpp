#include "away_watcher.h"

#include <utility>

namespace qb {

namespace {
// An input this close after the moment we count from is that moment's own.
constexpr qint64 kSlackMs = 1000;
} // namespace

AwayWatcher::AwayWatcher(TimerProvider& timer, SettingsProvider& settings, DesktopOptions& options,
                         IdleMonitor& monitor, Clock& clock, QObject* parent)
    : QObject(parent), _timer(timer), _settings(settings), _options(options), _monitor(monitor),
      _clock(clock) {
    _poll.setSingleShot(false);
    // Late by a little costs nothing; the idle time says when the input was.
    _poll.setTimerType(Qt::VeryCoarseTimer);
    connect(&_poll, &QTimer::timeout, &_monitor, &IdleMonitor::query);
    connect(&_monitor, &IdleMonitor::idleTime, this, &AwayWatcher::onIdleTime);
    connect(&_monitor, &IdleMonitor::userActive, this, &AwayWatcher::onUserActive);
    // Refused: asked once a minute instead.
    connect(&_monitor, &IdleMonitor::watchFailed, this, [this] {
        _watching = false;
        follow();
    });
    connect(&_monitor, &IdleMonitor::ready, this, [this] {
        _ready = true;
        emit availabilityChanged();
        follow();
    });
    connect(&_timer, &TimerProvider::changed, this, &AwayWatcher::follow);
    connect(&_options, &DesktopOptions::changed, this, &AwayWatcher::follow);
    connect(&_settings, &SettingsProvider::changed, this, &AwayWatcher::follow);
    // Queued as the recorder's start of the next session, and connected after it: the timer
    // already shows what the end left waiting.
    connect(&_timer, &TimerProvider::sessionFinished, this, &AwayWatcher::onSessionFinished,
            Qt::QueuedConnection);
}

void AwayWatcher::start() {
    if (_started)
        return;
    _started = true;
    _monitor.start();
}

std::optional<int> AwayWatcher::pendingMinutes() const {
    if (!_askedSince)
        return std::nullopt;
    return _askedMinutes;
}

void AwayWatcher::follow() {
    if (!available()) {
        _poll.stop();
        return;
    }
    // A wait for the focus session ends when something else was started or chosen.
    if (_waitingSince && (_timer.isRunning() || _timer.isBreak() || !_timer.canExtend() ||
                          !_settings.startFocusWhenBack()))
        _waitingSince.reset();
    const bool awayCounts = _options.awayAfterMinutes() > 0;
    if (!awayCounts)
        _awaySince.reset();
    int wait = -1;
    if ((_waitingSince || _awaySince) && !_watching)
        _watching = _monitor.watchNextInput();
    if (_waitingSince && !_watching)
        wait = kWaitPollMs;
    else if (_awaySince && !_watching)
        wait = kPollMs;
    else if (!_awaySince && awayCounts && focusRuns())
        wait = kPollMs;
    if (wait < 0) {
        _poll.stop();
    } else if (!_poll.isActive() || _poll.interval() != wait) {
        _poll.start(wait);
    }
}

void AwayWatcher::onIdleTime(qint64 ms) {
    const qint64 now = _clock.sinceBootMs();
    const qint64 lastInput = now - std::max<qint64>(0, ms);
    if (_waitingSince && lastInput > *_waitingSince + kSlackMs) {
        _waitingSince.reset();
        if (!_timer.isRunning())
            _timer.toggleTimer();
    }
    const bool atEnd = std::exchange(_askAtEnd, false);
    if (_awaySince) {
        if (lastInput > *_awaySince + kSlackMs)
            back(lastInput);
    } else if (focusRuns() || atEnd) {
        const int after = _options.awayAfterMinutes();
        if (after > 0 && ms >= qint64(after) * 60'000)
            _awaySince = lastInput;
    }
    follow();
}

void AwayWatcher::onUserActive() {
    _watching = false;
    const qint64 now = _clock.sinceBootMs();
    if (_waitingSince) {
        _waitingSince.reset();
        if (!_timer.isRunning())
            _timer.toggleTimer();
    }
    if (_awaySince)
        back(now);
    follow();
}

void AwayWatcher::back(qint64 lastInputSinceBootMs) {
    const qint64 since = *_awaySince;
    _awaySince.reset();
    const int minutes = static_cast<int>((lastInputSinceBootMs - since) / 60'000);
    if (minutes < std::max(1, _options.awayAfterMinutes()))
        return;
    // A question not answered before the next time away is answered by that: kept.
    if (_askedSince)
        emit answered();
    _askedSince = since;
    _askedUntil = lastInputSinceBootMs;
    _askedMinutes = minutes;
    emit awayEnded(minutes);
}

void AwayWatcher::answer(Answer answer) {
    if (!_askedSince)
        return;
    const qint64 since = *_askedSince;
    _askedSince.reset();
    switch (answer) {
    case Answer::keep:
        break;
    case Answer::discard:
        _timer.discardAway(since, _askedUntil);
        break;
    case Answer::pauseNow:
        _timer.pauseFromAway(since);
        break;
    }
    emit answered();
}

void AwayWatcher::onSessionFinished(bool wasBreak) {
    // A user who left less than a minute before the end is away through it too: asked once more
    // now, as the focus session that ran no longer asks.
    if (!wasBreak && available() && !_awaySince && _options.awayAfterMinutes() > 0) {
        _askAtEnd = true;
        _monitor.query();
    }
    // Only while the focus session waits as the break's end left it.
    if (!wasBreak || !focusWaitsForReturn() || _timer.isRunning() || !_timer.canExtend())
        return;
    _waitingSince = _clock.sinceBootMs();
    follow();
    // The user may be there already: the first answer tells.
    if (!_watching)
        _monitor.query();
}

} // namespace qb
