#include "platform/logger.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace qb;

namespace qb {
// Readable failure messages for records.
void PrintTo(const CategorySettings& s, std::ostream* os) {
    *os << "{" << s.focusDuration << ", " << s.breakDuration << ", " << s.longBreakDuration << ", "
        << s.longBreakInterval << ", " << s.dailyGoal << ", theme " << static_cast<int>(s.theme)
        << "}";
}
} // namespace qb

namespace {

// A settings store over a real preference file; restart() flushes and reopens both, as a new run
// of the program would.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    // Opens the store without letting the queued load run.
    void openUnloaded() {
        settings.reset();
        if (prefs)
            prefs->flush();
        prefs.reset();
        prefs = std::make_unique<PreferenceStore>(dir.filePath("p.json"), log);
        settings = std::make_unique<SettingsProvider>(*prefs, [this] { return system; });
    }
    void open() {
        openUnloaded();
        qbtest::drainEvents();
    }
    void restart() { open(); }

    // Writes entries straight into the file, as an earlier run would have left them.
    void seed(const std::function<void(PreferenceStore&)>& write) {
        settings.reset();
        prefs.reset();
        PreferenceStore store(dir.filePath("p.json"), log);
        write(store);
        store.flush();
    }

    CategorySettings values() const {
        return {settings->focusDuration(),     settings->breakDuration(),
                settings->longBreakDuration(), settings->longBreakInterval(),
                settings->dailyGoal(),         settings->currentTheme()};
    }
    CategorySettings valuesOf(const QString& name) {
        const QString was = settings->currentCategory();
        settings->setCategory(name);
        const CategorySettings v = values();
        settings->setCategory(was);
        return v;
    }

    QTemporaryDir dir;
    RecordingLogger log;
    QString system = QStringLiteral("fr");
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<SettingsProvider> settings;
};

const CategorySettings kNew{25, 5, 15, 4, 2, AppThemeType::blackWhite};
const QStringList kBuiltInNames = {"Study", "Work", "Exercise", "Reading", "Coding", "Creative"};

} // namespace

TEST_F(SettingsFixture, FirstRunHasTheBuiltInCategoriesAndLoadsOnce) {
    openUnloaded();
    QSignalSpy spy(settings.get(), &SettingsProvider::changed);
    EXPECT_FALSE(settings->isLoaded());
    EXPECT_EQ(settings->allCategories(), kBuiltInNames) << "defaults answer before the load";
    qbtest::drainEvents();

    EXPECT_TRUE(settings->isLoaded());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(settings->allCategories(), kBuiltInNames);
    EXPECT_EQ(settings->currentCategory(), "Study");
    EXPECT_EQ(values(), (CategorySettings{25, 5, 15, 4, 4, AppThemeType::blackWhite}));
    EXPECT_TRUE(settings->locale().isEmpty());
    EXPECT_EQ(settings->effectiveLocale(), "fr");
    EXPECT_TRUE(settings->isFirstLaunch());
    EXPECT_TRUE(prefs->keys().isEmpty()) << "loading writes nothing";
}

TEST_F(SettingsFixture, SwitchingTheCategorySwitchesLengthsGoalAndTheme) {
    const std::pair<QString, CategorySettings> expected[] = {
        {"Work", {50, 10, 20, 4, 6, AppThemeType::ocean}},
        {"Exercise", {30, 5, 15, 4, 2, AppThemeType::neon}},
        {"Reading", {45, 10, 20, 4, 3, AppThemeType::forest}},
        {"Coding", {45, 10, 20, 4, 5, AppThemeType::arctic}},
        {"Creative", {30, 5, 15, 4, 3, AppThemeType::lavender}},
        {"Study", {25, 5, 15, 4, 4, AppThemeType::blackWhite}},
    };
    for (const auto& [name, record] : expected) {
        settings->setCategory(name);
        EXPECT_EQ(settings->currentCategory(), name);
        EXPECT_EQ(values(), record) << name.toStdString();
    }
}

