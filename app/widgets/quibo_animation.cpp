/*
 * Drives values over time from a shared clock. The clock calls a listener either on each frame
 * (subscribe) or once at a given time (wakeAt), and registering one way ends the other.
 * scheduleChanged() lets a clock react to a changed set of listeners: the system clock sets its
 * two timers there, while advance() steps the fake clock by hand. A driver works out its value
 * from the time since its run started, and a repeating one can sleep while restsUntil names a
 * later value. The clock keeps plain pointers, so a listener must leave it before being destroyed.
 */
#include "widgets/quibo_animation.h"

#include <algorithm>
#include <cmath>

namespace qb {

// The result speaks only for the two waiting lists: an entry in _woken has already left them, so
// dropping it needs no new schedule.
bool AnimationClock::forget(FrameListener* listener) {
    bool found = false;
    if (const auto it = std::find(_listeners.begin(), _listeners.end(), listener);
        it != _listeners.end()) {
        _listeners.erase(it);
        found = true;
    }
    if (const auto it = std::find_if(_sleepers.begin(), _sleepers.end(),
                                     [&](const Sleeper& s) { return s.listener == listener; });
        it != _sleepers.end()) {
        _sleepers.erase(it);
        found = true;
    }
    if (const auto it = std::find(_woken.begin(), _woken.end(), listener); it != _woken.end())
        _woken.erase(it);
    return found;
}

void AnimationClock::subscribe(FrameListener* listener) {
    if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
        return;
    forget(listener);
    _listeners.push_back(listener);
    scheduleChanged();
}

void AnimationClock::wakeAt(FrameListener* listener, qint64 atMs) {
    forget(listener);
    _sleepers.push_back({listener, atMs});
    scheduleChanged();
}

void AnimationClock::unsubscribe(FrameListener* listener) {
    if (forget(listener))
        scheduleChanged();
}

std::optional<qint64> AnimationClock::nextWakeMs() const {
    std::optional<qint64> next;
    for (const Sleeper& s : _sleepers)
        if (!next || s.atMs < *next)
            next = s.atMs;
    return next;
}

void AnimationClock::deliverFrame() {
    const qint64 now = nowMs();
    _woken.clear();
    // Due sleepers are moved out before any callback runs, so one that asks for another wake, even
    // for a time already reached, waits for a later frame.
    for (auto it = _sleepers.begin(); it != _sleepers.end();) {
        if (it->atMs <= now) {
            _woken.push_back(it->listener);
            it = _sleepers.erase(it);
        } else {
            ++it;
        }
    }
    const bool woke = !_woken.empty();
    // Callbacks may change _listeners, so the loop walks a copy; a listener added now starts with
    // the next frame.
    const std::vector<FrameListener*> snapshot = _listeners;
    for (FrameListener* l : snapshot) {
        // A callback earlier in this frame may have removed (or destroyed) this listener.
        if (std::find(_listeners.begin(), _listeners.end(), l) != _listeners.end())
            l->onFrame(now);
    }
    // Likewise for the woken: forget() takes them off this list.
    while (!_woken.empty()) {
        FrameListener* l = _woken.front();
        // Taken off before the call, because the callback may register again or drop others from
        // this list.
        _woken.erase(_woken.begin());
        l->onFrame(now);
    }
    // The system clock's wake timer fires only once, so it has to be set again for the sleepers
    // that remain.
    if (woke)
        scheduleChanged();
}

SystemAnimationClock::SystemAnimationClock(QObject* parent) : QObject(parent) {
    _elapsed.start();
    _timer.setInterval(16);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] { deliverFrame(); });
    _wake.setSingleShot(true);
    _wake.setTimerType(Qt::PreciseTimer);
    connect(&_wake, &QTimer::timeout, this, [this] { deliverFrame(); });
}

void SystemAnimationClock::scheduleChanged() {
    if (isTicking()) {
        _wake.stop();
        // Keep the running beat: a new listener joins the next frame.
        if (!_timer.isActive())
            _timer.start();
        return;
    }
    _timer.stop();
    // At time 1000 a wake for 1250 starts the timer with 250 ms, and an overdue one with 0. The
    // upper limit keeps the delay within an int.
    if (const std::optional<qint64> at = nextWakeMs())
        _wake.start(int(std::clamp<qint64>(*at - nowMs(), 0, 1 << 30)));
    else
        _wake.stop();
}

