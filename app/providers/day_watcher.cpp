#include "day_watcher.h"

#include <QDateTime>

#include <algorithm>

namespace qb {

DayWatcher::DayWatcher(std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent), _nowMs(std::move(nowMs)) {
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::CoarseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] {
        schedule();
        emit wake();
    });
    schedule();
}

qint64 DayWatcher::waitFrom(qint64 nowMs) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    // The first moment of the next calendar day; startOfDay knows days that begin at 01:00.
    const qint64 midnight = now.date().addDays(1).startOfDay().toMSecsSinceEpoch();
    // A little after midnight, so that the new date is already in effect when we look.
    return std::clamp<qint64>(midnight - nowMs + 50, 50, kLongestWaitMs);
}

void DayWatcher::schedule() {
    _timer.start(static_cast<int>(waitFrom(_nowMs())));
}

} // namespace qb
