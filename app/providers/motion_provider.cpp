/*
 * Resolves the motion setting afresh at each read, the stored choice before the desktop's wish, so
 * a stored false still wins over a desktop that asks for less motion.
 */
#include "motion_provider.h"

namespace qb {

namespace {
QString key() {
    return QString::fromLatin1(MotionProvider::kReduceMotionKey);
}
} // namespace

MotionProvider::MotionProvider(PreferenceStore& prefs, DesktopMotion& desktop, QObject* parent)
    : QObject(parent), _prefs(prefs), _desktop(desktop) {
    // The desktop's wish has no effect while a choice is stored, so its changes are not passed on
    // then.
    connect(&_desktop, &DesktopMotion::changed, this, [this] {
        if (!userChoice())
            emit changed();
    });
}

std::optional<bool> MotionProvider::userChoice() const {
    return _prefs.getBool(key());
}

bool MotionProvider::reduceMotion() const {
    if (const std::optional<bool> mine = userChoice())
        return *mine;
    return _desktop.reduceMotion().value_or(false);
}

void MotionProvider::setReduceMotion(bool reduce) {
    _prefs.setBool(key(), reduce);
    emit changed();
}

void MotionProvider::followDesktop() {
    _prefs.remove(key());
    emit changed();
}

} // namespace qb
