#include "achievements_provider.h"

#include "providers/history_provider.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>

namespace qb {

using json = nlohmann::ordered_json;

json Achievement::toJson() const {
    json out = json::object();
    out["id"] = id.toStdString();
    out["unlocked"] = unlocked;
    return out;
}

AchievementsProvider::AchievementsProvider(PreferenceStore& prefs, Clock& clock, Logger& log,
                                           std::function<bool()> dailyGoalReached, QObject* parent)
    : QObject(parent), _prefs(prefs), _clock(clock), _log(log),
      _dailyGoalReached(std::move(dailyGoalReached)) {
    initAchievements();
    QMetaObject::invokeMethod(
        this, [this] { finishLoad(); }, Qt::QueuedConnection);
}

const AchievementsProvider& AchievementsProvider::loaded() const {
    if (!_isLoaded) {
        auto* self = const_cast<AchievementsProvider*>(this);
        self->_loadFailed = !self->loadData();
    }
    return *this;
}

void AchievementsProvider::finishLoad() {
    loaded();
    if (!_loadFailed)
        emit changed();
}

void AchievementsProvider::initAchievements() {
    auto add = [this](const char* id, const char16_t* icon, std::function<bool()> condition) {
        _achievements.append(
            {QString::fromLatin1(id), QString::fromUtf16(icon), std::move(condition), false});
    };
    add("first_focus", u"\U0001F331", [this] { return _totalPomodoros >= 1; });
    add("streak_3", u"\U0001F525", [this] { return _currentStreak >= 3; });
    add("streak_7", u"\u26A1", [this] { return _currentStreak >= 7; });
    add("streak_30", u"\U0001F451", [this] { return _currentStreak >= 30; });
    add("pomo_10", u"\U0001F3AF", [this] { return _totalPomodoros >= 10; });
    add("pomo_50", u"\U0001F4AA", [this] { return _totalPomodoros >= 50; });
    add("pomo_100", u"\U0001F3C6", [this] { return _totalPomodoros >= 100; });
    add("daily_goal", u"\u2705", [this] { return _dailyGoalReached && _dailyGoalReached(); });
    add("early_bird", u"\U0001F426", [this] { return _earlyBirdTriggered; });
}

void AchievementsProvider::incrementPomodoros() {
    loaded();
    _totalPomodoros = std::min(_totalPomodoros + 1, kMaxStoredCount);
    saveData();
    emit changed();
}

QList<Achievement> AchievementsProvider::checkAchievements() {
    loaded();
    // The streak as the history store last wrote it, so a session that completes a three-day
    // streak unlocks its achievement at once.
    BoundedReader read{_prefs, {}};
    _currentStreak =
        read.count(QString::fromLatin1(HistoryProvider::kStreakKey)).value_or(_currentStreak);
    read.logFixes();
    QList<Achievement> unlockedNow;
    for (auto& a : _achievements) {
        if (a.unlocked || !a.condition())
            continue;
        a.unlocked = true;
        unlockedNow.append(a);
    }
    if (!unlockedNow.isEmpty()) {
        saveData();
        emit changed();
    }
    return unlockedNow;
}

void AchievementsProvider::checkEarlyBird() {
    loaded();
    // The computer's own clock: "early" is the user's morning, not the time service's.
    if (_earlyBirdTriggered || _clock.nowLocal().time().hour() >= kEarlyBirdBeforeHour)
        return;
    _earlyBirdTriggered = true;
    // The flag is saved with the achievements when one unlocks, else on its own.
    if (checkAchievements().isEmpty())
        saveData();
}

QList<Achievement> AchievementsProvider::unlockedAchievements() const {
    loaded();
    QList<Achievement> out;
    for (const auto& a : _achievements)
        if (a.unlocked)
            out.append(a);
    return out;
}

void AchievementsProvider::saveData() {
    // "currentStreak" is left to the history store, which computes it.
    _prefs.setInt(QString::fromLatin1(kTotalKey), _totalPomodoros);
    _prefs.setBool(QString::fromLatin1(kEarlyBirdKey), _earlyBirdTriggered);
    json ids = json::array();
    for (const auto& a : _achievements)
        if (a.unlocked)
            ids.push_back(a.id.toStdString());
    _prefs.setString(QString::fromLatin1(kUnlockedKey), QString::fromStdString(ids.dump()));
}

bool AchievementsProvider::loadData() {
    _isLoaded = true;
    BoundedReader read{_prefs, {}};
    _totalPomodoros = read.count(QString::fromLatin1(kTotalKey)).value_or(0);
    _currentStreak = read.count(QString::fromLatin1(HistoryProvider::kStreakKey)).value_or(0);
    read.logFixes();
    _earlyBirdTriggered = _prefs.getBool(QString::fromLatin1(kEarlyBirdKey)).value_or(false);

    const QString unlockedKey = QString::fromLatin1(kUnlockedKey);
    if (const auto text = _prefs.getString(unlockedKey)) {
        const json ids = json::parse(text->toStdString(), nullptr, false);
        if (ids.is_discarded() || !ids.is_array()) {
            const QString aside = _prefs.keepTextAside(unlockedKey, *text, _clock.nowLocal());
            _log.line(QStringLiteral("Could not read achievements: not a JSON array; kept as \"") +
                      aside + QLatin1Char('"'));
            return false;
        }
        for (const auto& stored : ids) {
            const QString id =
                stored.is_string() ? QString::fromStdString(stored.get<std::string>()) : QString();
            auto it = std::find_if(_achievements.begin(), _achievements.end(),
                                   [&](const Achievement& a) { return a.id == id; });
            // An id this version does not know still stands for an achievement once earned.
            if (it == _achievements.end())
                it = _achievements.begin();
            it->unlocked = true;
        }
    }
    return true;
}

} // namespace qb