TEST_F(SettingsFixture, ChangesTouchOnlyTheCurrentCategoryAndAreSavedBeforeTheNotice) {
    settings->setCategory("Reading");
    std::optional<qint64> storedAtNotice;
    QObject::connect(settings.get(), &SettingsProvider::changed,
                     [&] { storedAtNotice = prefs->getInt("Reading_dailyGoal"); });

    settings->setFocusDuration(60);
    settings->setBreakDuration(7);
    settings->setLongBreakDuration(25);
    settings->setLongBreakInterval(3);
    settings->setDailyGoal(8);
    EXPECT_EQ(storedAtNotice, 8);
    settings->setTheme(AppThemeType::rose);
    const CategorySettings changed{60, 7, 25, 3, 8, AppThemeType::rose};
    EXPECT_EQ(values(), changed);

    settings->setCategory("Study");
    EXPECT_EQ(settings->focusDuration(), 25);
    EXPECT_EQ(settings->currentTheme(), AppThemeType::blackWhite);
    EXPECT_EQ(valuesOf("Coding"), (CategorySettings{45, 10, 20, 4, 5, AppThemeType::arctic}));
    settings->setCategory("Reading");
    EXPECT_EQ(values(), changed);
}

TEST_F(SettingsFixture, AddedNamesAreTrimmedAndAddedOnceWithTheNewCategoryValues) {
    struct Case {
        QString typed;
        bool added;
    } cases[] = {
        {"  Deep Work \t", true}, {"Deep Work", false}, {" Deep Work", false}, {"deep work", true},
        {"   ", false},           {"", false},          {"Study", false},
    };
    QStringList expected = kBuiltInNames;
    for (const auto& c : cases) {
        QSignalSpy spy(settings.get(), &SettingsProvider::changed);
        settings->addCategory(c.typed);
        if (c.added)
            expected.append(c.typed.trimmed());
        EXPECT_EQ(settings->allCategories(), expected) << c.typed.toStdString();
        EXPECT_EQ(spy.count(), c.added ? 1 : 0) << c.typed.toStdString();
    }
    EXPECT_EQ(settings->currentCategory(), "Study");
    EXPECT_EQ(valuesOf("Deep Work"), kNew);
    EXPECT_EQ(valuesOf("deep work"), kNew);
    EXPECT_EQ(prefs->getInt("Deep Work_dailyGoal"), 2) << "the blank stays in the keys";
}

TEST_F(SettingsFixture, RemovingTheCurrentCategoryMovesToTheFirstOtherAndTheLastStays) {
    settings->removeCategory("Study");
    EXPECT_EQ(settings->currentCategory(), "Work");
    EXPECT_FALSE(settings->allCategories().contains("Study"));
    EXPECT_EQ(settings->focusDuration(), 50);

    settings->removeCategory("Coding"); // not current: the current one stays
    EXPECT_EQ(settings->currentCategory(), "Work");

    for (const QString& name : QStringList{"Work", "Exercise", "Reading"})
        settings->removeCategory(name);
    ASSERT_EQ(settings->allCategories(), QStringList{"Creative"});
    EXPECT_EQ(settings->currentCategory(), "Creative");

    QSignalSpy spy(settings.get(), &SettingsProvider::changed);
    settings->removeCategory("Creative");
    EXPECT_EQ(settings->allCategories(), QStringList{"Creative"});
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SettingsFixture, ARemovedCategoryAddedAgainStartsWithTheNewCategoryValues) {
    settings->removeCategory("Reading");
    settings->addCategory("Reading");
    EXPECT_EQ(settings->allCategories().last(), "Reading");
    EXPECT_EQ(valuesOf("Reading"), kNew);
}

TEST_F(SettingsFixture, AStoredListWithOneUserNameLoadsAsExactlyThoseCategories) {
    seed([](PreferenceStore& s) { s.setStringList("categories", {"Work", "Garden"}); });
    open();
    EXPECT_EQ(settings->allCategories(), (QStringList{"Work", "Garden"}));
    EXPECT_EQ(settings->currentCategory(), "Work");
    EXPECT_EQ(settings->focusDuration(), 50);
    EXPECT_EQ(valuesOf("Garden"), kNew);
}

TEST_F(SettingsFixture, StoredValuesThatCannotApplyAreIgnored) {
    seed([](PreferenceStore& s) {
        s.setStringList("categories", {"Study", "Work", "Study"});
        s.setInt("Study_theme", 11);
        s.setInt("Work_theme", -1);
        s.setString("Study_focusDuration", "40");
        s.setInt("Study_dailyGoal", qint64(1) << 40);
        s.setInt("Study_breakDuration", 9);
        s.setString("currentCategory", "Gone");
    });
    open();
    EXPECT_EQ(settings->allCategories(), (QStringList{"Study", "Work"}));
    EXPECT_EQ(settings->currentCategory(), "Study");
    EXPECT_EQ(values(), (CategorySettings{25, 9, 15, 4, 4, AppThemeType::blackWhite}));
    EXPECT_EQ(valuesOf("Work").theme, AppThemeType::ocean);
}

