#include "widgets/quibo_animation.h"

#include <algorithm>
#include <cmath>

namespace qb {

void AnimationClock::subscribe(FrameListener* listener) {
    if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
        return;
    _listeners.push_back(listener);
    if (_listeners.size() == 1)
        tickingChanged(true);
}

void AnimationClock::unsubscribe(FrameListener* listener) {
    const auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end())
        return;
    _listeners.erase(it);
    if (_listeners.empty())
        tickingChanged(false);
}

void AnimationClock::deliverFrame() {
    const qint64 now = nowMs();
    const std::vector<FrameListener*> snapshot = _listeners;
    for (FrameListener* l : snapshot) {
        // A callback earlier in this frame may have removed (or destroyed) this listener.
        if (std::find(_listeners.begin(), _listeners.end(), l) != _listeners.end())
            l->onFrame(now);
    }
}

SystemAnimationClock::SystemAnimationClock(QObject* parent) : QObject(parent) {
    _elapsed.start();
    _timer.setInterval(16);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] { deliverFrame(); });
}

void SystemAnimationClock::tickingChanged(bool ticking) {
    if (ticking)
        _timer.start();
    else
        _timer.stop();
}

void FakeAnimationClock::advance(qint64 ms, qint64 frameMs) {
    frameMs = std::max<qint64>(1, frameMs);
    while (ms > 0) {
        const qint64 step = std::min(ms, frameMs);
        _now += step;
        ms -= step;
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
    syncSubscription();
}

void AnimationDriver::reset() {
    stop();
    setValue(0.0);
}

void AnimationDriver::setMuted(bool muted) {
    _muted = muted;
    syncSubscription();
}

void AnimationDriver::start(Mode mode) {
    _mode = mode;
    _startValue = _value;
    _startMs = _clock.nowMs();
    syncSubscription();
}

void AnimationDriver::setValue(double v) {
    if (v == _value)
        return;
    _value = v;
    if (onValueChanged)
        onValueChanged();
}

void AnimationDriver::syncSubscription() {
    const bool want = _mode != Mode::idle && !_muted;
    if (want == _subscribed)
        return;
    _subscribed = want;
    if (want)
        _clock.subscribe(this);
    else
        _clock.unsubscribe(this);
}

void AnimationDriver::onFrame(qint64 nowMs) {
    const double travelled = double(nowMs - _startMs) / _durationMs;
    switch (_mode) {
    case Mode::idle:
        break;
    case Mode::forward:
        if (_startValue + travelled >= 1.0) {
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
        break;
    }
}

} // namespace qb
