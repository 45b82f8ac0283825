#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace qb {

// The desktop's wish for less motion (animations turned off in the desktop's settings).
class DesktopMotion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True when the desktop asks for less motion; none while unknown or where it does not say.
    virtual std::optional<bool> reduceMotion() const = 0;
    // Starts reading (after the program's first frame, to keep it out of the start-up time).
    virtual void start() {}

signals:
    void changed();
};

// For systems that do not say.
class NullDesktopMotion final : public DesktopMotion {
    Q_OBJECT
public:
    using DesktopMotion::DesktopMotion;
    std::optional<bool> reduceMotion() const override { return std::nullopt; }
};

// The implementation for this operating system (the settings portal, or gsettings, on Linux;
// the client-area animation setting on Windows).
std::unique_ptr<DesktopMotion> createPlatformDesktopMotion();

} // namespace qb
