#include "module/command_start.h"

#include "build_info.h"
#include "module/host_glue.h"
#include "module/module_state.h"
#include "providers/preference_store.h"

#include <cstdio>

#include <QDir>

namespace qb {

void runCommandWithoutWindow(QbEngine& engine, const CommandLine& command) {
    engine.application = std::make_unique<QCoreApplication>(engine.argc, engine.argv.data());
    engine.instance = createPlatformSingleInstance(QString::fromUtf8(build::kAppId));
    const QString prefsPath = QDir(DataLocation::applicationSupportDir())
                                  .filePath(QString::fromLatin1(DataLocation::kFileName));
    engine.commandExit = runCommand(command, *engine.instance, prefsPath, stdout, stderr);
    endAfterCommand(*engine.commandExit);
}

} // namespace qb
