#include "module/display_platform.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace qb {

#ifdef Q_OS_LINUX
namespace {

QtMessageHandler previousHandler = nullptr;

bool waylandSession() {
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// Whether Qt has a plugin of that platform's name (wayland, wayland-egl, xcb…) at all.
bool pluginInstalled(const QString& platform) {
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const QString base =
        platform == QLatin1String("wayland") ? QStringLiteral("wayland-*") : platform;
    return !dir.entryList({QStringLiteral("libq%1.so").arg(base)}, QDir::Files).isEmpty();
}

// What a failed start lacked, in one line.
QString whatIsMissing() {
    const QStringList tried =
        qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& name : tried) {
        const QString platform = name.section(QLatin1Char(':'), 0, 0);
        if (platform.startsWith(QLatin1String("wayland")) && !pluginInstalled(platform))
            return QStringLiteral("Qt's Wayland platform plugin is missing: install the "
                                  "package qt6-wayland");
        if (platform == QLatin1String("xcb") && !pluginInstalled(platform))
            return QStringLiteral(
                "Qt's X11 platform plugin is missing: install the package libqt6gui6");
    }
    return QStringLiteral("no display server answered (WAYLAND_DISPLAY \"%1\", DISPLAY \"%2\")")
        .arg(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"));
}

void watchStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stdout, "Quibora cannot open its window: %s\n",
                     whatIsMissing().toUtf8().constData());
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace
#endif

// Windows has one platform, inside the program.
void choosePlatform() {
#ifdef Q_OS_LINUX
    // Qt 6.4 would choose X11 on GNOME's Wayland for want of server-side title bars; this
    // window draws its own.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && waylandSession())
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    previousHandler = qInstallMessageHandler(watchStart);
#endif
}

void endPlatformWatch() {
#ifdef Q_OS_LINUX
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
#endif
}

} // namespace qb
