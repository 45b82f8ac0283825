// The stored list of unlocked achievements ("unlockedAchievements", a JSON text inside the
// preference file): its decoding, the unlocking and the save.
#include "fuzz_support.h"

#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/achievements_provider.h"
#include "providers/preference_store.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qbfuzz::ensureApp();
    qb::RecordingLogger log;
    auto prefs = qb::PreferenceStore::fromText("{}", log);
    prefs->setString(QString::fromLatin1(qb::AchievementsProvider::kUnlockedKey),
                     QString::fromUtf8(qbfuzz::bytes(data, size)));
    qb::FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(6, 0)).toMSecsSinceEpoch());
    qb::AchievementsProvider achievements(*prefs, clock, log);
    achievements.checkEarlyBird();
    achievements.incrementPomodoros();
    (void)achievements.checkAchievements();
    for (const auto& a : achievements.unlockedAchievements())
        (void)a.toJson().dump();
    return 0;
}