TEST_F(SettingsFixture, ACurrentCategoryWithoutARecordAnswersNewCategoryValues) {
    settings->setCategory("Ghost");
    EXPECT_EQ(values(), kNew);
    QSignalSpy spy(settings.get(), &SettingsProvider::changed);
    settings->setFocusDuration(90);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(settings->focusDuration(), 25);
    EXPECT_FALSE(prefs->contains("Ghost_focusDuration"));
    restart();
    EXPECT_EQ(settings->currentCategory(), "Study") << "an unlisted current category is dropped";
}

TEST_F(SettingsFixture, NoChosenLanguageIsStoredAsAutoAndFollowsTheSystem) {
    settings->setLocale("de");
    EXPECT_EQ(prefs->getString("locale"), "de");
    EXPECT_EQ(settings->effectiveLocale(), "de");
    restart();
    EXPECT_EQ(settings->locale(), "de");

    settings->setLocale(QString());
    EXPECT_EQ(prefs->getString("locale"), "auto");
    restart();
    EXPECT_TRUE(settings->locale().isEmpty());
    system = "ja";
    EXPECT_EQ(settings->effectiveLocale(), "ja");
}

TEST_F(SettingsFixture, SaveWritesEveryKeyInItsOrderAndKeepsEntriesOfRemovedCategories) {
    settings->setFocusDuration(30);
    QStringList expected = {"categories"};
    for (const QString& name : kBuiltInNames)
        for (const char* suffix : {"_focusDuration", "_breakDuration", "_longBreakDuration",
                                   "_longBreakInterval", "_dailyGoal", "_theme"})
            expected.append(name + suffix);
    expected << "silenceNotifications"
             << "currentSound"
             << "volume"
             << "currentCategory"
             << "locale"
             << "isFirstLaunch";
    EXPECT_EQ(prefs->keys(), expected) << "a fresh file keeps the order of the first save";
    EXPECT_EQ(prefs->getInt("Study_theme"), 10);

    settings->removeCategory("Work");
    EXPECT_EQ(prefs->getStringList("categories")->size(), 5);
    EXPECT_TRUE(prefs->contains("Work_focusDuration"));
}

TEST_F(SettingsFixture, ARestartRestoresEverything) {
    seed([](PreferenceStore& s) {
        // Kept by the store but changed by nothing: a save must not reset them.
        s.setBool("silenceNotifications", false);
        s.setString("currentSound", "rain");
        s.setDouble("volume", 0.8);
    });
    open();
    settings->addCategory("Garden");
    settings->setCategory("Garden");
    settings->setFocusDuration(35);
    settings->setBreakDuration(6);
    settings->setLongBreakDuration(18);
    settings->setLongBreakInterval(5);
    settings->setDailyGoal(9);
    settings->setTheme(AppThemeType::coffee);
    settings->removeCategory("Exercise");
    settings->setLocale("ko");
    settings->markFirstLaunchDone();

    const QStringList categories = settings->allCategories();
    std::vector<CategorySettings> records;
    for (const QString& name : categories)
        records.push_back(valuesOf(name));

    restart();
    EXPECT_EQ(settings->allCategories(), categories);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(valuesOf(categories[int(i)]), records[i]) << categories[int(i)].toStdString();
    EXPECT_EQ(settings->currentCategory(), "Garden");
    EXPECT_EQ(settings->currentTheme(), AppThemeType::coffee);
    EXPECT_EQ(settings->locale(), "ko");
    EXPECT_FALSE(settings->isFirstLaunch());
    EXPECT_EQ(prefs->getBool("silenceNotifications"), false);
    EXPECT_EQ(prefs->getString("currentSound"), "rain");
    EXPECT_EQ(prefs->getDouble("volume"), 0.8);
}

