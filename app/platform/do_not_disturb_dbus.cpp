#include "do_not_disturb_dbus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QVariantMap>

#include <utility>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qb {

namespace {
const QString kBannerSchema = QStringLiteral("org.gnome.desktop.notifications");
const QString kBannerKey = QStringLiteral("show-banners");
const QString kQuietService = QStringLiteral("org.freedesktop.Notifications");
const QString kQuietPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kQuietIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
// A desktop that does not answer within this is left as it is.
constexpr int kQuietBoundMs = 3000;

constexpr int kExitSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The signal handler only writes a byte here; the event loop reads it and quits.
int gExitPipe[2] = {-1, -1};
struct sigaction gOldActions[std::size(kExitSignals)];

void onExitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(gExitPipe[1], &byte, 1);
}

bool isGnome(const QString& desktops) {
    for (const QString& d : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (d.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

DesktopDoNotDisturb::DesktopDoNotDisturb(BusGetter sessionBus, QString currentDesktop,
                                         QString appId, QString gsettings, QObject* parent)
    : DoNotDisturb(parent), _sessionBus(std::move(sessionBus)), _desktop(std::move(currentDesktop)),
      _appId(std::move(appId)), _gsettings(std::move(gsettings)) {}

DesktopDoNotDisturb::~DesktopDoNotDisturb() {
    restoreNow();
}

void DesktopDoNotDisturb::start() {
    if (_way != Way::Unknown || !_sessionBus) {
        emit ready();
        return;
    }
    _bus = _sessionBus();
    _sessionBus = nullptr;
    if (!isGnome(_desktop)) {
        probeInhibit();
        return;
    }
    runGsettings({QStringLiteral("get"), kBannerSchema, kBannerKey},
                 [this](bool ok, const QByteArray& out) {
                     if (ok && (out == "true" || out == "false"))
                         settle(Way::DesktopSetting);
                     else
                         probeInhibit();
                 });
}

void DesktopDoNotDisturb::probeInhibit() {
    if (!_bus.isConnected()) {
        settle(Way::None);
        return;
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(
        kQuietService, kQuietPath, kQuietIntrospectable, QStringLiteral("Introspect"));
    // Only a server that runs now counts; none is started for this.
    msg.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(msg, kQuietBoundMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QString> reply = *w;
        const bool offers = reply.isValid() &&
                            reply.value().contains(QLatin1String("<method name=\"Inhibit\"")) &&
                            reply.value().contains(QLatin1String("<method name=\"UnInhibit\""));
        settle(offers ? Way::Inhibit : Way::None);
    });
}

void DesktopDoNotDisturb::settle(Way way) {
    _way = way;
    emit ready();
    if (_wanted)
        silence();
}

void DesktopDoNotDisturb::silence() {
    _wanted = true;
    if (_way == Way::Inhibit) {
        inhibit();
        return;
    }
    if (_way != Way::DesktopSetting || _bannersOff || _silencing)
        return;
    _silencing = true;
    runGsettings({QStringLiteral("get"), kBannerSchema, kBannerKey},
                 [this](bool ok, const QByteArray& out) {
                     _silencing = false;
                     // Off already (the user's own choice), or asked back meanwhile: nothing
                     // of ours to change.
                     if (!_wanted || !ok || out != "true")
                         return;
                     // Said before the change, so a kill in between still finds it to undo.
                     _bannersOff = true;
                     holdExitSignals(true);
                     emit leftSilenced(true);
                     setBanners(false, [this](bool done) {
                         if (!done && std::exchange(_bannersOff, false)) {
                             holdExitSignals(false);
                             emit leftSilenced(false);
                         }
                     });
                 });
}

void DesktopDoNotDisturb::restore() {
    _wanted = false;
    if (_way == Way::Inhibit)
        unInhibit(false);
    else if (_way == Way::DesktopSetting && (_bannersOff || _silencing))
        switchBannersOn(false);
}

void DesktopDoNotDisturb::restoreLeftOver() {
    if (_way == Way::DesktopSetting)
        switchBannersOn(true);
    else
        emit leftSilenced(false);
}

void DesktopDoNotDisturb::switchBannersOn(bool leftOver) {
    // Queued behind any silence still under way, so what it did is known when this runs.
    runGsettings({QStringLiteral("get"), kBannerSchema, kBannerKey},
                 [this, leftOver](bool ok, const QByteArray& out) {
                     if (_wanted)
                         return; // silenced again meanwhile: the banners stay off
                     if (!leftOver && !std::exchange(_bannersOff, false))
                         return; // nothing of ours to give back
                     holdExitSignals(false);
                     if (!ok || out != "false") {
                         // Switched on by the user meanwhile: theirs.
                         emit leftSilenced(false);
                         return;
                     }
                     setBanners(true, [this](bool) { emit leftSilenced(false); });
                 });
}

void DesktopDoNotDisturb::restoreNow() {
    _wanted = false;
    _ending = true;
    if (_way == Way::Inhibit) {
        unInhibit(true);
        return;
    }
    if (_way != Way::DesktopSetting)
        return;
    // What runs finishes first (a switch that lands after ours would undo it); nothing queued
    // starts any more.
    if (_current)
        _current->waitForFinished(kQuietBoundMs);
    _steps.clear();
    _silencing = false;
    if (!_bannersOff)
        return; // nothing of ours changed

    // The program is ending: the banners come back now if they are still off, each step within
    // the bound.
    const auto runNow = [this](const QStringList& args) {
        QProcess p;
        p.start(_gsettings, args);
        if (!p.waitForFinished(kQuietBoundMs)) {
            p.kill();
            p.waitForFinished(kQuietBoundMs);
            return QByteArray();
        }
        return p.exitCode() == 0 ? p.readAllStandardOutput().trimmed() : QByteArray();
    };
    if (runNow({QStringLiteral("get"), kBannerSchema, kBannerKey}) == "false")
        runNow({QStringLiteral("set"), kBannerSchema, kBannerKey, QStringLiteral("true")});
    _bannersOff = false;
    holdExitSignals(false);
    emit leftSilenced(false);
}

void DesktopDoNotDisturb::setBanners(bool on, std::function<void(bool)> done) {
    runGsettings({QStringLiteral("set"), kBannerSchema, kBannerKey,
                  on ? QStringLiteral("true") : QStringLiteral("false")},
                 [done = std::move(done)](bool ok, const QByteArray&) { done(ok); });
}

void DesktopDoNotDisturb::runGsettings(QStringList args, Done done) {
    _steps.push_back({std::move(args), std::move(done)});
    if (!_running)
        runNext();
}

void DesktopDoNotDisturb::runNext() {
    if (_steps.empty() || _ending) {
        _running = false;
        return;
    }
    _running = true;
    Step step = std::move(_steps.front());
    _steps.pop_front();
    auto* process = new QProcess(this);
    _current = process;
    auto finish = std::make_shared<Done>(std::move(step.done));
    connect(process, &QProcess::finished, this,
            [this, process, finish](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                const bool ok = status == QProcess::NormalExit && code == 0;
                (*finish)(ok, ok ? process->readAllStandardOutput().trimmed() : QByteArray());
                runNext();
            });
    connect(process, &QProcess::errorOccurred, this,
            [this, process, finish](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return; // a crash or timeout ends in finished()
                process->deleteLater();
                (*finish)(false, QByteArray());
                runNext();
            });
    process->start(_gsettings, step.args);
}

void DesktopDoNotDisturb::inhibit() {
    if (_cookie != 0 || _inhibitPending || !_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kQuietService, kQuietPath, kQuietService,
                                                       QStringLiteral("Inhibit"));
    call << _appId << QStringLiteral("Focusing") << QVariantMap();
    _inhibitPending = true;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kQuietBoundMs), this);
    _inhibitCall = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        _inhibitPending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isValid())
            return;
        _cookie = reply.value();
        // Given back while the answer was on its way.
        if (!_wanted)
            unInhibit(_ending);
    });
}

