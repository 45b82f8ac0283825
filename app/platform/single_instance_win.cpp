#include "single_instance.h"

namespace qb {

// On Windows the host keeps one instance (a named mutex, and a message that brings the running
// window forward) before the module is loaded, so the module claims nothing itself.
std::unique_ptr<SingleInstance> createPlatformSingleInstance(const QString&) {
    return std::make_unique<NullSingleInstance>();
}

} // namespace qb
