// Opens the preference file, reports whether it can be saved, writes one integer and saves: one
// short run of the program's store, for tests that run it as another user or under a tracer.
#include "platform/logger.h"
#include "providers/preference_store.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    qb::RecordingLogger log;
    {
        qb::PreferenceStore store(QString::fromLocal8Bit(argv[1]), log);
        std::printf("savingDisabled=%d\n", store.savingDisabled() ? 1 : 0);
        store.setInt(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
        store.flush();
        QCoreApplication::processEvents(); // the writer's report of the result
    }
    for (const QString& line : log.lines)
        std::printf("%s\n", qPrintable(line));
    return 0;
}
