// Writes preferences in a tight loop until killed; the crash-safety test and the durability
// tool kill it at random moments. After each save it prints "saved N": a file read after the
// kill must hold state N or a later one, never an older one. A save that failed (a full disk)
// prints "failed N" instead: the file must then still hold the last saved state whole.
#include "platform/logger.h"
#include "providers/preference_store.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    qb::RecordingLogger log;
    qb::PreferenceStore store(QString::fromLocal8Bit(argv[1]), log);
    for (qint64 i = 1;; ++i) {
        // The counter and the blob always change together: a file that mixes states is torn.
        store.setInt(QStringLiteral("counter"), i);
        store.setString(QStringLiteral("blob"),
                        QString(4000, QChar('a' + int(i % 26))) + QString::number(i));
        store.flush();
        QCoreApplication::processEvents(); // the write's outcome comes back as an event
        // The first line also tells the test that writing has begun, so its kill lands amid
        // the writes.
        std::printf("%s %lld\n", store.saveError().isEmpty() ? "saved" : "failed",
                    static_cast<long long>(i));
        std::fflush(stdout);
    }
}
