#include "module/services.h"

#include "build_info.h"
#include "module/file_picker_dialog.h"
#include "module/tray_notifier.h"
#include "platform/do_not_disturb.h"
#include "platform/https_fetch_helper.h"
#include "platform/idle_monitor.h"
#include "platform/notifier.h"
#include "platform/single_instance.h"
#include "platform/sleep_monitor.h"
#include "providers/preference_store.h"

#ifdef Q_OS_WIN
#include "platform/audio_player_qt.h"
#include "platform/https_fetch_qt.h"
#else
#include "module/sound_loader.h"
#endif

namespace qb {

AppEnvironment composeServices(const QDir& programDir, const QString& assetsPath, Logger& logger,
                               Clock& clock, SingleInstance& instance) {
    AppEnvironment env;
    env.logger = &logger;
    env.clock = &clock;
    env.appSupportDir = DataLocation::applicationSupportDir();
    // Relative paths are relative to the program's folder, not the working directory.
    env.assetsDir = QDir::cleanPath(programDir.filePath(assetsPath));
    env.keepAwake = createPlatformKeepAwake();
    env.filePicker = std::make_unique<FileDialogPicker>();
    env.screenLock = createPlatformScreenLock();
    env.desktopMotion = createPlatformDesktopMotion();
#ifdef Q_OS_WIN
    // No notification service there: the tray's balloon.
    env.notifier = std::make_unique<TrayNotifier>();
#else
    env.notifier =
        createPlatformNotifier(QStringLiteral("Quibora"), QString::fromUtf8(build::kAppId));
#endif
    env.sleepMonitor = createPlatformSleepMonitor();
    env.doNotDisturb = createPlatformDoNotDisturb(QString::fromUtf8(build::kAppId));
    env.idleMonitor = createPlatformIdleMonitor();
    env.instance = &instance;
#ifdef Q_OS_WIN
    env.audioPlayers = std::make_unique<QtAudioPlayerFactory>();
    env.httpsFetcher = inProcessFetcher();
#else
    // Qt Multimedia, the sound server's client and the codecs wait for the first sound.
    env.audioPlayers = createLoadedPlayers(programDir.filePath(QStringLiteral("data/sound.so")));
    // The time service's and the update check's requests run in the helper beside the module, so
    // the TLS library never stays in this process.
    env.httpsFetcher =
        helperProcessFetcher(programDir.filePath(QStringLiteral("data/https-fetch")));
#endif
    return env;
}

} // namespace qb
