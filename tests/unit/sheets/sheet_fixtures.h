#pragma once

// Stores over a temporary preference file and a fixed clock, for the sheets' tests.

#include "l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "providers/achievements_provider.h"
#include "providers/history_provider.h"
#include "providers/preference_store.h"
#include "theme/app_theme.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace qbtest {

// Friday 7 March 2025, 10:00 local time.
inline QDate sheetToday() {
    return QDate(2025, 3, 7);
}

struct SheetStores {
    SheetStores() { clock.setLocal(QDateTime(sheetToday(), QTime(10, 0))); }

    // One stored day: sessions, focus minutes and categories, `daysAgo` before today.
    void storeDay(int daysAgo, qint64 sessions, qint64 minutes, const QStringList& categories) {
        const QString key = qb::dayKey(sheetToday().addDays(-daysAgo));
        QStringList quoted;
        for (const QString& c : categories)
            quoted.append(QLatin1Char('"') + c + QLatin1Char('"'));
        days.append(QStringLiteral("\"%1\":{\"date\":\"%1\",\"focusTimeMs\":%2,\"pomodoros\":%3,"
                                   "\"categories\":[%4]}")
                        .arg(key)
                        .arg(minutes * 60000)
                        .arg(sessions)
                        .arg(quoted.join(QLatin1Char(','))));
    }

    // Focus minutes of one category on a day `daysAgo` before today (the day itself is stored
    // by storeDay).
    void storeCategoryTime(int daysAgo, const QString& category, qint64 minutes) {
        const QString key = qb::dayKey(sheetToday().addDays(-daysAgo));
        categoryTime[key.toStdString()][category.toStdString()] = minutes * 60000;
    }

    qb::HistoryProvider& history() {
        if (!_history) {
            if (!categoryTime.empty())
                prefs.setString(QStringLiteral("focusCategoryTime"),
                                QString::fromStdString(categoryTime.dump()));
            if (!days.isEmpty())
                prefs.setString(QStringLiteral("focusHistory"),
                                QLatin1Char('{') + days.join(QLatin1Char(',')) + QLatin1Char('}'));
            _history = std::make_unique<qb::HistoryProvider>(prefs, clock, log, nullptr);
            drainEvents();
        }
        return *_history;
    }

    qb::AchievementsProvider& achievements() {
        if (!_achievements) {
            _achievements = std::make_unique<qb::AchievementsProvider>(prefs, clock, log);
            drainEvents();
        }
        return *_achievements;
    }

    QTemporaryDir dir;
    qb::RecordingLogger log;
    qb::FakeClock clock;
    qb::PreferenceStore prefs{dir.path() + QStringLiteral("/preferences.json"), log};
    QStringList days;
    nlohmann::ordered_json categoryTime = nlohmann::ordered_json::object();

private:
    std::unique_ptr<qb::HistoryProvider> _history;
    std::unique_ptr<qb::AchievementsProvider> _achievements;
};

// The widget as drawn over a background colour, at one device pixel per logical pixel.
inline QImage renderOver(QWidget& widget, QRgb background) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A colour at some opacity laid over an opaque background, as the painter blends it.
inline QRgb over(QRgb color, double opacity, QRgb background) {
    const auto mix = [&](int c, int b) {
        return int(std::lround(c * opacity + b * (1 - opacity)));
    };
    return qRgb(mix(qRed(color), qRed(background)), mix(qGreen(color), qGreen(background)),
                mix(qBlue(color), qBlue(background)));
}

// Whether two colours differ by at most `tolerance` in every channel.
inline bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace qbtest
