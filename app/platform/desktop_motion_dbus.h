#pragma once

#include "desktop_motion.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>

#include <functional>

namespace qb {

// org.gnome.desktop.interface's "enable-animations", read through the XDG settings portal on the
// session bus (and followed through its SettingChanged signal); where no portal runs, read once
// from the gsettings program. Animations turned off mean less motion.
class PortalDesktopMotion final : public DesktopMotion {
    Q_OBJECT
public:
    using BusGetter = std::function<QDBusConnection()>;
    // The bus is asked for when reading starts; `gsettings` is the program asked without a portal.
    explicit PortalDesktopMotion(BusGetter sessionBus,
                                 QString gsettings = QStringLiteral("gsettings"),
                                 QObject* parent = nullptr);

    std::optional<bool> reduceMotion() const override { return _reduce; }
    void start() override;

private slots:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    void readGsettings();
    void set(std::optional<bool> reduce);

    BusGetter _sessionBus;
    QString _gsettings;
    QDBusConnection _bus{QString()};
    std::optional<bool> _reduce;
};

} // namespace qb
