#include "settings_provider.h"

#include <limits>

#include <QMetaObject>

namespace qb {

namespace {
const QString kCategories = QStringLiteral("categories");
const QString kFocusSuffix = QStringLiteral("_focusDuration");
const QString kBreakSuffix = QStringLiteral("_breakDuration");
const QString kLongBreakSuffix = QStringLiteral("_longBreakDuration");
const QString kIntervalSuffix = QStringLiteral("_longBreakInterval");
const QString kGoalSuffix = QStringLiteral("_dailyGoal");
const QString kThemeSuffix = QStringLiteral("_theme");
const QString kSilenceNotifications = QStringLiteral("silenceNotifications");
const QString kCurrentSound = QStringLiteral("currentSound");
const QString kVolume = QStringLiteral("volume");
const QString kCurrentCategory = QStringLiteral("currentCategory");
const QString kLocale = QStringLiteral("locale");
const QString kIsFirstLaunch = QStringLiteral("isFirstLaunch");
const QString kAutoLocale = QStringLiteral("auto");

const CategorySettings kNewCategory{};

// The per-category integers, in the order they are saved.
struct IntField {
    const QString& suffix;
    int CategorySettings::*field;
};
const std::array<IntField, 5> kIntFields = {{
    {kFocusSuffix, &CategorySettings::focusDuration},
    {kBreakSuffix, &CategorySettings::breakDuration},
    {kLongBreakSuffix, &CategorySettings::longBreakDuration},
    {kIntervalSuffix, &CategorySettings::longBreakInterval},
    {kGoalSuffix, &CategorySettings::dailyGoal},
}};

// A stored number that does not fit an int is as good as absent.
std::optional<int> readInt(const PreferenceStore& prefs, const QString& key) {
    const auto v = prefs.getInt(key);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

QString normalizedLocale(const QString& code) {
    const QString trimmed = code.trimmed();
    return trimmed == kAutoLocale ? QString() : trimmed;
}
} // namespace

SettingsProvider::SettingsProvider(PreferenceStore& prefs, std::function<QString()> systemLanguage,
                                   QObject* parent)
    : QObject(parent), _prefs(prefs), _systemLanguage(std::move(systemLanguage)) {
    for (const auto& [name, settings] : kBuiltInCategories) {
        _categories.append(QString::fromUtf8(name));
        _categorySettings[QString::fromUtf8(name)] = settings;
    }
    QMetaObject::invokeMethod(
        this, [this] { ensureLoaded(); }, Qt::QueuedConnection);
}

const CategorySettings& SettingsProvider::current() const {
    const auto it = _categorySettings.find(_currentCategory);
    return it == _categorySettings.end() ? kNewCategory : it->second;
}

QString SettingsProvider::effectiveLocale() const {
    if (!_locale.isEmpty())
        return _locale;
    return _systemLanguage ? _systemLanguage() : QString();
}

void SettingsProvider::ensureLoaded() {
    if (!_isLoaded)
        loadData();
}

void SettingsProvider::loadData() {
    if (const auto stored = _prefs.getStringList(kCategories); stored && !stored->isEmpty()) {
        // A hand-edited list may repeat a name; the list holds each name once.
        QStringList names;
        for (const QString& name : *stored)
            if (!names.contains(name))
                names.append(name);
        _categories = names;
        for (const QString& name : _categories)
            _categorySettings.try_emplace(name, kNewCategory);
    }

    for (const QString& name : _categories) {
        CategorySettings& record = _categorySettings[name];
        for (const auto& f : kIntFields)
            if (const auto v = readInt(_prefs, name + f.suffix))
                record.*f.field = *v;
        if (const auto v = _prefs.getInt(name + kThemeSuffix); v && *v >= 0 && *v < kThemeCount)
            record.theme = kAllThemes[static_cast<size_t>(*v)];
    }

    _silenceNotifications = _prefs.getBool(kSilenceNotifications).value_or(true);
    _currentSound = _prefs.getString(kCurrentSound).value_or(QStringLiteral("none"));
    _storedVolume = _prefs.getDouble(kVolume).value_or(0.5);

    _currentCategory = _prefs.getString(kCurrentCategory).value_or(_categories.first());
    if (!_categories.contains(_currentCategory))
        _currentCategory = _categories.first();

    _locale = normalizedLocale(_prefs.getString(kLocale).value_or(QString()));
    _isFirstLaunch = _prefs.getBool(kIsFirstLaunch).value_or(true);

    _isLoaded = true;
    emit changed();
}

void SettingsProvider::saveData() {
    _prefs.setStringList(kCategories, _categories);
    for (const QString& name : _categories) {
        const auto it = _categorySettings.find(name);
        if (it == _categorySettings.end())
            continue;
        for (const auto& f : kIntFields)
            _prefs.setInt(name + f.suffix, it->second.*f.field);
        _prefs.setInt(name + kThemeSuffix, static_cast<int>(it->second.theme));
    }
    _prefs.setBool(kSilenceNotifications, _silenceNotifications);
    _prefs.setString(kCurrentSound, _currentSound);
    _prefs.setDouble(kVolume, _storedVolume);
    _prefs.setString(kCurrentCategory, _currentCategory);
    _prefs.setString(kLocale, _locale.isEmpty() ? kAutoLocale : _locale);
    _prefs.setBool(kIsFirstLaunch, _isFirstLaunch);
}

void SettingsProvider::commit() {
    saveData();
    emit changed();
}

void SettingsProvider::changeCurrent(const std::function<void(CategorySettings&)>& change) {
    ensureLoaded();
    if (const auto it = _categorySettings.find(_currentCategory); it != _categorySettings.end())
        change(it->second);
    commit();
}

void SettingsProvider::setFocusDuration(int minutes) {
    changeCurrent([minutes](CategorySettings& s) { s.focusDuration = minutes; });
}

void SettingsProvider::setBreakDuration(int minutes) {
    changeCurrent([minutes](CategorySettings& s) { s.breakDuration = minutes; });
}

void SettingsProvider::setLongBreakDuration(int minutes) {
    changeCurrent([minutes](CategorySettings& s) { s.longBreakDuration = minutes; });
}

void SettingsProvider::setLongBreakInterval(int sessions) {
    changeCurrent([sessions](CategorySettings& s) { s.longBreakInterval = sessions; });
}

void SettingsProvider::setDailyGoal(int sessions) {
    changeCurrent([sessions](CategorySettings& s) { s.dailyGoal = sessions; });
}

void SettingsProvider::setTheme(AppThemeType theme) {
    changeCurrent([theme](CategorySettings& s) { s.theme = theme; });
}

void SettingsProvider::setCategory(const QString& name) {
    ensureLoaded();
    _currentCategory = name;
    commit();
}

void SettingsProvider::addCategory(const QString& name) {
    ensureLoaded();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || _categories.contains(trimmed))
        return;
    _categories.append(trimmed);
    _categorySettings[trimmed] = kNewCategory;
    commit();
}

void SettingsProvider::removeCategory(const QString& name) {
    ensureLoaded();
    if (_categories.size() <= 1)
        return;
    if (name == _currentCategory) {
        for (const QString& other : _categories) {
            if (other != name) {
                _currentCategory = other;
                break;
            }
        }
    }
    _categories.removeAll(name);
    _categorySettings.erase(name);
    commit();
}

void SettingsProvider::setLocale(const QString& languageCode) {
    ensureLoaded();
    _locale = normalizedLocale(languageCode);
    commit();
}

void SettingsProvider::markFirstLaunchDone() {
    ensureLoaded();
    _isFirstLaunch = false;
    commit();
}

} // namespace qb
