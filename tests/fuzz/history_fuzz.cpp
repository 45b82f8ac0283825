// The stored focus history ("focusHistory" and "focusCategoryTime", JSON texts inside the
// preference file): their decoding, the figures drawn from them and the save that writes them
// back. The quick readers must agree with the general ones wherever they answer, and the writers
// must give the library's bytes.
#include "fuzz_support.h"

#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/history_provider.h"
#include "providers/history_text.h"
#include "providers/preference_store.h"

#include <QDateTime>

#include <cstdlib>
#include <string>

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

// The readers over the raw bytes (invalid UTF-8 included), and the writers over what they read
// and over texts made of the bytes as UTF-16, which may hold lone surrogates.
void checkReadersAndWriters(const uint8_t* data, size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const qb::DaysRead days = qb::readStoredDaysGenerally(raw);
    if (const auto quick = qb::readStoredDaysQuickly(raw))
        require(*quick == days);
    require(qb::writeStoredDays(days.days) == qb::writeStoredDaysGenerally(days.days));

    const qb::CategoryTimeRead time = qb::readStoredCategoryTimeGenerally(raw);
    if (const auto quick = qb::readStoredCategoryTimeQuickly(raw))
        require(*quick == time);
    require(qb::writeStoredCategoryTime(time.days) ==
            qb::writeStoredCategoryTimeGenerally(time.days));

    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const QString text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    // Keys are distinct, as the store keeps them; only an empty text has an equal half.
    const QString half = text.left(text.size() / 2);
    qb::StoredDays made = {{text, qb::HistoryEntry{half, 1, 1, {text, half}}}};
    qb::StoredCategoryTime madeTime = {{text, {{text, 1}}}};
    if (half != text) {
        made.push_back({half, qb::HistoryEntry{text, -1, 0, {}}});
        madeTime.front().second.append({half, 2});
        madeTime.push_back({half, {}});
    }
    require(qb::writeStoredDays(made) == qb::writeStoredDaysGenerally(made));
    require(qb::writeStoredCategoryTime(madeTime) ==
            qb::writeStoredCategoryTimeGenerally(madeTime));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qbfuzz::ensureApp();
    checkReadersAndWriters(data, size);

    qb::RecordingLogger log;
    auto prefs = qb::PreferenceStore::fromText("{}", log);
    const QString text = QString::fromUtf8(qbfuzz::bytes(data, size));
    prefs->setString(QString::fromLatin1(qb::HistoryProvider::kHistoryKey), text);
    prefs->setString(QString::fromLatin1(qb::HistoryProvider::kCategoryTimeKey), text);
    qb::FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch());
    qb::HistoryProvider history(*prefs, clock, log, nullptr);
    (void)history.currentStreak();
    (void)history.getWeekHistory();
    (void)history.getCategoryStats();
    (void)history.totalPomodoros();
    (void)history.totalFocusTime();
    (void)history.entries();
    (void)history.categoryTime(QDate(2026, 1, 1), QDate(2026, 3, 10));
    history.addPomodoro(QStringLiteral("Work"));
    history.addFocusTime(1'500'000, QStringLiteral("Work"));
    for (const auto& e : history.entries())
        (void)e.toJson().dump();
    return 0;
}
