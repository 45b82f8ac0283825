#pragma once

#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "providers/day_watcher.h"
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
    // A wall clock that disagrees with the stored end by more than this was set.
    static constexpr qint64 kWallStepMs = 2000;

    TimerProvider(PreferenceStore& prefs, Clock& clock, KeepAwake& keepAwake,
                  QObject* parent = nullptr);
    ~TimerProvider() override;

    // Every read and every command first completes the stored state's load, when the queued
    // load has not run yet: nothing is ever decided on the start values.
    bool isRunning() const { return loaded()._isRunning; }
    bool isBreak() const { return loaded()._isBreak; }
    int remainingSeconds() const;
    double progress() const;
    int minutes() const { return remainingSeconds() / 60; }
    int seconds() const { return remainingSeconds() % 60; }
    QString formattedMinutes() const;
    QString formattedSeconds() const;
    int totalSeconds() const { return loaded()._totalSeconds; }
    int pomodorosCompleted() const { return loaded()._pomodorosCompleted; }
    // Finished focus sessions of the local day it is now.
    int todayPomodoros() const;
    std::optional<int> pendingDuration() const { return loaded()._pendingDuration; }
    // The length in seconds of the session that completed last: what actually ran, whatever
    // the lengths are set to now. Set before onComplete is called.
    int finishedSessionSeconds() const { return _finishedSessionSeconds; }
    bool isLoaded() const { return _isLoaded; }
    // The break that runs or waits is the long one (known from the completion that began it).
    bool isLongBreak() const { return loaded()._isBreak && _isLongBreak; }
    // How long after its end time the last session was found finished: more than a tick when
    // the computer slept (or the program was stopped) through its end.
    qint64 finishedLateMs() const { return _finishedLateMs; }

    void toggleTimer();
    void resetTimer(int focusMinutes);
    void skipSession(int focusMinutes, int breakMinutes);
    void setDuration(int minutes);
    void setUserDurations(int focusMinutes, int breakMinutes, int longBreakInterval,
                          int longBreakMinutes);
    void dispose();

    // More time. A running session ends that much later. The session that ended last, while
    // the timer still waits untouched at the one that follows (nothing started, reset, skipped
    // or set since, in this run), is taken up again and runs for that long: it is the same
    // session, so its end counts it no second time. A session never grows beyond
    // kLongestSessionSeconds (a restart could not take it back).
    enum class Extension { extended, nothingToExtend, tooLong };
    static constexpr int kLongestSessionSeconds = 180 * 60;
    // What the key and the tray menu add at once.
    static constexpr int kMoreTimeMinutes = 5;
    Extension extend(int minutes);
    // extend() would take the session up now (for menus that offer it).
    bool canExtend() const;
    // Of the session that completed last, the seconds its end does not record: what an earlier
    // end already counted (it was taken up again with more time) and what the user discarded
    // as time away. finishedSessionSeconds() minus this is what it adds to the history.
    int finishedCountedSeconds() const { return _finishedCountedSeconds; }
    // The last completion ended a session already counted once at an earlier end: it is no new
    // session for the counts.
    bool finishedWasTakenUp() const { return _finishedWasTakenUp; }

    // Time away: the user gave no input from `leftSinceBootMs` until `backSinceBootMs`
    // (Clock::sinceBootMs). The part of it that the running focus session ran through is not
    // recorded at its end; the part that a focus session ended in this run had already recorded
    // is taken back (focusTimeTakenBack), so that session counts as ending when the user left.
    // Returns the seconds not recorded, both parts together.
    int discardAway(qint64 leftSinceBootMs, qint64 backSinceBootMs);
    // As discardAway() for a session that ended while away; a running focus session pauses
    // with the time left that it had when the user left (the away part of it is not run, so
    // nothing of it is recorded), anything else that runs pauses as it is.
    void pauseFromAway(qint64 leftSinceBootMs);

    // How often someone needs the progress between whole seconds while a session runs: the
    // ring, in sight, names the time its arms take to move by one drawn step. The timer
    // notifies at least that often (never more than every kTickMs) and whenever the shown second
    // changes or the session ends; with 0, nobody watches and it wakes once a second. kTickMs
    // until told otherwise. While running, a new step notifies at once, so a view coming back
    // into sight shows the present.
    void setProgressStepMs(int ms);
    int progressStepMs() const { return _progressStepMs; }
    // The wait in ms before the ticker runs next; -1 while it does not run.
    int nextTickMs() const;

    // What the ticker runs; public so that tests can drive it with a fake clock.
    void tick();
    // Moves today's count to the new day once the local date has changed (midnight, or a
    // sleep across it) and notifies. The day watcher runs it; public for tests.
    void checkDate();

    std::function<void()> onStart;
    std::function<void()> onPause;
    std::function<void()> onComplete;

