// The settings row that silences the desktop's notifications while focusing: there only where
// the desktop can be silenced, a switch for the keyboard and for screen readers.
#include "platform/clock.h"
#include "platform/do_not_disturb.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/appearance_controller.h"
#include "providers/desktop_options.h"
#include "providers/focus_quiet.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "screens/settings_sheet.h"
#include "widgets/kit/controls.h"

#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qb;

namespace {

// A desktop that answers at once, with or without a way to silence it.
class ImmediateQuiet final : public DoNotDisturb {
public:
    bool way = true;
    int silences = 0;
    void start() override { emit ready(); }
    bool available() const override { return way; }
    void silence() override { ++silences; }
    void restore() override {}
    void restoreNow() override {}
    void restoreLeftOver() override {}
};

class QuietRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        prefs = std::make_unique<PreferenceStore>(dir.filePath("preferences.json"), log);
        settings = std::make_unique<SettingsProvider>(*prefs, [] { return QStringLiteral("en"); });
        timer = std::make_unique<TimerProvider>(*prefs, clock, keepAwake);
        options = std::make_unique<DesktopOptions>(*prefs);
        qbtest::drainEvents();
        appearance = std::make_unique<AppearanceController>(*settings);
    }
    // The sheet as the screen builds it after the first frame.
    std::unique_ptr<SettingsSheet> sheet(FocusQuiet& quiet) {
        quiet.start();
        auto s =
            std::make_unique<SettingsSheet>(*appearance, *settings, *timer, QStringLiteral("en"));
        s->showQuietRow(quiet, *options);
        s->resize(420, 640);
        s->show();
        return s;
    }

    QTemporaryDir dir;
    RecordingLogger log;
    FakeClock clock{1'700'000'000'000};
    NullKeepAwake keepAwake;
    ImmediateQuiet service;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<TimerProvider> timer;
    std::unique_ptr<DesktopOptions> options;
    std::unique_ptr<AppearanceController> appearance;
};

TEST_F(QuietRowTest, HiddenWhereTheDesktopCannotBeSilenced) {
    service.way = false;
    FocusQuiet quiet(*timer, *options, *prefs, service);
    auto s = sheet(quiet);
    ASSERT_NE(s->quietRow(), nullptr);
    EXPECT_FALSE(s->quietRow()->isVisible());
}

TEST_F(QuietRowTest, ASwitchThatFollowsTheOptionAndSpeaksItsName) {
    FocusQuiet quiet(*timer, *options, *prefs, service);
    auto s = sheet(quiet);
    ListTile* row = s->quietRow();
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->accessibleName(), "Silence notifications while focusing");
    EXPECT_TRUE(row->isCheckable());
    EXPECT_FALSE(row->isChecked());
    // Below the language row.
    EXPECT_GT(row->y(), s->row(SettingsSheet::Language)->y());

    // A click and the keyboard's Space switch it, as the other rows open their pickers.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_TRUE(options->silenceWhileFocusing());
    EXPECT_TRUE(row->isChecked());
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_FALSE(options->silenceWhileFocusing());
    EXPECT_FALSE(row->isChecked());

    // Changed elsewhere (the file, another view): the row follows.
    options->setSilenceWhileFocusing(true);
    EXPECT_TRUE(row->isChecked());
    // And a focus session that starts now is silenced.
    timer->toggleTimer();
    EXPECT_EQ(service.silences, 1);
}

} // namespace
