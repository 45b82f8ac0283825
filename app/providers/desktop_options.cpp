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
bool DesktopOptions::silenceWhileFocusing() const {
    return get(kSilenceWhileFocusingKey, false);
}
void DesktopOptions::setSilenceWhileFocusing(bool on) {
    set(kSilenceWhileFocusingKey, on);
}
void DesktopOptions::setKeepRunningInTray(bool on) {
    set(kKeepRunningInTrayKey, on);
}
void DesktopOptions::setNotifications(bool on) {
    set(kNotificationsKey, on);
}

} // namespace qb
