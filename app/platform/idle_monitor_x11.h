#pragma once

#include "idle_monitor.h"

namespace qb {

// The X server's screen-saver extension (XScreenSaverQueryInfo, on a display connection of its
// own, opened by start()): the time since the last input the server saw. Absent off X11.
class X11IdleMonitor final : public IdleMonitor {
    Q_OBJECT
public:
    using IdleMonitor::IdleMonitor;
    ~X11IdleMonitor() override;
    void start() override;
    bool available() const override { return _display != nullptr; }
    void query() override;

private:
    void* _display = nullptr; // its Display, once the extension answered
};

} // namespace qb
