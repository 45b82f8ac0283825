#include "notifier.h"

namespace qb {

// Windows has no notification service for the core to use: the module notifies through the
// tray's balloon instead (module/tray_notifier.h), which needs widgets.
std::unique_ptr<Notifier> createPlatformNotifier(const QString&, const QString&) {
    return std::make_unique<NullNotifier>();
}

} // namespace qb