void DesktopDoNotDisturb::unInhibit(bool wait) {
    if (wait && _inhibitPending && _inhibitCall) {
        // Ending while the cookie is on its way: it is waited for, to be given back. The
        // answer's handler may run inside the wait (and give it back itself).
        _inhibitCall->waitForFinished();
        if (_inhibitPending && _inhibitCall) {
            const QDBusPendingReply<uint> reply = *_inhibitCall;
            delete _inhibitCall;
            _inhibitPending = false;
            if (reply.isValid())
                _cookie = reply.value();
        }
    }
    if (_cookie == 0 || !_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kQuietService, kQuietPath, kQuietService,
                                                       QStringLiteral("UnInhibit"));
    call << std::exchange(_cookie, 0u);
    // At the end the call must leave before the connection closes; else it is sent and never
    // waited for. The server also drops the inhibition of a client that left the bus.
    if (wait)
        _bus.call(call, QDBus::Block, kQuietBoundMs);
    else
        _bus.asyncCall(call, kQuietBoundMs);
}

void DesktopDoNotDisturb::holdExitSignals(bool on) {
    if (on == bool(_exitNotifier))
        return;
    if (!on) {
        for (std::size_t i = 0; i < std::size(kExitSignals); ++i)
            sigaction(kExitSignals[i], &gOldActions[i], nullptr);
        _exitNotifier.reset();
        return;
    }
    if (gExitPipe[0] < 0 && pipe2(gExitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    _exitNotifier = std::make_unique<QSocketNotifier>(gExitPipe[0], QSocketNotifier::Read);
    connect(_exitNotifier.get(), &QSocketNotifier::activated, this, [] {
        char byte;
        while (read(gExitPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kExitSignals); ++i)
        sigaction(kExitSignals[i], &action, &gOldActions[i]);
}

std::unique_ptr<DoNotDisturb> createPlatformDoNotDisturb(const QString& appId) {
    return std::make_unique<DesktopDoNotDisturb>(
        [] { return QDBusConnection::sessionBus(); },
        QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")), appId);
}

} // namespace qb
