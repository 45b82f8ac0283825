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
const QString kAutoBreaksSuffix = QStringLiteral("_autoStartBreaks");
const QString kAutoFocusSuffix = QStringLiteral("_autoStartFocus");
const QString kWhenBackSuffix = QStringLiteral("_startFocusWhenBack");
const QString kSilenceNotifications = QStringLiteral("silenceNotifications");
const QString kCurrentSound = QStringLiteral("currentSound");
const QString kVolume = QStringLiteral("volume");
const QString kCurrentCategory = QStringLiteral("currentCategory");
const QString kLocale = QStringLiteral("locale");
const QString kIsFirstLaunch = QStringLiteral("isFirstLaunch");
const QString kAutoLocale = QStringLiteral("auto");

const CategorySettings kNewCategory{};

// The per-category integers, in the order they are saved, with the range the settings offer.
struct IntField {
    const QString& suffix;
    int CategorySettings::*field;
    int max;
};
const std::array<IntField, 5> kIntFields = {{
    {kFocusSuffix, &CategorySettings::focusDuration, 180},
    {kBreakSuffix, &CategorySettings::breakDuration, 180},
    {kLongBreakSuffix, &CategorySettings::longBreakDuration, 180},
    {kIntervalSuffix, &CategorySettings::longBreakInterval, 10},
    {kGoalSuffix, &CategorySettings::dailyGoal, 50},
}};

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
        this, [this] { finishLoad(); }, Qt::QueuedConnection);
}

const CategorySettings& SettingsProvider::current() const {
    loaded();
    const auto it = _categorySettings.find(_currentCategory);
    return it == _categorySettings.end() ? kNewCategory : it->second;
}

QString SettingsProvider::effectiveLocale() const {
    loaded();
    if (!_locale.isEmpty())
        return _locale;
    return _systemLanguage ? _systemLanguage() : QString();
}

const SettingsProvider& SettingsProvider::loaded() const {
    // Loading answers what is stored; to the caller it is no change.
    if (!_isLoaded)
        const_cast<SettingsProvider*>(this)->loadData();
    return *this;
}

void SettingsProvider::finishLoad() {
    loaded();
    emit changed();
}

void SettingsProvider::loadData() {
    _isLoaded = true;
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

    BoundedReader read{_prefs, {}};
    for (const QString& name : _categories) {
        CategorySettings& record = _categorySettings[name];
        for (const auto& f : kIntFields)
            if (const auto v = read.integer(name + f.suffix, 1, f.max, record.*f.field))
                record.*f.field = static_cast<int>(*v);
        if (const auto v = _prefs.getInt(name + kThemeSuffix); v && *v >= 0 && *v < kThemeCount)
            record.theme = kAllThemes[static_cast<size_t>(*v)];
        // Absent (a file from before these choices) is off, as the program was then.
        record.autoStartBreaks = _prefs.getBool(name + kAutoBreaksSuffix).value_or(false);
        record.autoStartFocus = _prefs.getBool(name + kAutoFocusSuffix).value_or(false);
        record.startFocusWhenBack = _prefs.getBool(name + kWhenBackSuffix).value_or(false);
    }

    _silenceNotifications = _prefs.getBool(kSilenceNotifications).value_or(true);
    _currentSound = _prefs.getString(kCurrentSound).value_or(QStringLiteral("none"));
    _storedVolume = read.number(kVolume, 0.0, 1.0, 0.5).value_or(0.5);
    read.logFixes();

    _currentCategory = _prefs.getString(kCurrentCategory).value_or(_categories.first());
    if (!_categories.contains(_currentCategory))
        _currentCategory = _categories.first();

    _locale = normalizedLocale(_prefs.getString(kLocale).value_or(QString()));
    _isFirstLaunch = _prefs.getBool(kIsFirstLaunch).value_or(true);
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
        // Written only when on, so a file of someone who never chose them stays as it was.
        for (const auto& [suffix, on] :
             {std::pair{&kAutoBreaksSuffix, it->second.autoStartBreaks},
              std::pair{&kAutoFocusSuffix, it->second.autoStartFocus},
              std::pair{&kWhenBackSuffix, it->second.startFocusWhenBack}}) {
            if (on)
                _prefs.setBool(name + *suffix, true);
            else
                _prefs.remove(name + *suffix);
        }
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

void SettingsProvider::setAutoStartBreaks(bool on) {
    changeCurrent([on](CategorySettings& s) { s.autoStartBreaks = on; });
}

void SettingsProvider::setAutoStartFocus(bool on) {
    changeCurrent([on](CategorySettings& s) { s.autoStartFocus = on; });
}

void SettingsProvider::setStartFocusWhenBack(bool on) {
    changeCurrent([on](CategorySettings& s) { s.startFocusWhenBack = on; });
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
