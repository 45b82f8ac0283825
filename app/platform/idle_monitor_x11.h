#pragma once

#include "idle_monitor.h"

namespace qb {

// The X server's screen-saver extension (XScreenSaverQueryInfo) on the program's own display
// connection: the time since the last input the server saw. Absent off X11.
class X11IdleMonitor final : public IdleMonitor {
    Q_OBJECT
public:
    using IdleMonitor::IdleMonitor;
    void start() override;
    bool available() const override { return _display != nullptr; }
    void query() override;

private:
    void* _display = nullptr; // the application's Display, once the extension answered
};

} // namespace qb
