#include "do_not_disturb.h"

namespace qb {

// Windows' focus assist has no interface for programs: nothing to silence there.
std::unique_ptr<DoNotDisturb> createPlatformDoNotDisturb(const QString&) {
    return std::make_unique<NullDoNotDisturb>();
}

} // namespace qb