void FakeAnimationClock::advance(qint64 ms, qint64 frameMs) {
    frameMs = std::max<qint64>(1, frameMs);
    while (ms > 0) {
        // 40 ms in frames of 16 go by as 16, 16 and 8, and a wake due at 20 arrives at 32.
        const qint64 step = std::min(ms, frameMs);
        _now += step;
        ms -= step;
        const std::optional<qint64> wake = nextWakeMs();
        if (isTicking() || (wake && *wake <= _now))
            ++_framesTaken;
        deliverFrame();
    }
}

AnimationDriver::AnimationDriver(AnimationClock& clock, int durationMs)
    : _clock(clock), _durationMs(std::max(1, durationMs)) {}

AnimationDriver::~AnimationDriver() {
    if (_subscribed)
        _clock.unsubscribe(this);
}

void AnimationDriver::setDurationMs(int ms) {
    _durationMs = std::max(1, ms);
}

void AnimationDriver::forward(double from) {
    // The value goes first, since start() takes it as the starting point of the run.
    setValue(std::clamp(from, 0.0, 1.0));
    start(Mode::forward);
}

void AnimationDriver::reverse() {
    start(Mode::reverse);
}

void AnimationDriver::repeat() {
    start(Mode::repeat);
}

void AnimationDriver::stop() {
    _mode = Mode::idle;
    _wakeMs.reset();
    syncSubscription();
}

void AnimationDriver::reset() {
    stop();
    setValue(0.0);
}

void AnimationDriver::setMuted(bool muted) {
    if (muted == _muted)
        return;
    _muted = muted;
    if (!muted && _mode != Mode::idle) {
        // Back in sight: show where the course is now rather than where it was left.
        _wakeMs.reset();
        onFrame(_clock.nowMs());
        return;
    }
    syncSubscription();
}

double AnimationDriver::value() const {
    // No frames come during a rest, so the value is worked out on demand: a run from 0.2 over 1000
    // ms reads 0.3 after 1100 ms.
    if (_mode == Mode::repeat && _wakeMs)
        return std::fmod(_startValue + double(_clock.nowMs() - _startMs) / _durationMs, 1.0);
    return _value;
}

void AnimationDriver::start(Mode mode) {
    _mode = mode;
    _startValue = _value;
    _startMs = _clock.nowMs();
    _wakeMs.reset();
    planRest(_startMs);
    syncSubscription();
}

void AnimationDriver::setValue(double v) {
    if (v == _value)
        return;
    _value = v;
    if (onValueChanged)
        onValueChanged();
}

void AnimationDriver::planRest(qint64 nowMs) {
    if (_mode != Mode::repeat || !restsUntil)
        return;
    const double until = restsUntil(_value);
    // There is a rest only if its end lies ahead of the value. From 0.25 to 0.75 at 2000 ms a
    // round, the wake comes 1000 ms later.
    if (!(until > _value))
        return;
    // The first frame at which the value has reached `until`.
    _wakeMs = nowMs + qint64(std::ceil((until - _value) * _durationMs));
}

void AnimationDriver::syncSubscription() {
    const bool want = _mode != Mode::idle && !_muted;
    if (!want) {
        if (_subscribed)
            _clock.unsubscribe(this);
        _subscribed = false;
        return;
    }
    _subscribed = true;
    if (_wakeMs)
        _clock.wakeAt(this, *_wakeMs);
    else
        _clock.subscribe(this);
}

void AnimationDriver::onFrame(qint64 nowMs) {
    // Measured from the start of the run, not from frame to frame, so late frames do not stretch
    // it: forward from 0.25, 100 ms of 200 give 0.75.
    const double travelled = double(nowMs - _startMs) / _durationMs;
    _wakeMs.reset();
    switch (_mode) {
    case Mode::idle:
        break;
    case Mode::forward:
        if (_startValue + travelled >= 1.0) {
            // Stopped before the callbacks, so that a handler can start a new run without having
            // it cancelled here.
            stop();
            setValue(1.0);
            if (onCompleted)
                onCompleted();
        } else {
            setValue(_startValue + travelled);
        }
        break;
    case Mode::reverse:
        if (_startValue - travelled <= 0.0) {
            stop();
            setValue(0.0);
            if (onDismissed)
                onDismissed();
        } else {
            setValue(_startValue - travelled);
        }
        break;
    case Mode::repeat:
        setValue(std::fmod(_startValue + travelled, 1.0));
        planRest(nowMs);
        // A rest ends in a frame of its own; between rests, every frame as usual.
        syncSubscription();
        break;
    }
}

} // namespace qb
