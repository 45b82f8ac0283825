#include "notifier.h"

namespace qb {

// The Windows host shows no toast; the program notifies nothing there.
std::unique_ptr<Notifier> createPlatformNotifier(const QString&, const QString&) {
    return std::make_unique<NullNotifier>();
}

} // namespace qb
