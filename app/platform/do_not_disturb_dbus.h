#pragma once

#include "do_not_disturb.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace qb {

// On GNOME (the desktop names it in XDG_CURRENT_DESKTOP) through its notification setting
// org.gnome.desktop.notifications show-banners, read and written by the gsettings program;
// elsewhere through org.freedesktop.Notifications Inhibit and UnInhibit where the running
// server offers them. The setting is switched off only when it was on, and switched back on
// only when it is still off, so a choice the user made meanwhile stays.
class DesktopDoNotDisturb final : public DoNotDisturb {
    Q_OBJECT
public:
    enum class Way { Unknown, None, DesktopSetting, Inhibit };
    using BusGetter = std::function<QDBusConnection()>;

    DesktopDoNotDisturb(BusGetter sessionBus, QString currentDesktop, QString appId,
                        QString gsettings = QStringLiteral("gsettings"), QObject* parent = nullptr);
    ~DesktopDoNotDisturb() override;

    void start() override;
    bool available() const override { return _way == Way::DesktopSetting || _way == Way::Inhibit; }
    void silence() override;
    void restore() override;
    void restoreNow() override;
    void restoreLeftOver() override;

    Way way() const { return _way; }

private:
    using Done = std::function<void(bool ok, const QByteArray& out)>;
    void probeInhibit();
    void settle(Way way);
    // gsettings runs one at a time, in the order asked: a restore never overtakes a silence.
    void runGsettings(QStringList args, Done done);
    void runNext();
    void setBanners(bool on, std::function<void(bool ok)> done);
    // Back on if still off: the banners we switched off, or a killed run's (leftOver).
    void switchBannersOn(bool leftOver);
    void inhibit();
    void unInhibit(bool wait);
    // While GNOME's setting is ours, a request to end (SIGTERM, SIGHUP, SIGINT: a logout, a
    // service manager, Ctrl+C) ends through the event loop, so the setting is given back.
    void holdExitSignals(bool on);

    BusGetter _sessionBus;
    QDBusConnection _bus{QString()};
    QString _desktop;
    QString _appId;
    QString _gsettings;
    Way _way = Way::Unknown;
    bool _wanted = false;
    // Ours to give back: the banners we switched off, the server's inhibition.
    bool _bannersOff = false;
    bool _silencing = false;
    uint _cookie = 0;
    bool _inhibitPending = false;
    QPointer<QDBusPendingCallWatcher> _inhibitCall;
    struct Step {
        QStringList args;
        Done done;
    };
    std::deque<Step> _steps;
    bool _running = false;
    bool _ending = false;
    QPointer<QProcess> _current;
    std::unique_ptr<QSocketNotifier> _exitNotifier;
};

} // namespace qb
