#pragma once

#include "platform/notifier.h"

#include <functional>

#include <QMetaObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace qb {

// Notifications as the tray icon's balloon (a toast on Windows 10 and later), for Windows, where
// the program has no notification service of its own: the notice's title and text, and a click
// on it as its action. A balloon has no buttons, so a second action is not offered.
//
// The balloon comes from the program's tray icon while there is one (`trayIcon`); otherwise
// from an icon of this notifier's own, shown for as long as the balloon may be.
class TrayNotifier final : public Notifier {
    Q_OBJECT
public:
    explicit TrayNotifier(QObject* parent = nullptr);
    ~TrayNotifier() override;

    void show(const Notice& notice) override;

    // The program's tray icon, or null while it has none; set once the tray exists.
    std::function<QSystemTrayIcon*()> trayIcon;

    // How long a balloon is asked to stay (the system may shorten it) and the own icon with it.
    static constexpr int kShownMs = 15'000;

    // The icon that showed the last balloon (for tests).
    QSystemTrayIcon* lastIcon() const { return _lastIcon; }

private:
    QSystemTrayIcon* _own = nullptr;
    QPointer<QSystemTrayIcon> _lastIcon;
    QMetaObject::Connection _clicked;
    QTimer _hideOwn;
};

} // namespace qb
