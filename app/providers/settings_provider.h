#pragma once

#include "providers/preference_store.h"
#include "theme/app_theme.h"

#include <array>
#include <functional>
#include <map>
#include <utility>

#include <QObject>
#include <QString>
#include <QStringList>

namespace qb {

// The settings that belong to one focus category. The defaults are those of a category the
// user adds.
struct CategorySettings {
    int focusDuration = 25;     // minutes
    int breakDuration = 5;      // minutes
    int longBreakDuration = 15; // minutes
    int longBreakInterval = 4;  // sessions
    int dailyGoal = 2;          // sessions
    AppThemeType theme = AppThemeType::blackWhite;
    // Whether a break starts by itself when a focus session ends, and a focus session when a
    // break ends; off, the next session waits for the user.
    bool autoStartBreaks = false;
    bool autoStartFocus = false;
    // After a break, the next focus session starts at the user's first input (where the
    // desktop tells it) instead of at once.
    bool startFocusWhenBack = false;

    bool operator==(const CategorySettings&) const = default;
};

// The built-in categories, in their initial display order. Their English names are what is
// stored; only the display translates them.
inline const std::array<std::pair<const char*, CategorySettings>, 6> kBuiltInCategories = {{
    {"Study", {25, 5, 15, 4, 4, AppThemeType::blackWhite, false, false}},
    {"Work", {50, 10, 20, 4, 6, AppThemeType::ocean, false, false}},
    {"Exercise", {30, 5, 15, 4, 2, AppThemeType::neon, false, false}},
    {"Reading", {45, 10, 20, 4, 3, AppThemeType::forest, false, false}},
    {"Coding", {45, 10, 20, 4, 5, AppThemeType::arctic, false, false}},
    {"Creative", {30, 5, 15, 4, 3, AppThemeType::lavender, false, false}},
}};

// Everything the user chooses: the categories with their own lengths, goal and theme, the
// current category, the interface language and the first-launch flag. Every duration, goal and
// theme read or change applies to the current category.
class SettingsProvider final : public QObject {
    Q_OBJECT
public:
    // `systemLanguage` gives the system's current language code; it answers `effectiveLocale`
    // while no language is chosen.
    SettingsProvider(PreferenceStore& prefs, std::function<QString()> systemLanguage,
                     QObject* parent = nullptr);

    // Reads for the current category; a category without a record answers the new-category
    // values. Stored lengths, goals and volumes outside what the settings offer fall back to
    // the category's defaults (one log line).
    int focusDuration() const { return current().focusDuration; }
    int breakDuration() const { return current().breakDuration; }
    int longBreakDuration() const { return current().longBreakDuration; }
    int longBreakInterval() const { return current().longBreakInterval; }
    int dailyGoal() const { return current().dailyGoal; }
    AppThemeType currentTheme() const { return current().theme; }
    bool autoStartBreaks() const { return current().autoStartBreaks; }
    bool autoStartFocus() const { return current().autoStartFocus; }
    bool startFocusWhenBack() const { return current().startFocusWhenBack; }

    QStringList allCategories() const { return loaded()._categories; }
    QString currentCategory() const { return loaded()._currentCategory; }
    // The chosen language code; empty means "follow the system".
    QString locale() const { return loaded()._locale; }
    // The chosen language, else the system's.
    QString effectiveLocale() const;
    bool isFirstLaunch() const { return loaded()._isFirstLaunch; }
    bool isLoaded() const { return _isLoaded; }

    // Each change updates memory, saves, then emits changed().
    void setFocusDuration(int minutes);
    void setBreakDuration(int minutes);
    void setLongBreakDuration(int minutes);
    void setLongBreakInterval(int sessions);
    void setDailyGoal(int sessions);
    void setTheme(AppThemeType theme);
    void setAutoStartBreaks(bool on);
    void setAutoStartFocus(bool on);
    void setStartFocusWhenBack(bool on);
    void setCategory(const QString& name);
    // Adds the trimmed name at the end with the new-category values; a blank or already listed
    // name changes nothing.
    void addCategory(const QString& name);
    // Removes a category and its record; the last category is never removed. Removing the
    // current one makes the first other category current.
    void removeCategory(const QString& name);
    // A language code; empty (or "auto") follows the system.
    void setLocale(const QString& languageCode);
    void markFirstLaunchDone();

signals:
    void changed();

private:
    const CategorySettings& current() const;
    void changeCurrent(const std::function<void(CategorySettings&)>& change);
    // Completes the load first when the queued load has not run yet: every read and change goes
    // through here, so nothing is shown or saved from the start values.
    const SettingsProvider& loaded() const;
    void ensureLoaded() { loaded(); }
    void finishLoad();
    void loadData();
    void saveData();
    void commit();

    PreferenceStore& _prefs;
    std::function<QString()> _systemLanguage;

    QStringList _categories;
    std::map<QString, CategorySettings> _categorySettings;
    bool _silenceNotifications = true;
    QString _currentSound = QStringLiteral("none");
    double _storedVolume = 0.5;
    QString _currentCategory = QStringLiteral("Study");
    QString _locale;
    bool _isFirstLaunch = true;
    bool _isLoaded = false;
};

} // namespace qb
