#pragma once

#include <memory>

#include <QString>

namespace qb {

// Keeps the display on while a session runs. Requests are not counted: one keep, one release.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    virtual void keepAwake() = 0;
    virtual void release() = 0;
};

class NullKeepAwake final : public KeepAwake {
public:
    void keepAwake() override {}
    void release() override {}
};

// The implementation for this operating system (D-Bus screen saver on Linux,
// SetThreadExecutionState on Windows, nothing elsewhere).
std::unique_ptr<KeepAwake> createPlatformKeepAwake();

} // namespace qb
