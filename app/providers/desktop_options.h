#pragma once

#include "providers/preference_store.h"

#include <QObject>

namespace qb {

// How firmly the break screen holds the user in a break ("breakScreen": "off", "gentle",
// "firm"; anything else is off).
enum class BreakHold {
    Off,
    // Escape or "Skip break" closes it at once.
    Gentle,
    // "Skip break" shows after a while; holding Escape for a few seconds always closes it.
    Firm,
};

// The user's choices for living beside the desktop: the tray indicator ("trayIcon", on unless
// turned off), closing the window into the tray ("keepRunningInTray", off unless turned on, so
// closing ends the program as it always has) and the notification at a session's end
// ("notifications", on unless turned off), whether that notification offers more time beside
// its action ("notificationMoreTime", off unless turned on), silencing the desktop's
// notifications while focusing ("silenceWhileFocusing", off unless turned on) and the break
// screen ("breakScreen", off unless set), and after how many minutes without input a running
// focus session asks on the user's return whether to count that time ("awayAfterMinutes", off
// unless set, as 0 is; 5 is the choice offered first). Emits changed() after each change.
class DesktopOptions final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTrayIconKey = "trayIcon";
    static constexpr const char* kKeepRunningInTrayKey = "keepRunningInTray";
    static constexpr const char* kNotificationsKey = "notifications";
    static constexpr const char* kNotificationMoreTimeKey = "notificationMoreTime";
    static constexpr const char* kSilenceWhileFocusingKey = "silenceWhileFocusing";
    static constexpr const char* kBreakScreenKey = "breakScreen";
    static constexpr const char* kAwayAfterKey = "awayAfterMinutes";
    static constexpr int kDefaultAwayMinutes = 0;
    static constexpr int kLongestAwayMinutes = 180;

    explicit DesktopOptions(PreferenceStore& prefs, QObject* parent = nullptr);

    bool trayIcon() const;
    bool keepRunningInTray() const;
    bool notifications() const;
    bool notificationMoreTime() const;
    bool silenceWhileFocusing() const;
    BreakHold breakScreen() const;
    // 0: off.
    int awayAfterMinutes() const;
    void setKeepRunningInTray(bool on);
    void setNotifications(bool on);
    void setNotificationMoreTime(bool on);
    void setSilenceWhileFocusing(bool on);
    void setBreakScreen(BreakHold hold);
    void setAwayAfterMinutes(int minutes);

signals:
    void changed();

private:
    bool get(const char* key, bool fallback) const;
    void set(const char* key, bool on);

    PreferenceStore& _prefs;
};

} // namespace qb
