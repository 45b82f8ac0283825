/*
 * Drives an AppearanceController over a real settings provider and a preference file in a
 * temporary directory, and checks the colours, theme data and language it reports as settings
 * change. start() builds store, settings and controller in that order. A test then changes a
 * setting and either waits for the fade with settle() or drains the event queue when no fade is
 * expected. The colorsChanged handler appends the current palette to a list, which lets tests look
 * at the steps of a fade and not just its end.
 */
#include "platform/logger.h"
#include "providers/appearance_controller.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qb;

namespace {

class AppearanceFixture : public ::testing::Test {
protected:
    // Builds the settings and the controller over the current file, before the load runs.
    void start() {
        // Users go before what they use: the controller was built on the settings and the settings
        // on the store, which is replaced next.
        appearance.reset();
        settings.reset();
        prefs = std::make_unique<PreferenceStore>(dir.filePath("p.json"), log);
        // The lambda captures the fixture, so it returns the value system has when it is called.
        settings = std::make_unique<SettingsProvider>(*prefs, [this] { return system; });
        appearance = std::make_unique<AppearanceController>(*settings);
        connect();
    }
    void connect() {
        // Connected after construction, so the list holds only signals sent from then on.
        QObject::connect(appearance.get(), &AppearanceController::colorsChanged,
                         [this] { seen.push_back(appearance->colors()); });
    }
    // False means the fade was still running after two seconds. It returns at once when no fade is
    // running, so it does not prove that one took place.
    bool settle() {
        return qbtest::waitUntil([this] { return !appearance->isTransitioning(); }, 2000);
    }

    // Members are destroyed in reverse order: controller, settings, store, then the logger and the
    // directory the store works with.
    QTemporaryDir dir;
    RecordingLogger log;
    QString system = QStringLiteral("de");
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<AppearanceController> appearance;
    std::vector<AppColors> seen;
};

} // namespace

TEST_F(AppearanceFixture, TheStoredThemeIsThereFromTheStartWithoutATransition) {
    {
        // The inner block closes this store before start() opens the same file. Themes are stored
        // per category, as the enum's number.
        PreferenceStore seed(dir.filePath("p.json"), log);
        seed.setInt("Study_theme", static_cast<int>(AppThemeType::ocean));
        seed.flush();
    }
    // Reading the settings completes their load: the default theme is never shown.
    start();
    EXPECT_TRUE(appearance->colors() == AppTheme::colorsFor(AppThemeType::ocean));
    // Lets work queued during start-up run; it must neither start a fade nor send a signal.
    qbtest::drainEvents();
    EXPECT_FALSE(appearance->isTransitioning());
    EXPECT_EQ(appearance->theme(), AppThemeType::ocean);
    EXPECT_TRUE(appearance->colors() == AppTheme::colorsFor(AppThemeType::ocean));
    EXPECT_TRUE(seen.empty()) << "nothing changed";
}

TEST_F(AppearanceFixture, ChangingTheCurrentThemeFadesThroughIntermediateColours) {
    start();
    qbtest::drainEvents();
    // Drops anything recorded during start-up, so the list holds this fade alone.
    seen.clear();
    const AppColors from = AppTheme::colorsFor(AppThemeType::blackWhite);
    const AppColors to = AppTheme::colorsFor(AppThemeType::ocean);

    settings->setCategory("Work"); // Work's theme is ocean
    // theme() names the target at once, while colors() is still on its way there.
    EXPECT_EQ(appearance->theme(), AppThemeType::ocean);
    EXPECT_TRUE(appearance->isTransitioning());
    ASSERT_TRUE(settle());

    EXPECT_TRUE(appearance->colors() == to);
    EXPECT_TRUE(appearance->themeData().palette.color(QPalette::Window).rgba() == to.background);
    ASSERT_GE(seen.size(), 2u) << "a step between the two palettes, then the end";
    EXPECT_TRUE(seen.back() == to);
    // The accent goes from 0xFFFFFFFF to 0xFF0EA5E9, so a palette with neither value can only come
    // from a step in between.
    bool intermediate = false;
    for (const AppColors& c : seen)
        intermediate |= c.accent != from.accent && c.accent != to.accent;
    EXPECT_TRUE(intermediate);
}

TEST_F(AppearanceFixture, ASecondChangeDuringATransitionEndsAtTheLatestTheme) {
    start();
    qbtest::drainEvents();
    settings->setTheme(AppThemeType::neon);
    // Waits for a first recorded step, so that the second change arrives while the fade to neon is
    // under way.
    ASSERT_TRUE(qbtest::waitUntil([this] { return !seen.empty(); }, 2000));
    settings->setTheme(AppThemeType::cherry);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(appearance->colors() == AppTheme::colorsFor(AppThemeType::cherry));
}

TEST_F(AppearanceFixture, ChangesThatKeepTheThemeDoNotRecolour) {
    start();
    qbtest::drainEvents();
    seen.clear();
    settings->setFocusDuration(40);
    settings->addCategory("Garden"); // same theme as Study
    settings->setCategory("Garden");
    // A fade or signal that was merely queued would show up here, before the checks.
    qbtest::drainEvents();
    EXPECT_FALSE(appearance->isTransitioning());
    EXPECT_TRUE(seen.empty());
}

TEST_F(AppearanceFixture, LanguageFollowsTheChoiceElseTheSystemAndArabicRunsRightToLeft) {
    start();
    qbtest::drainEvents();
    QSignalSpy spy(appearance.get(), &AppearanceController::languageChanged);
    // No language has been chosen, so the code comes from the fixture's system value.
    EXPECT_EQ(appearance->languageCode(), "de");
    EXPECT_EQ(appearance->layoutDirection(), Qt::LeftToRight);

    // The catalog goes with the language; the one held before stays valid.
    const S& german = appearance->strings();
    EXPECT_EQ(german.settings(), lookupS("de")->settings());
    settings->setLocale("ar");
    EXPECT_EQ(appearance->languageCode(), "ar");
    EXPECT_EQ(appearance->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(appearance->strings().settings(), lookupS("ar")->settings());
    // Read through the old reference after the switch: a catalog overwritten in place would now
    // give the Arabic text.
    EXPECT_EQ(german.settings(), lookupS("de")->settings());

    settings->setFocusDuration(30);
    EXPECT_EQ(spy.count(), 1) << "no signal without a change of language";

    // An empty locale withdraws the choice and the system's "de" applies again, which counts as a
    // second change.
    settings->setLocale(QString());
    EXPECT_EQ(appearance->languageCode(), "de");
    EXPECT_EQ(appearance->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(spy.count(), 2);
}
