#include "remote_control.h"

namespace qb {

RemoteControl::RemoteControl(TimerProvider& timer, SettingsProvider& settings, AudioProvider& audio,
                             SingleInstance& instance, QObject* parent)
    : QObject(parent), _timer(timer), _settings(settings), _audio(audio), _instance(instance) {
    connect(&_instance, &SingleInstance::commandRequested, this,
            [this](RemoteCommand command) { run(command); });
    // The timer may notify several times a second while running (as often as a view asks for
    // progress): the status is worked out (the day's count reads the local date) only when the
    // second, the state or the kind moved. A stopped timer notifies only on real changes, such
    // as a new day.
    connect(&_timer, &TimerProvider::changed, this, [this] {
        const Glance now{_timer.remainingSeconds(), _timer.isRunning(), _timer.isBreak(),
                         _timer.totalSeconds()};
        if (now == _glance && now.running)
            return;
        _glance = now;
        _instance.publishStatus(statusOf(_timer));
    });
    _instance.publishStatus(statusOf(_timer));
    _instance.extendHandler = [this](int minutes) { return extend(minutes); };
}

RemoteControl::~RemoteControl() {
    _instance.extendHandler = nullptr;
}

QString RemoteControl::extend(int minutes) {
    if (minutes < 1 || minutes > kMostExtendMinutes)
        return QStringLiteral("Quibora adds 1 to %1 minutes at a time").arg(kMostExtendMinutes);
    switch (_timer.extend(minutes)) {
    case TimerProvider::Extension::extended:
        return {};
    case TimerProvider::Extension::tooLong:
        return QStringLiteral("Quibora cannot make a session longer than %1 minutes")
            .arg(kMostExtendMinutes);
    case TimerProvider::Extension::nothingToExtend:
        break;
    }
    return QStringLiteral("Quibora has no running or just-ended session to extend");
}

RemoteStatus RemoteControl::statusOf(const TimerProvider& timer) {
    RemoteStatus s;
    const int left = timer.remainingSeconds();
    s.state = timer.isRunning()             ? QStringLiteral("running")
              : left < timer.totalSeconds() ? QStringLiteral("paused")
                                            : QStringLiteral("ready");
    s.kind = !timer.isBreak()      ? QStringLiteral("focus")
             : timer.isLongBreak() ? QStringLiteral("longBreak")
                                   : QStringLiteral("break");
    s.secondsLeft = left;
    s.todayCount = timer.todayPomodoros();
    return s;
}

bool RemoteControl::run(RemoteCommand command) {
    switch (command) {
    case RemoteCommand::toggle:
        _timer.toggleTimer();
        return true;
    case RemoteCommand::reset:
        if (!_timer.isBreak())
            _audio.stopAmbientSound();
        _timer.resetTimer(_settings.focusDuration());
        return true;
    case RemoteCommand::skip:
        if (!_timer.isBreak())
            return false;
        _timer.skipSession(_settings.focusDuration(), _settings.breakDuration());
        return true;
    }
    return false;
}

} // namespace qb
