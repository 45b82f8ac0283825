#include "sleep_monitor.h"

namespace qb {

// The timer follows the wall clock and finishes a session at its first tick after a wake.
std::unique_ptr<SleepMonitor> createPlatformSleepMonitor() {
    return std::make_unique<NullSleepMonitor>();
}

} // namespace qb
