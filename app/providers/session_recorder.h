#pragma once

#include "providers/achievements_provider.h"
#include "providers/audio_provider.h"
#include "providers/completed_sessions.h"
#include "providers/history_provider.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"

#include <functional>

#include <QObject>

namespace qb {

// What a focus session does beyond the timer itself. It gives the timer its three callbacks:
// each session starts with the current category's lengths, the ambient sound follows focus
// sessions (start, pause, fade at the end) and every session ends with the alert. A finished
// focus session is counted for the achievements and recorded in the history under the current
// category with the configured focus length; then the count of all completed sessions goes up,
// the achievements are checked and the screen is told what to show. Lives with the root, so a
// session is recorded whatever the views do.
class SessionRecorder final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCompletedSessionsKey = CompletedSessions::kKey;
    // A session found finished later than this after its end (the computer slept through it)
    // leaves the next one to the user, even where it would start by itself.
    static constexpr qint64 kAutoStartWithinMs = 30'000;

    // The stores must outlive the recorder.
    SessionRecorder(TimerProvider& timer, SettingsProvider& settings, HistoryProvider& history,
                    AchievementsProvider& achievements, AudioProvider& audio,
                    PreferenceStore& prefs, QObject* parent = nullptr);
    // Takes the callbacks back from the timer.
    ~SessionRecorder() override;

    // Whether the focus session after a break waits for the user's first input instead of
    // starting by itself (set by the root; it starts nothing then).
    std::function<bool()> focusWaitsForReturn;

    // Hands the timer the current lengths and assigns its callbacks; only the first call
    // counts.
    void registerTimerCallbacks();
    bool isRegistered() const { return _registered; }
    // Whether the session after the one that has just ended starts by itself (the category's
    // choice, unless the end was found late).
    bool startsNextByItself(bool wasBreak) const;

    // Records a session that has just finished; after a break nothing happens. The counting and
    // the history entries happen at once, the rest on the next turn of the event loop (the
    // timer is still finishing its own completion).
    void recordCompletedSession(bool wasBreak);

    // All focus sessions completed so far ("totalCompletedSessions"; absent reads as 0).
    int completedSessions() const { return _completed.count(); }
    // The counter itself, shared with the rating prompt.
    CompletedSessions& completedSessionCounter() { return _completed; }
    // False when the preference file could not be read: this run's records stay in memory.
    bool changesAreSaved() const { return !_prefs.savingDisabled(); }
    // Why the last save failed, in the system's words (empty while saves succeed), and the
    // folder of the preference file; saveStateChanged tells when it changes.
    const QString& saveError() const { return _prefs.saveError(); }
    QString dataFolder() const;

signals:
    // A recorded focus session unlocked achievements: the first of them, for the notice.
    void achievementUnlocked(const qb::Achievement& achievement);
    // A focus session has been recorded completely (after any achievementUnlocked); not again
    // when a session taken up after its end ends once more.
    void focusSessionRecorded();
    // A save failed after good ones, or succeeded after failed ones.
    void saveStateChanged();

private:
    void applyDurations();
    // Starts the session that follows `wasBreak` when the current category says so.
    void autoStartNext(bool wasBreak);
    // `again`: the end of a session counted at an earlier end.
    void finishRecording(bool again);

    TimerProvider& _timer;
    SettingsProvider& _settings;
    HistoryProvider& _history;
    AchievementsProvider& _achievements;
    AudioProvider& _audio;
    PreferenceStore& _prefs;
    CompletedSessions _completed;
    // Where the last focus session was recorded, for time away taken back from it.
    QDate _lastFocusDay;
    QString _lastFocusCategory;
    bool _registered = false;
};

} // namespace qb
