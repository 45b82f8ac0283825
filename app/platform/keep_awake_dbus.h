#pragma once

#include "keep_awake.h"

#include <optional>

#include <QDBusConnection>
#include <QObject>

namespace qb {

// org.freedesktop.ScreenSaver Inhibit/UnInhibit on a session bus. Calls are asynchronous; where
// no such service answers, nothing happens and nothing is logged.
class DBusKeepAwake final : public QObject, public KeepAwake {
    Q_OBJECT
public:
    explicit DBusKeepAwake(QDBusConnection bus, QObject* parent = nullptr);
    ~DBusKeepAwake() override;

    void keepAwake() override;
    void release() override;

    bool isInhibited() const { return _cookie.has_value(); }

private:
    void sendInhibit();
    void sendUnInhibit(uint cookie);

    QDBusConnection _bus;
    bool _wanted = false;
    bool _pending = false;
    std::optional<uint> _cookie;
};

} // namespace qb
