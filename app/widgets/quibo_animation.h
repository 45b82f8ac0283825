#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace qb {

// Receives one call per animation frame while subscribed to a clock.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void onFrame(qint64 nowMs) = 0;
};

// The time source of the mascot's animations. It delivers frames only while someone listens,
// so nothing wakes up while nothing moves; a listener that knows it will not change for a while
// asks for one frame later instead. Tests use FakeAnimationClock and advance it by hand.
class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    // Monotonic milliseconds.
    virtual qint64 nowMs() const = 0;

    // A frame on every tick (and no wake-up).
    void subscribe(FrameListener* listener);
    // One frame on the first tick at or after `atMs`, none before (and no subscription).
    void wakeAt(FrameListener* listener, qint64 atMs);
    // Neither.
    void unsubscribe(FrameListener* listener);
    // Some listener takes every frame.
    bool isTicking() const { return !_listeners.empty(); }
    // The earliest wake-up asked for, if any.
    std::optional<qint64> nextWakeMs() const;

protected:
    // Calls every listener, and every sleeper whose time has come, once; listeners may change
    // their own or others' subscriptions meanwhile.
    void deliverFrame();
    // The subscriptions or wake-ups changed: start, retime or stop the frame source.
    virtual void scheduleChanged() = 0;

private:
    struct Sleeper {
        FrameListener* listener;
        qint64 atMs;
    };
    bool forget(FrameListener* listener);

    std::vector<FrameListener*> _listeners;
    std::vector<Sleeper> _sleepers;
    std::vector<FrameListener*> _woken; // due in the frame being delivered
};

// Frames from a 16 ms timer that runs only while a listener is subscribed, and a single-shot
// timer for the earliest wake-up while none is.
class SystemAnimationClock final : public QObject, public AnimationClock {
    Q_OBJECT
public:
    explicit SystemAnimationClock(QObject* parent = nullptr);
    qint64 nowMs() const override { return _elapsed.elapsed(); }

protected:
    void scheduleChanged() override;

private:
    QElapsedTimer _elapsed;
    QTimer _timer;
    QTimer _wake;
};

// Time stands still until advance() moves it, delivering a frame every `frameMs` (10 ms unless
// told otherwise: it divides the durations of the mascot's animations, so runs end on a frame).
class FakeAnimationClock final : public AnimationClock {
public:
    explicit FakeAnimationClock(qint64 startMs = 1000) : _now(startMs) {}
    qint64 nowMs() const override { return _now; }
    void advance(qint64 ms, qint64 frameMs = 10);
    // Frames that reached at least one listener since the clock was made: the wake-ups a real
    // clock would have cost.
    int framesTaken() const { return _framesTaken; }

protected:
    void scheduleChanged() override {}

private:
    qint64 _now;
    int _framesTaken = 0;
};

// A value from 0 to 1 driven over a duration by an AnimationClock: run forward, back, or
// repeatedly from 0 to 1. The value changes on frames only; callbacks run on the frame.
class AnimationDriver final : private FrameListener {
public:
    AnimationDriver(AnimationClock& clock, int durationMs);
    ~AnimationDriver() override;
    AnimationDriver(const AnimationDriver&) = delete;
    AnimationDriver& operator=(const AnimationDriver&) = delete;

    // While resting (below) the value follows the time without taking frames.
    double value() const;
    bool isAnimating() const { return _mode != Mode::idle; }
    int durationMs() const { return _durationMs; }
    void setDurationMs(int ms);

    // Runs to 1 from `from`, in the share of the duration that is left.
    void forward(double from);
    // Runs back to 0 from the present value.
    void reverse();
    // Runs from the present value to 1, jumps to 0 and goes on, until stopped.
    void repeat();
    // Stops where it is.
    void stop();
    // Stops and sets the value to 0.
    void reset();

    // A muted driver keeps its course but takes no frames (for a view that cannot be seen);
    // unmuted, it catches up at once.
    void setMuted(bool muted);
    bool isMuted() const { return _muted; }

    // For a repeating driver whose result stands still over stretches of its course: given a
    // value, the value at which the result next changes (the same value while it changes; above
    // 1 for a stretch that runs into the next round). The driver takes no frame in between.
    std::function<double(double)> restsUntil;

    std::function<void()> onValueChanged;
    std::function<void()> onCompleted; // a forward run reached 1
    std::function<void()> onDismissed; // a backward run reached 0

private:
    enum class Mode { idle, forward, reverse, repeat };
    void start(Mode mode);
    void setValue(double v);
    void onFrame(qint64 nowMs) override;
    // Asks restsUntil whether to sleep from the present value, and plans the wake-up.
    void planRest(qint64 nowMs);
    void syncSubscription();

    AnimationClock& _clock;
    int _durationMs;
    Mode _mode = Mode::idle;
    double _value = 0.0;
    double _startValue = 0.0;
    qint64 _startMs = 0;
    bool _muted = false;
    bool _subscribed = false;
    std::optional<qint64> _wakeMs; // resting until then
};

} // namespace qb
