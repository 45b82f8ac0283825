#pragma once

#include <QObject>

#include <memory>

namespace qb {

// Whether the screen is locked or blanked, so that nothing on it can be seen.
class ScreenLock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isLocked() const = 0;
    // Starts watching (the program calls it after its first frame, to keep bus connections out
    // of the start-up time).
    virtual void start() {}

signals:
    void lockedChanged(bool locked);
};

// For systems that do not tell: never locked.
class NullScreenLock final : public ScreenLock {
    Q_OBJECT
public:
    using ScreenLock::ScreenLock;
    bool isLocked() const override { return false; }
};

// The implementation for this operating system (the session's screen saver and logind on
// Linux; never locked elsewhere).
std::unique_ptr<ScreenLock> createPlatformScreenLock();

} // namespace qb
