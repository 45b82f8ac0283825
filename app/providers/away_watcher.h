#pragma once

#include "platform/clock.h"
#include "platform/idle_monitor.h"
#include "providers/desktop_options.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"

#include <optional>

#include <QObject>
#include <QTimer>

namespace qb {

// Time away from a running focus session, and the focus session that starts when the user is
// back. While focus runs and "awayAfterMinutes" is on, the idle time is asked once a minute
// (never otherwise): once it reaches that many minutes the user is away, and their first input
// afterwards (the desktop's watch where it has one, else the next minute's answer) brings the
// question "Away for N minutes": keep it all, discard it or pause now. After a break, where the
// category asks for it ("Start focus when I'm back"), the next focus session starts at the
// first input. The answer goes to the timer, which alone records; nothing else is kept.
class AwayWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 60'000;
    // While a focus session waits for the user's first input and the desktop offers no watch:
    // the start should not lag by a minute.
    static constexpr int kWaitPollMs = 5'000;

    enum class Answer { keep, discard, pauseNow };

    // All must outlive the watcher.
    AwayWatcher(TimerProvider& timer, SettingsProvider& settings, DesktopOptions& options,
                IdleMonitor& monitor, Clock& clock, QObject* parent = nullptr);

    // From the first frame on: looks for a way to tell the idle time.
    void start();
    // Whether the idle time can be told here; the settings rows show only then.
    bool available() const { return _ready && _monitor.available(); }
    // Whether the focus session that follows a break waits for the user's first input.
    bool focusWaitsForReturn() const { return available() && _settings.startFocusWhenBack(); }
    // The question that waits for an answer: the whole minutes the user was away.
    std::optional<int> pendingMinutes() const;
    // Whether "Pause now" has something to pause.
    bool canPause() const { return _timer.isRunning(); }
    // The answer to the pending question (none pending: nothing happens).
    void answer(Answer answer);
    // Whether the ask runs (for tests): the wait in ms, -1 when it does not.
    int pollMs() const { return _poll.isActive() ? _poll.interval() : -1; }

signals:
    void availabilityChanged();
    // The user is back after `minutes` away: the question is asked.
    void awayEnded(int minutes);
    // The pending question was answered (or replaced by a newer one).
    void answered();

private:
    void follow();
    void onIdleTime(qint64 ms);
    void onUserActive();
    void back(qint64 lastInputSinceBootMs);
    void onSessionFinished(bool wasBreak);
    bool focusRuns() const { return _timer.isRunning() && !_timer.isBreak(); }

    TimerProvider& _timer;
    SettingsProvider& _settings;
    DesktopOptions& _options;
    IdleMonitor& _monitor;
    Clock& _clock;
    QTimer _poll;
    bool _started = false;
    bool _ready = false;
    // Away: no input since this moment (Clock::sinceBootMs).
    std::optional<qint64> _awaySince;
    // Back: the question for the time away from this moment, and its minutes.
    std::optional<qint64> _askedSince;
    qint64 _askedUntil = 0;
    int _askedMinutes = 0;
    // A focus session waits for the first input after this moment.
    std::optional<qint64> _waitingSince;
    bool _watching = false; // the desktop watches for the next input
    bool _askAtEnd = false; // the next answer is for a focus session that has just ended
};

} // namespace qb
