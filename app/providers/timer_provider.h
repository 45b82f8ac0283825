#pragma once

#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "providers/preference_store.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QTimer>

namespace qb {

// The session state machine: focus sessions and breaks against a fixed end time.
class TimerProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 16;

    TimerProvider(PreferenceStore& prefs, Clock& clock, KeepAwake& keepAwake,
                  QObject* parent = nullptr);
    ~TimerProvider() override;

    bool isRunning() const { return _isRunning; }
    bool isBreak() const { return _isBreak; }
    int remainingSeconds() const;
    double progress() const;
    int minutes() const { return remainingSeconds() / 60; }
    int seconds() const { return remainingSeconds() % 60; }
    QString formattedMinutes() const;
    QString formattedSeconds() const;
    int totalSeconds() const { return _totalSeconds; }
    int pomodorosCompleted() const { return _pomodorosCompleted; }
    int todayPomodoros() const { return _todayPomodoros; }
    std::optional<int> pendingDuration() const { return _pendingDuration; }
    bool isLoaded() const { return _isLoaded; }

    void toggleTimer();
    void resetTimer(int focusMinutes);
    void skipSession(int focusMinutes, int breakMinutes);
    void setDuration(int minutes);
    void setUserDurations(int focusMinutes, int breakMinutes, int longBreakInterval,
                          int longBreakMinutes);
    void dispose();

    // What the 16 ms ticker runs; public so that tests can drive it with a fake clock.
    void tick();

    std::function<void()> onStart;
    std::function<void()> onPause;
    std::function<void()> onComplete;

signals:
    void changed();

private:
    void startTimer();
    void pauseTimer();
    void onTimerComplete();
    void startTicker();
    void cancelTicker();
    void saveTimerState();
    void saveData();
    void loadData();
    QString todayKey() const;

    PreferenceStore& _prefs;
    Clock& _clock;
    KeepAwake& _keepAwake;

    QTimer _ticker;
    bool _isRunning = false;
    bool _isBreak = false;
    int _totalSeconds = 1500;
    int _pomodorosCompleted = 0;
    int _todayPomodoros = 0;
    int _streak = 0;
    std::optional<qint64> _endTimeMs;
    int _remainingSeconds = 1500;
    std::optional<int> _pendingDuration;
    int _focusMinutes = 25;
    int _breakMinutes = 5;
    int _longBreakMinutes = 15;
    int _longBreakInterval = 4;
    bool _isLoaded = false;
    bool _disposed = false;
};

} // namespace qb
