#pragma once

#include "platform/single_instance.h"
#include "providers/audio_provider.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"

#include <QObject>

namespace qb {

// The timer's commands from outside the window (the tray menu, other programs through the
// single instance) and the status they read. The commands do what the window's own gestures
// do: toggle as Space, reset as the long press in a focus session (the ambient sound stops) or
// R in a break, skip only a break, as the long press does.
class RemoteControl final : public QObject {
    Q_OBJECT
public:
    // All must outlive this object. Publishes the status to `instance` from now on.
    RemoteControl(TimerProvider& timer, SettingsProvider& settings, AudioProvider& audio,
                  SingleInstance& instance, QObject* parent = nullptr);
    ~RemoteControl() override;

    // The most minutes one request may add (a session is never longer).
    static constexpr int kMostExtendMinutes = TimerProvider::kLongestSessionSeconds / 60;
    // More time for the running or just-finished session: empty when done, else why not (one
    // line, for the caller's terminal).
    QString extend(int minutes);

    // False when the command does not apply now (skipping a focus session).
    bool run(RemoteCommand command);
    static RemoteStatus statusOf(const TimerProvider& timer);

private:
    TimerProvider& _timer;
    SettingsProvider& _settings;
    AudioProvider& _audio;
    SingleInstance& _instance;
    struct Glance {
        int secondsLeft = -1;
        bool running = false;
        bool isBreak = false;
        int totalSeconds = -1;
        bool operator==(const Glance&) const = default;
    };
    Glance _glance;
};

} // namespace qb
