// The stored focus history ("focusHistory", a JSON text inside the preference file): its
// decoding, the figures drawn from it and the save that writes it back.
#include "fuzz_support.h"

#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/history_provider.h"
#include "providers/preference_store.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qbfuzz::ensureApp();
    qb::RecordingLogger log;
    auto prefs = qb::PreferenceStore::fromText("{}", log);
    prefs->setString(QString::fromLatin1(qb::HistoryProvider::kHistoryKey),
                     QString::fromUtf8(qbfuzz::bytes(data, size)));
    qb::FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch());
    qb::HistoryProvider history(*prefs, clock, log, nullptr);
    (void)history.currentStreak();
    (void)history.getWeekHistory();
    (void)history.getCategoryStats();
    (void)history.totalPomodoros();
    (void)history.totalFocusTime();
    (void)history.entries();
    history.addPomodoro(QStringLiteral("Work"));
    history.addFocusTime(1'500'000, QStringLiteral("Work"));
    for (const auto& e : history.entries())
        (void)e.toJson().dump();
    return 0;
}
