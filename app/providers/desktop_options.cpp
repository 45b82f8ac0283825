#include "desktop_options.h"

namespace qb {

DesktopOptions::DesktopOptions(PreferenceStore& prefs, QObject* parent)
    : QObject(parent), _prefs(prefs) {}

bool DesktopOptions::get(const char* key, bool fallback) const {
    return _prefs.getBool(QString::fromLatin1(key)).value_or(fallback);
}

void DesktopOptions::set(const char* key, bool on) {
    if (_prefs.getBool(QString::fromLatin1(key)) == on)
        return;
    _prefs.setBool(QString::fromLatin1(key), on);
    emit changed();
}

bool DesktopOptions::trayIcon() const {
    return get(kTrayIconKey, true);
}
bool DesktopOptions::keepRunningInTray() const {
    return get(kKeepRunningInTrayKey, false);
}
bool DesktopOptions::notifications() const {
    return get(kNotificationsKey, true);
}
bool DesktopOptions::notificationMoreTime() const {
    return get(kNotificationMoreTimeKey, false);
}
void DesktopOptions::setNotificationMoreTime(bool on) {
    set(kNotificationMoreTimeKey, on);
}
bool DesktopOptions::silenceWhileFocusing() const {
    return get(kSilenceWhileFocusingKey, false);
}
void DesktopOptions::setSilenceWhileFocusing(bool on) {
    set(kSilenceWhileFocusingKey, on);
}
BreakHold DesktopOptions::breakScreen() const {
    const QString v = _prefs.getString(QString::fromLatin1(kBreakScreenKey)).value_or(QString());
    if (v == QLatin1String("gentle"))
        return BreakHold::Gentle;
    if (v == QLatin1String("firm"))
        return BreakHold::Firm;
    return BreakHold::Off;
}
void DesktopOptions::setBreakScreen(BreakHold hold) {
    if (hold == breakScreen())
        return;
    const QString key = QString::fromLatin1(kBreakScreenKey);
    if (hold == BreakHold::Off)
        _prefs.remove(key);
    else
        _prefs.setString(key, hold == BreakHold::Firm ? QStringLiteral("firm")
                                                      : QStringLiteral("gentle"));
    emit changed();
}
int DesktopOptions::awayAfterMinutes() const {
    const auto v = _prefs.getInt(QString::fromLatin1(kAwayAfterKey));
    // A hand-edited value outside the choices reads as the default.
    if (!v || *v < 0 || *v > kLongestAwayMinutes)
        return kDefaultAwayMinutes;
    return static_cast<int>(*v);
}
void DesktopOptions::setAwayAfterMinutes(int minutes) {
    if (minutes == awayAfterMinutes() || minutes < 0 || minutes > kLongestAwayMinutes)
        return;
    // Absent while it is the default, so a file of someone who never chose it stays as it was.
    const QString key = QString::fromLatin1(kAwayAfterKey);
    if (minutes == kDefaultAwayMinutes)
        _prefs.remove(key);
    else
        _prefs.setInt(key, minutes);
    emit changed();
}
void DesktopOptions::setKeepRunningInTray(bool on) {
    set(kKeepRunningInTrayKey, on);
}
void DesktopOptions::setNotifications(bool on) {
    set(kNotificationsKey, on);
}

} // namespace qb
