#include "session_notices.h"

namespace qb {

SessionNotices::SessionNotices(TimerProvider& timer, AppearanceController& appearance,
                               DesktopOptions& options, Notifier& notifier, QObject* parent)
    : QObject(parent), _timer(timer), _appearance(appearance), _options(options),
      _notifier(notifier) {
    connect(&_timer, &TimerProvider::sessionFinished, this, [this](bool wasBreak) {
        if (!_options.notifications() || (userIsLooking && userIsLooking()))
            return;
        Notice notice = noticeFor(_timer, _appearance.strings(), wasBreak);
        if (_options.notificationMoreTime())
            notice.secondActionLabel =
                _appearance.strings().moreMinutes(TimerProvider::kMoreTimeMinutes);
        notice.urgent = !wasBreak && silencesFocus && silencesFocus();
        if (nextStartsByItself && nextStartsByItself(wasBreak))
            notice.actionLabel.clear();
        _showsAway = false;
        _notifier.show(notice);
    });
    // The action starts what comes next, unless it was started meanwhile.
    connect(&_notifier, &Notifier::actionInvoked, this, [this] {
        if (_showsAway)
            answerAway(AwayWatcher::Answer::keep);
        else if (!_timer.isRunning())
            _timer.toggleTimer();
    });
    // More time for the session that ended, unless the next one was started or changed meanwhile.
    connect(&_notifier, &Notifier::secondActionInvoked, this, [this] {
        if (_showsAway)
            answerAway(AwayWatcher::Answer::discard);
        else
            _timer.extend(TimerProvider::kMoreTimeMinutes);
    });
    connect(&_notifier, &Notifier::thirdActionInvoked, this, [this] {
        if (_showsAway)
            answerAway(AwayWatcher::Answer::pauseNow);
    });
}

void SessionNotices::followAway(AwayWatcher& away) {
    if (_away)
        return;
    _away = &away;
    connect(&away, &AwayWatcher::awayEnded, this, [this](int minutes) {
        if (!_options.notifications() || (userIsLooking && userIsLooking()))
            return;
        _showsAway = true;
        _notifier.show(awayNotice(_appearance.strings(), minutes, _away->canPause()));
    });
}

void SessionNotices::answerAway(AwayWatcher::Answer answer) {
    _showsAway = false;
    if (_away)
        _away->answer(answer);
}

Notice SessionNotices::awayNotice(const S& strings, int minutes, bool canPause) {
    Notice n;
    n.title = strings.awayForMinutes(minutes);
    n.body = strings.awayMessage();
    n.actionLabel = strings.awayKeep();
    n.secondActionLabel = strings.awayDiscard();
    if (canPause)
        n.thirdActionLabel = strings.awayPauseNow();
    return n;
}

Notice SessionNotices::noticeFor(const TimerProvider& timer, const S& strings, bool wasBreak) {
    const int minutes = timer.totalSeconds() / 60;
    Notice n;
    n.title = wasBreak ? strings.noticeBreakDone() : strings.noticeFocusDone();
    n.body = !timer.isBreak()      ? strings.noticeNextFocus(minutes)
             : timer.isLongBreak() ? strings.noticeNextLongBreak(minutes)
                                   : strings.noticeNextBreak(minutes);
    if (timer.finishedLateMs() > kAsleepAfterMs)
        n.body = strings.noticeAsleep() + QLatin1Char(' ') + n.body;
    n.actionLabel = timer.isBreak() ? strings.noticeStartBreak() : strings.noticeStartFocus();
    return n;
}

} // namespace qb
