#pragma once

// The one place where the program's real services are chosen: everything the root takes from
// the system, for the platform the module is built for.

#include "root/quibora_app.h"

#include <QDir>
#include <QString>

namespace qb {

class Clock;
class Logger;
class SingleInstance;

// The root's environment for a window: the data folder, the assets beside the program, and the
// platform's keep-awake, screen lock, motion setting, notifications, sleep watch, idle time and
// file dialog. The instance is the claimed single-instance service.
AppEnvironment composeServices(const QDir& programDir, const QString& assetsPath, Logger& logger,
                               Clock& clock, SingleInstance& instance);

} // namespace qb
