#include "screen_lock.h"

namespace qb {

// The session's lock is not watched on Windows yet: never locked.
std::unique_ptr<ScreenLock> createPlatformScreenLock() {
    return std::make_unique<NullScreenLock>();
}

} // namespace qb
