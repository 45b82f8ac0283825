#include "desktop_motion_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>

namespace qb {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

// Older portals wrap the value of Read in a second variant.
QVariant unwrap(QVariant v) {
    while (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

std::optional<bool> reduceFromAnimations(const QVariant& enabled) {
    if (enabled.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !enabled.toBool();
}
} // namespace

PortalDesktopMotion::PortalDesktopMotion(BusGetter sessionBus, QString gsettings, QObject* parent)
    : DesktopMotion(parent), _sessionBus(std::move(sessionBus)), _gsettings(std::move(gsettings)) {}

void PortalDesktopMotion::start() {
    if (!_sessionBus)
        return;
    _bus = _sessionBus();
    _sessionBus = nullptr;
    if (!_bus.isConnected()) {
        readGsettings();
        return;
    }
    // Matched by path and interface, not by the sender's name: a sender's name is looked up
    // asynchronously, and a change that came before the answer would be lost.
    // The slot is found by its signature's type names; QDBusVariant's is known once registered.
    qRegisterMetaType<QDBusVariant>();
    _bus.connect(QString(), kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage msg = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings,
                                                      QStringLiteral("Read"));
    msg << kNamespace << kKey;
    // A portal that is not running is not started for this: gsettings answers as well.
    msg.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(msg, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            readGsettings();
            return;
        }
        set(reduceFromAnimations(unwrap(reply.value().variant())));
    });
}

void PortalDesktopMotion::onSettingChanged(const QString& ns, const QString& key,
                                           const QDBusVariant& value) {
    if (ns == kNamespace && key == kKey)
        set(reduceFromAnimations(unwrap(value.variant())));
}

void PortalDesktopMotion::readGsettings() {
    auto* process = new QProcess(this);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus st) {
        process->deleteLater();
        if (st != QProcess::NormalExit || code != 0)
            return;
        const QByteArray out = process->readAllStandardOutput().trimmed();
        if (out == "true")
            set(false);
        else if (out == "false")
            set(true);
    });
    // No schema, no program: nothing to read, the desktop does not say.
    connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
    process->start(_gsettings, {QStringLiteral("get"), kNamespace, kKey});
}

void PortalDesktopMotion::set(std::optional<bool> reduce) {
    if (reduce == _reduce)
        return;
    _reduce = reduce;
    emit changed();
}

std::unique_ptr<DesktopMotion> createPlatformDesktopMotion() {
    return std::make_unique<PortalDesktopMotion>([] { return QDBusConnection::sessionBus(); });
}

} // namespace qb
