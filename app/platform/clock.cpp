#include "platform/clock.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#endif

namespace qb {

qint64 SystemClock::sinceBootMs() const {
#ifdef Q_OS_WIN
    // Counts on through sleep and hibernation, unlike the "unbiased" interrupt time.
    return static_cast<qint64>(GetTickCount64());
#else
    // CLOCK_MONOTONIC stops while the computer sleeps; the boot clock does not.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
#endif
}

} // namespace qb
