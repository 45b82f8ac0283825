#pragma once

#include "providers/preference_store.h"

#include <QObject>

namespace qb {

// The user's choices for living beside the desktop: the tray indicator ("trayIcon", on unless
// turned off), closing the window into the tray ("keepRunningInTray", off unless turned on, so
// closing ends the program as it always has) and the notification at a session's end
// ("notifications", on unless turned off) and silencing the desktop's notifications while
// focusing ("silenceWhileFocusing", off unless turned on). Emits changed() after each change.
class DesktopOptions final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTrayIconKey = "trayIcon";
    static constexpr const char* kKeepRunningInTrayKey = "keepRunningInTray";
    static constexpr const char* kNotificationsKey = "notifications";
    static constexpr const char* kSilenceWhileFocusingKey = "silenceWhileFocusing";

    explicit DesktopOptions(PreferenceStore& prefs, QObject* parent = nullptr);

    bool trayIcon() const;
    bool keepRunningInTray() const;
    bool notifications() const;
    bool silenceWhileFocusing() const;
    void setKeepRunningInTray(bool on);
    void setNotifications(bool on);
    void setSilenceWhileFocusing(bool on);

signals:
    void changed();

private:
    bool get(const char* key, bool fallback) const;
    void set(const char* key, bool on);

    PreferenceStore& _prefs;
};

} // namespace qb
