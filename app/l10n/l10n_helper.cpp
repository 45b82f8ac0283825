#include "l10n/l10n_helper.h"

#include <algorithm>
#include <limits>

namespace qb::L10nHelper {

namespace {

struct IdTexts {
    const char* id;
    QString (S::*name)() const;
    QString (S::*description)() const;
};

constexpr IdTexts kAchievements[] = {
    {"first_focus", &S::achieveFirstSteps, &S::achieveFirstStepsDesc},
    {"streak_3", &S::achieveOnFire, &S::achieveOnFireDesc},
    {"streak_7", &S::achieveUnstoppable, &S::achieveUnstoppableDesc},
    {"streak_30", &S::achieveLegend, &S::achieveLegendDesc},
    {"pomo_10", &S::achieveFocused, &S::achieveFocusedDesc},
    {"pomo_50", &S::achieveDedicated, &S::achieveDedicatedDesc},
    {"pomo_100", &S::achieveMaster, &S::achieveMasterDesc},
    {"daily_goal", &S::achieveGoalCrusher, &S::achieveGoalCrusherDesc},
    {"early_bird", &S::achieveEarlyBird, &S::achieveEarlyBirdDesc},
};

const IdTexts* findAchievement(const QString& id) {
    for (const auto& entry : kAchievements) {
        if (id == QLatin1String(entry.id))
            return &entry;
    }
    return nullptr;
}

} // namespace

QString categoryName(const S& s, const QString& name) {
    struct Entry {
        const char* stored;
        QString (S::*text)() const;
    };
    static constexpr Entry kBuiltIn[] = {
        {"Study", &S::categoryStudy},       {"Work", &S::categoryWork},
        {"Exercise", &S::categoryExercise}, {"Reading", &S::categoryReading},
        {"Coding", &S::categoryCoding},     {"Creative", &S::categoryCreative},
    };
    for (const auto& entry : kBuiltIn) {
        if (name == QLatin1String(entry.stored))
            return (s.*entry.text)();
    }
    return name;
}

QString themeName(const S& s, AppThemeType theme) {
    switch (theme) {
    case AppThemeType::midnight:
        return s.themeMidnight();
    case AppThemeType::ocean:
        return s.themeOcean();
    case AppThemeType::forest:
        return s.themeForest();
    case AppThemeType::sunset:
        return s.themeSunset();
    case AppThemeType::lavender:
        return s.themeLavender();
    case AppThemeType::rose:
        return s.themeRose();
    case AppThemeType::coffee:
        return s.themeCoffee();
    case AppThemeType::arctic:
        return s.themeArctic();
    case AppThemeType::neon:
        return s.themeNeon();
    case AppThemeType::cherry:
        return s.themeCherry();
    case AppThemeType::blackWhite:
        return s.themeBlackWhite();
    }
    return s.themeMidnight();
}

QString achievementName(const S& s, const QString& id) {
    const IdTexts* entry = findAchievement(id);
    return entry ? (s.*entry->name)() : id;
}

QString achievementDescription(const S& s, const QString& id) {
    const IdTexts* entry = findAchievement(id);
    return entry ? (s.*entry->description)() : id;
}

QString dayAbbr(const S& s, int weekday) {
    switch (weekday) {
    case 1:
        return s.monAbbr();
    case 2:
        return s.tueAbbr();
    case 3:
        return s.wedAbbr();
    case 4:
        return s.thuAbbr();
    case 5:
        return s.friAbbr();
    case 6:
        return s.satAbbr();
    case 7:
        return s.sunAbbr();
    default:
        return {};
    }
}

QString formatDuration(const S& s, qint64 ms) {
    constexpr qint64 kHourMs = 3'600'000;
    constexpr qint64 kMinuteMs = 60'000;
    // A negative duration can only come from damaged history; it reads as nothing focused.
    ms = std::max<qint64>(ms, 0);
    const qint64 hours = ms / kHourMs;
    const int minutes = static_cast<int>(ms % kHourMs / kMinuteMs);
    if (hours < 1)
        return s.durationM(minutes);
    const int shownHours =
        static_cast<int>(std::min<qint64>(hours, std::numeric_limits<int>::max()));
    return s.durationHM(shownHours, minutes);
}

} // namespace qb::L10nHelper

QString qb::westernDigits(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Number_DecimalDigit && c.unicode() > 0x7F)
            c = QChar(u'0' + c.digitValue());
    }
    return text;
}
