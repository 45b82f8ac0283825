#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace qb {

// Receives one call per animation frame while subscribed to a clock.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void onFrame(qint64 nowMs) = 0;
};

// The time source of the mascot's animations. It delivers frames only while someone listens,
// so nothing wakes up while nothing moves. Tests use FakeAnimationClock and advance it by hand.
class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    // Monotonic milliseconds.
    virtual qint64 nowMs() const = 0;

    void subscribe(FrameListener* listener);
    void unsubscribe(FrameListener* listener);
    bool isTicking() const { return !_listeners.empty(); }

protected:
    // Calls every listener once; listeners may (un)subscribe themselves or others meanwhile.
    void deliverFrame();
    // Start or stop the frame source.
    virtual void tickingChanged(bool ticking) = 0;

private:
    std::vector<FrameListener*> _listeners;
};

// Frames from a 16 ms timer that runs only while a listener is subscribed.
class SystemAnimationClock final : public QObject, public AnimationClock {
    Q_OBJECT
public:
    explicit SystemAnimationClock(QObject* parent = nullptr);
    qint64 nowMs() const override { return _elapsed.elapsed(); }

protected:
    void tickingChanged(bool ticking) override;

private:
    QElapsedTimer _elapsed;
    QTimer _timer;
};

// Time stands still until advance() moves it, delivering a frame every `frameMs` (10 ms unless
// told otherwise: it divides the durations of the mascot's animations, so runs end on a frame).
class FakeAnimationClock final : public AnimationClock {
public:
    explicit FakeAnimationClock(qint64 startMs = 1000) : _now(startMs) {}
    qint64 nowMs() const override { return _now; }
    void advance(qint64 ms, qint64 frameMs = 10);

protected:
    void tickingChanged(bool) override {}

private:
    qint64 _now;
};

// A value from 0 to 1 driven over a duration by an AnimationClock: run forward, back, or
// repeatedly from 0 to 1. The value changes on frames only; callbacks run on the frame.
class AnimationDriver final : private FrameListener {
public:
    AnimationDriver(AnimationClock& clock, int durationMs);
    ~AnimationDriver() override;
    AnimationDriver(const AnimationDriver&) = delete;
    AnimationDriver& operator=(const AnimationDriver&) = delete;

    double value() const { return _value; }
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

    // A muted driver keeps its course but takes no frames (for a view that cannot be seen).
    void setMuted(bool muted);

    std::function<void()> onValueChanged;
    std::function<void()> onCompleted; // a forward run reached 1
    std::function<void()> onDismissed; // a backward run reached 0

private:
    enum class Mode { idle, forward, reverse, repeat };
    void start(Mode mode);
    void setValue(double v);
    void onFrame(qint64 nowMs) override;
    void syncSubscription();

    AnimationClock& _clock;
    int _durationMs;
    Mode _mode = Mode::idle;
    double _value = 0.0;
    double _startValue = 0.0;
    qint64 _startMs = 0;
    bool _muted = false;
    bool _subscribed = false;
};

} // namespace qb
