#pragma once

#include <QObject>

#include <memory>

namespace qb {

// Tells when the computer wakes from a suspend, so that what came due while it slept is dealt
// with at once, and only once.
class SleepMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts watching (after the first frame, like the other desktop watchers).
    virtual void start() {}

signals:
    void resumed();
};

class NullSleepMonitor final : public SleepMonitor {
    Q_OBJECT
public:
    using SleepMonitor::SleepMonitor;
};

// logind's PrepareForSleep on the system bus on Linux; nothing elsewhere.
std::unique_ptr<SleepMonitor> createPlatformSleepMonitor();

} // namespace qb
