// Costs of a long history: loading ten years of days (with focus time per category) from the
// preference store, writing them back, and one frame of the statistics sheet's year, as shown in a
// 1280 x 800 window, rendered with the raster engine.

#include "l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/history_provider.h"
#include "providers/preference_store.h"
#include "theme/app_theme.h"
#include "widgets/stats_ranges.h"
#include "widgets/stats_sheet.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

const QDate kToday(2026, 12, 16);

// Ten years of days, most of them worked, in a repeating pattern over four categories.
void storeTenYears(qb::PreferenceStore& prefs) {
    nlohmann::ordered_json days = nlohmann::ordered_json::object();
    nlohmann::ordered_json perCategory = nlohmann::ordered_json::object();
    const char* names[] = {"Study", "Work", "Reading", "Garden"};
    for (int ago = 3650; ago >= 0; --ago) {
        const int sessions = (ago * 7) % 11 < 2 ? 0 : 1 + (ago * 5) % 7;
        if (sessions == 0)
            continue;
        const std::string key = qb::dayKey(kToday.addDays(-ago)).toStdString();
        const char* first = names[ago % 4];
        const char* second = names[(ago / 3) % 4];
        days[key] = {{"date", key},
                     {"focusTimeMs", sessions * 1'500'000LL},
                     {"pomodoros", sessions},
                     {"categories", {first, second}}};
        perCategory[key] = {{first, sessions * 1'000'000LL}, {second, sessions * 500'000LL}};
    }
    prefs.setString(QStringLiteral("focusHistory"), QString::fromStdString(days.dump()));
    prefs.setString(QStringLiteral("focusCategoryTime"),
                    QString::fromStdString(perCategory.dump()));
}

struct Stored {
    Stored() : prefs(dir.path() + QStringLiteral("/preferences.json"), log) {
        storeTenYears(prefs);
    }
    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock{QDateTime(kToday, QTime(10, 0)).toMSecsSinceEpoch()};
    qb::PreferenceStore prefs;
};

// The store's load of ten years: reading the two keys, decoding them and the streak.
void BM_LoadTenYears(benchmark::State& state) {
    Stored stored;
    for (auto _ : state) {
        qb::HistoryProvider history(stored.prefs, stored.clock, stored.log, nullptr);
        benchmark::DoNotOptimize(history.totalFocusTime());
    }
}

// One save of ten years: a session's focus time writes both keys, the days and the time per
// category, whole. The preference file's own write is not part of it (no event loop runs).
void BM_SaveTenYears(benchmark::State& state) {
    Stored stored;
    qb::HistoryProvider history(stored.prefs, stored.clock, stored.log, nullptr);
    for (auto _ : state)
        history.addFocusTime(1, QStringLiteral("Work"));
}

// What the year view asks of the store: 53 weeks of days and the time per category.
void BM_YearQueries(benchmark::State& state) {
    Stored stored;
    qb::HistoryProvider history(stored.prefs, stored.clock, stored.log, nullptr);
    const QDate first = qb::stats::yearStart(kToday, Qt::Monday);
    for (auto _ : state) {
        qint64 sum = 0;
        for (QDate d = first; d <= kToday; d = d.addDays(1))
            sum += history.entryOn(d).focusTimeMs;
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(history.categoryTime(first, kToday));
        benchmark::DoNotOptimize(history.longestStreak(first, kToday));
    }
}

// The sheet showing the year, 640 wide (its width in a 1280 x 800 window), over ten years.
struct YearSheet {
    YearSheet()
        : history(stored.prefs, stored.clock, stored.log, nullptr),
          strings(qb::lookupS(QStringLiteral("en"))),
          sheet(history, qb::AppTheme::colorsFor(qb::AppThemeType::midnight), *strings,
                QStringLiteral("en")) {
        sheet.showRange(qb::stats::Range::year);
        sheet.resize(640, 800 - 120);
        sheet.setAttribute(Qt::WA_DontShowOnScreen);
        sheet.show();
    }
    Stored stored;
    qb::HistoryProvider history;
    std::unique_ptr<qb::S> strings;
    qb::StatsSheet sheet;
};

// One frame of the whole sheet.
void BM_YearViewFrame(benchmark::State& state) {
    YearSheet year;
    QImage frame(year.sheet.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(0xFF16161E);
        year.sheet.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

// The calendar alone, as it repaints when the keys move through it.
void BM_YearGridFrame(benchmark::State& state) {
    YearSheet year;
    qb::stats::YearGrid* grid = year.sheet.yearGrid();
    QImage frame(grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(0xFF16161E);
        grid->render(&frame);
    }
}

} // namespace

BENCHMARK(BM_LoadTenYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTenYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearViewFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearGridFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