TEST_F(SettingsFixture, AChangeBeforeTheQueuedLoadKeepsTheStoredSettings) {
    seed([](PreferenceStore& s) {
        s.setStringList("categories", {"Work", "Garden"});
        s.setString("currentCategory", "Garden");
        s.setInt("Garden_focusDuration", 40);
    });
    openUnloaded();
    settings->setDailyGoal(7); // before the event loop has run the load
    EXPECT_TRUE(settings->isLoaded());
    EXPECT_EQ(settings->allCategories(), (QStringList{"Work", "Garden"}));
    EXPECT_EQ(settings->focusDuration(), 40);
    EXPECT_EQ(settings->dailyGoal(), 7);
    restart();
    EXPECT_EQ(settings->focusDuration(), 40);
    EXPECT_EQ(settings->dailyGoal(), 7);
}

TEST_F(SettingsFixture, AReadBeforeTheQueuedLoadAnswersTheStoredSettings) {
    seed([](PreferenceStore& s) {
        s.setStringList("categories", {"Work", "Garden"});
        s.setString("currentCategory", "Garden");
        s.setInt("Garden_focusDuration", 40);
    });
    openUnloaded();
    QSignalSpy spy(settings.get(), &SettingsProvider::changed);
    EXPECT_EQ(settings->focusDuration(), 40);
    EXPECT_EQ(settings->currentCategory(), "Garden");
    qbtest::drainEvents();
    EXPECT_EQ(spy.count(), 1) << "listeners still hear that the load is done";
    EXPECT_EQ(settings->focusDuration(), 40);
}

TEST_F(SettingsFixture, HandEditedNumbersOutsideTheOfferedRangesFallBackWithOneLogLine) {
    seed([](PreferenceStore& s) {
        s.setStringList("categories", {"Study", "Garden"});
        s.setInt("Study_focusDuration", 0);
        s.setInt("Study_breakDuration", -5);
        s.setInt("Study_longBreakDuration", 181);
        s.setInt("Study_longBreakInterval", 0);
        s.setInt("Study_dailyGoal", 51);
        s.setInt("Garden_focusDuration", std::numeric_limits<qint64>::min());
        s.setDouble("Garden_breakDuration", 7.5);
        s.setInt("Garden_dailyGoal", 50); // the largest the settings offer: kept
        s.setDouble("volume", 7.0);
    });
    log.lines.clear();
    open();
    EXPECT_EQ(values(), (CategorySettings{25, 5, 15, 4, 4, AppThemeType::blackWhite}));
    EXPECT_EQ(valuesOf("Garden"), (CategorySettings{25, 5, 15, 4, 50, AppThemeType::blackWhite}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0].toStdString(),
              "Stored values out of range, using defaults or limits: Study_focusDuration=0, "
              "Study_breakDuration=-5, Study_longBreakDuration=181, Study_longBreakInterval=0, "
              "Study_dailyGoal=51, Garden_focusDuration=-9223372036854775808, "
              "Garden_breakDuration=7.5, volume=7.0");
    settings->markFirstLaunchDone();
    EXPECT_EQ(prefs->getDouble("volume"), 1.0) << "a volume beyond full is full";
}

// How the next session starts belongs to the category; a file without the choices (from before
// them) has both off, and a save leaves such a file without them.
TEST_F(SettingsFixture, StartingTheNextSessionByItselfIsAChoiceOfEachCategory) {
    EXPECT_FALSE(settings->autoStartBreaks());
    EXPECT_FALSE(settings->autoStartFocus());
    settings->setFocusDuration(30);
    EXPECT_FALSE(prefs->contains("Study_autoStartBreaks"));
    EXPECT_FALSE(prefs->contains("Study_autoStartFocus"));

    settings->setAutoStartBreaks(true);
    settings->setCategory("Work");
    settings->setAutoStartFocus(true);
    EXPECT_FALSE(settings->autoStartBreaks());
    restart();
    EXPECT_EQ(settings->currentCategory(), "Work");
    EXPECT_FALSE(settings->autoStartBreaks());
    EXPECT_TRUE(settings->autoStartFocus());
    settings->setCategory("Study");
    EXPECT_TRUE(settings->autoStartBreaks());
    EXPECT_FALSE(settings->autoStartFocus());
    settings->setAutoStartBreaks(false);
    restart();
    EXPECT_FALSE(settings->autoStartBreaks());
    EXPECT_FALSE(prefs->contains("Study_autoStartBreaks"));
    EXPECT_EQ(prefs->getBool("Work_autoStartFocus"), true);
}
