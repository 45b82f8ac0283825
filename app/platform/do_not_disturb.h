#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace qb {

// Holds back the desktop's notification banners for a while and gives the desktop back what it
// had. Silencing is one request, not counted: one silence, one restore.
class DoNotDisturb : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Looks for a way to silence this desktop; emits ready() once that is known (also when
    // there is none). Nothing touches the bus before.
    virtual void start() = 0;
    // Whether this desktop can be silenced (false until ready()).
    virtual bool available() const = 0;
    virtual void silence() = 0;
    // Gives the desktop back what it had before silence(); a choice the user made meanwhile
    // stays theirs.
    virtual void restore() = 0;
    // As restore(), done before it returns (within a bound): the program is ending.
    virtual void restoreNow() = 0;
    // The desktop's own setting, switched off by a run that never switched it back (it was
    // killed), is switched back on, unless it is on already.
    virtual void restoreLeftOver() = 0;

signals:
    void ready();
    // True once the desktop's own setting is switched off by us (it outlives the program, so
    // it is to be undone after a crash too), false once it is given back.
    void leftSilenced(bool on);
};

// For systems without a way to silence notifications, and tests that need none.
class NullDoNotDisturb final : public DoNotDisturb {
    Q_OBJECT
public:
    using DoNotDisturb::DoNotDisturb;
    void start() override { emit ready(); }
    bool available() const override { return false; }
    void silence() override {}
    void restore() override {}
    void restoreNow() override {}
    void restoreLeftOver() override {}
};

// The implementation for this system (GNOME's notification setting, or the notification
// server's Inhibit, on Linux; none elsewhere). `appId` names the program to the server.
std::unique_ptr<DoNotDisturb> createPlatformDoNotDisturb(const QString& appId);

} // namespace qb
