#include "idle_monitor.h"

#include <windows.h>

namespace qb {

namespace {

// The time since the last input of the session (GetLastInputInfo), whose tick count wraps
// after 49 days: the difference of two of them does not mind.
class WindowsIdleMonitor final : public IdleMonitor {
public:
    void start() override { emit ready(); }
    bool available() const override { return true; }
    void query() override {
        LASTINPUTINFO info{};
        info.cbSize = sizeof(info);
        if (GetLastInputInfo(&info))
            emit idleTime(qint64(DWORD(GetTickCount() - info.dwTime)));
    }
};

} // namespace

std::unique_ptr<IdleMonitor> createPlatformIdleMonitor() {
    return std::make_unique<WindowsIdleMonitor>();
}

} // namespace qb
