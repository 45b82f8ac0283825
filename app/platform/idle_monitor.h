#pragma once

#include <QObject>

#include <memory>

namespace qb {

// Tells how long the user has given no input (keyboard or pointer) to the whole desktop, not
// only to this program's window. Nothing is asked before start(), which comes after the first
// frame; each question afterwards is one call, answered when the desktop answers.
class IdleMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Looks for a way to tell the idle time; emits ready() once that is known (also when there
    // is none).
    virtual void start() = 0;
    // Whether the idle time can be told here (false until ready()).
    virtual bool available() const = 0;
    // Asks for the idle time: idleTime() follows, or nothing when the desktop does not answer.
    virtual void query() = 0;
    // Asks to be told of the next input at once (userActive()), where the desktop offers that;
    // false where it does not, and the caller keeps asking query() instead.
    virtual bool watchNextInput() { return false; }

signals:
    void ready();
    void idleTime(qint64 ms);
    void userActive();
    // The watch that watchNextInput() asked for will not fire (the desktop refused it).
    void watchFailed();
};

// Where nothing tells the idle time, and tests that need none.
class NullIdleMonitor final : public IdleMonitor {
    Q_OBJECT
public:
    using IdleMonitor::IdleMonitor;
    void start() override { emit ready(); }
    bool available() const override { return false; }
    void query() override {}
};

// GNOME's idle monitor, else the session's screen saver (org.freedesktop.ScreenSaver), else
// the X server's screen-saver extension, on Linux; GetLastInputInfo on Windows.
std::unique_ptr<IdleMonitor> createPlatformIdleMonitor();

} // namespace qb
