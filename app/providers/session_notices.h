#pragma once

#include "platform/notifier.h"
#include "providers/appearance_controller.h"
#include "providers/away_watcher.h"
#include "providers/desktop_options.h"
#include "providers/timer_provider.h"

#include <functional>

#include <QObject>

namespace qb {

// The desktop notification when a focus session or a break ends: what ended, what comes next
// and an action that starts it (and, where chosen, a second that gives the ended session five
// more minutes). Nothing while the user looks at the window, or when they
// turned notifications off. A session found finished well after its end time (the computer
// slept through it) says so.
class SessionNotices final : public QObject {
    Q_OBJECT
public:
    // Later than this after its end time, a session ended while the computer was asleep: the
    // timer looks at least once a second while it runs.
    static constexpr qint64 kAsleepAfterMs = 30'000;

    // All must outlive this object.
    SessionNotices(TimerProvider& timer, AppearanceController& appearance, DesktopOptions& options,
                   Notifier& notifier, QObject* parent = nullptr);

    // Whether the window is shown and has the focus; set by the views (nobody looks until then).
    std::function<bool()> userIsLooking;
    // Whether the desktop is silenced while focusing (set by the root): the end of focus is
    // then announced as urgent, which a silenced desktop still shows, as the desktop may not
    // have its banners back yet when it comes.
    std::function<bool()> silencesFocus;
    // Whether what follows the session that ended starts by itself (set by the root): its notice
    // then offers no button to start it.
    std::function<bool(bool wasBreak)> nextStartsByItself;

    // The notice for the session that just ended, from the timer's state after the switch.
    static Notice noticeFor(const TimerProvider& timer, const S& strings, bool wasBreak);

    // Also asks the question of time away ("Away for N minutes": Keep, Discard, Pause now) as a
    // notification while nobody looks at the window; its actions answer it. Must outlive this.
    void followAway(AwayWatcher& away);
    static Notice awayNotice(const S& strings, int minutes, bool canPause);

private:
    void answerAway(AwayWatcher::Answer answer);

    TimerProvider& _timer;
    AppearanceController& _appearance;
    DesktopOptions& _options;
    Notifier& _notifier;
    AwayWatcher* _away = nullptr;
    // The notification shown last asks the away question: its actions are the answers.
    bool _showsAway = false;
};

} // namespace qb
