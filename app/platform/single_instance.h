#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

namespace qb {

// What another program may ask the running timer to do.
enum class RemoteCommand { toggle, reset, skip };

// The running timer as others see it.
struct RemoteStatus {
    QString state; // "running", "paused" (started, then stopped) or "ready"
    QString kind;  // "focus", "break" or "longBreak"
    int secondsLeft = 0;
    int todayCount = 0; // finished focus sessions today

    bool operator==(const RemoteStatus&) const = default;
    // One line of JSON: {"state":…,"kind":…,"secondsLeft":…,"todayCount":…}.
    QByteArray toJson() const;
};

// One running program per user session, so two windows never fight over the same preference
// file. The first start claims the program's name; a later start asks the running one to come
// to the front and ends.
//
// This is also the program's door for requests from outside while it runs: a new request is a
// method here (sent by a later start or another program) and a signal on the running side, and
// each platform carries it its own way (on Linux a method of the object that the D-Bus
// implementation exports under the program's name).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SingleInstance() override = default;

    // Claims the program's name for this process; true when no other instance holds it. Where
    // the platform offers no way to tell (no session bus), this process runs as the only one.
    virtual bool claim() = 0;
    // Asks the instance that holds the name to show its window; true when it answered.
    // `activationToken` is the launcher's startup or activation token of this start, if any,
    // which lets the running window take the focus.
    virtual bool activateRunning(const QString& activationToken) = 0;

    // The caller's side of the timer control: whether an instance runs, a command for it (true
    // once it answered), and its status (nothing when none answers).
    virtual bool isRunningElsewhere() { return false; }
    virtual bool sendCommand(RemoteCommand) { return false; }
    virtual std::optional<RemoteStatus> queryStatus() { return std::nullopt; }
    // More time for the running timer's session: nothing when no instance answered, else its
    // answer (empty when done, else why not, in one line).
    virtual std::optional<QString> sendExtend(int /*minutes*/) { return std::nullopt; }

    // The running side's answer to a request for more time (empty when done, else why not);
    // set by whoever carries out the timer's commands, unset refuses.
    std::function<QString(int minutes)> extendHandler;
    QString answerExtend(int minutes) {
        return extendHandler ? extendHandler(minutes)
                             : QStringLiteral("Quibora cannot do that now");
    }

    // The running side: what the timer shows now, for callers to read (and to be told of).
    virtual void publishStatus(const RemoteStatus&) {}

signals:
    // A later start (or another program) asked the running program to show its window.
    void activateRequested(const QString& activationToken);
    // Another program asked the running timer to do something.
    void commandRequested(qb::RemoteCommand command);
};

// Always the first and only instance: for tests and platforms without a mechanism.
class NullSingleInstance final : public SingleInstance {
    Q_OBJECT
public:
    using SingleInstance::SingleInstance;
    bool claim() override { return true; }
    bool activateRunning(const QString&) override { return false; }
};

// The implementation for this operating system under the program's reverse-DNS id (a D-Bus
// name on Linux; on Windows the host keeps a single instance before the module is loaded, so
// this one claims nothing there).
std::unique_ptr<SingleInstance> createPlatformSingleInstance(const QString& appId);

} // namespace qb