signals:
    void changed();
    // A session ran to its end (after changed(): the timer already shows what comes next).
    void sessionFinished(bool wasBreak);
    // Of the focus session that ended last, `seconds` already recorded were time away that the
    // user discarded.
    void focusTimeTakenBack(int seconds);

private:
    void startTimer();
    void pauseTimer();
    // The seconds the running focus session ran between the two moments (0 for a break).
    int runningAwaySeconds(qint64 fromSinceBootMs, qint64 toSinceBootMs) const;
    // Takes back from the focus session ended last what it recorded between the two moments.
    int takeBackEnded(qint64 fromSinceBootMs, qint64 toSinceBootMs);
    void onTimerComplete();
    void startTicker();
    void cancelTicker();
    // Times the ticker's next run for the present moment and mode.
    void planTick();
    qint64 leftMs() const; // of a running session, by the time that really passed
    void saveTimerState();
    void saveData();
    void loadData();
    void finishLoad();
    const TimerProvider& loaded() const;
    QString todayKey() const;
    // Today's count once the date has moved on; true when it did.
    bool rollDay();
    int storedCount(const QString& key) const;

    PreferenceStore& _prefs;
    Clock& _clock;
    KeepAwake& _keepAwake;

    QTimer _ticker;
    int _progressStepMs = kTickMs;
    DayWatcher _dayWatcher;
    QString _dayKey; // the day that _todayPomodoros counts
    bool _isRunning = false;
    bool _isBreak = false;
    int _totalSeconds = 1500;
    int _pomodorosCompleted = 0;
    int _todayPomodoros = 0;
    int _streak = 0;
    std::optional<qint64> _endTimeMs; // wall clock, stored for a restart
    qint64 _endSinceBootMs = 0;       // Clock::sinceBootMs: what the session counts by
    int _remainingSeconds = 1500;
    std::optional<int> _pendingDuration;
    int _focusMinutes = 25;
    int _breakMinutes = 5;
    int _longBreakMinutes = 15;
    int _longBreakInterval = 4;
    int _finishedSessionSeconds = 0;
    int _finishedCountedSeconds = 0;
    // The session that ended last, while the timer waits untouched at the next one.
    struct JustFinished {
        bool wasBreak = false;
        bool wasLongBreak = false;
        int seconds = 0;        // its whole length
        int countedSeconds = 0; // of which already counted at an earlier end
    };
    std::optional<JustFinished> _justFinished;
    // Of the current session, what its end does not record ("timerCountedSeconds"): what an
    // earlier end already counted, and time away the user discarded. 0 for a session that has
    // not ended yet and was not discarded from.
    int _countedSeconds = 0;
    // The current session was taken up again after its end (its counted seconds are not only
    // discarded time away).
    bool _takenUp = false;
    bool _finishedWasTakenUp = false;
    // Where the present run of the session began (Clock::sinceBootMs).
    qint64 _runStartSinceBootMs = 0;
    // The focus session that ended last in this run, for time away that spanned its end.
    struct EndedFocus {
        qint64 runStartSinceBootMs = 0;
        qint64 endSinceBootMs = 0;
        int recordedSeconds = 0; // what its end added to the history
    };
    std::optional<EndedFocus> _endedFocus;
    qint64 _finishedLateMs = 0;
    bool _isLongBreak = false;
    bool _isLoaded = false;
    bool _disposed = false;
};

} // namespace qb
