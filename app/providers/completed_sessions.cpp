#include "providers/completed_sessions.h"

#include <algorithm>
#include <limits>

namespace qb {

int CompletedSessions::count() const {
    // A hand-edited file may hold anything; a count is never negative and fits.
    const qint64 stored = _prefs.getInt(QString::fromLatin1(kKey)).value_or(0);
    return int(std::clamp<qint64>(stored, 0, std::numeric_limits<int>::max()));
}

void CompletedSessions::increment() {
    const int now = count();
    if (now < std::numeric_limits<int>::max())
        _prefs.setInt(QString::fromLatin1(kKey), now + 1);
}

void CompletedSessions::reset() {
    _prefs.setInt(QString::fromLatin1(kKey), 0);
}

} // namespace qb
