// The settings rows beside the desktop: silencing the desktop's notifications while focusing
// (there only where the desktop can be silenced, a switch for the keyboard and for screen
// readers), the break screen's hold (a picker of three) and time away (there only where the
// idle time can be told: a switch of the category and a picker of minutes or off).
#include "platform/clock.h"
#include "platform/do_not_disturb.h"
#include "platform/idle_monitor.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/appearance_controller.h"
#include "providers/away_watcher.h"
#include "providers/desktop_options.h"
#include "providers/focus_quiet.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "screens/settings_sheet.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/modal_layer.h"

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

// A desktop that tells the idle time, or not.
class AnsweringIdle final : public IdleMonitor {
public:
    bool way = true;
    void start() override { emit ready(); }
    bool available() const override { return way; }
    void query() override {}
};

class DesktopRowsTest : public ::testing::Test {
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

TEST_F(DesktopRowsTest, HiddenWhereTheDesktopCannotBeSilenced) {
    service.way = false;
    FocusQuiet quiet(*timer, *options, *prefs, service);
    auto s = sheet(quiet);
    ASSERT_NE(s->quietRow(), nullptr);
    EXPECT_FALSE(s->quietRow()->isVisible());
}

TEST_F(DesktopRowsTest, ASwitchThatFollowsTheOptionAndSpeaksItsName) {
    FocusQuiet quiet(*timer, *options, *prefs, service);
    auto s = sheet(quiet);
    ListTile* row = s->quietRow();
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->accessibleName(), "Silence Notifications While Focusing");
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

TEST_F(DesktopRowsTest, TheBreakScreensRowShowsItsHoldAndItsPickerChangesIt) {
    QWidget host;
    host.resize(800, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    FocusQuiet quiet(*timer, *options, *prefs, service);
    quiet.start();
    SettingsSheet::open(&host, *appearance, *settings, *timer, QStringLiteral("en"), {}, &quiet,
                        options.get());
    QTest::qWait(320);
    auto* sheet = qobject_cast<SettingsSheet*>(ModalLayer::topmost(&host)->content());
    ASSERT_NE(sheet, nullptr);
    ListTile* row = sheet->breakScreenRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleName(), "Break Screen, Off");
    // Above the silencing row, below the language.
    EXPECT_GT(row->y(), sheet->row(SettingsSheet::Language)->y());
    EXPECT_LT(row->y(), sheet->quietRow()->y());

    struct Case {
        int pick;
        BreakHold hold;
        const char* shown;
    };
    for (const Case c : {Case{2, BreakHold::Firm, "Break Screen, Firm"},
                         Case{1, BreakHold::Gentle, "Break Screen, Gentle"},
                         Case{0, BreakHold::Off, "Break Screen, Off"}}) {
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QTest::qWait(320);
        auto* picker = qobject_cast<BreakScreenPicker*>(ModalLayer::topmost(&host)->content());
        ASSERT_NE(picker, nullptr) << c.shown;
        ASSERT_EQ(picker->rows().size(), 3);
        // The current one is checked and has the keyboard.
        const int current = int(options->breakScreen());
        EXPECT_TRUE(picker->rows()[current]->isChecked()) << c.shown;
        EXPECT_TRUE(picker->rows()[current]->hasFocus()) << c.shown;
        QTest::mouseClick(picker->rows()[c.pick], Qt::LeftButton, {},
                          picker->rows()[c.pick]->rect().center());
        QTest::qWait(320);
        EXPECT_EQ(options->breakScreen(), c.hold);
        EXPECT_EQ(row->accessibleName(), c.shown);
    }
    // Off again: nothing of it is left in the file.
    EXPECT_FALSE(prefs->getString(QStringLiteral("breakScreen")).has_value());
}

TEST_F(DesktopRowsTest, TheRowsOfTimeAwayShowWhereTheIdleTimeIsKnown) {
    for (const bool way : {false, true}) {
        QWidget host;
        host.resize(800, 900);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        AnsweringIdle idle;
        idle.way = way;
        AwayWatcher away(*timer, *settings, *options, idle, clock);
        away.start();
        SettingsSheet::open(&host, *appearance, *settings, *timer, QStringLiteral("en"), {},
                            nullptr, options.get(), &away);
        QTest::qWait(320);
        auto* sheet = qobject_cast<SettingsSheet*>(ModalLayer::topmost(&host)->content());
        ASSERT_NE(sheet, nullptr);
        ListTile* back = sheet->whenBackRow();
        ListTile* after = sheet->awayRow();
        ASSERT_TRUE(back && after);
        EXPECT_EQ(back->isVisible(), way);
        EXPECT_EQ(after->isVisible(), way);
        if (!way)
            continue;
        // The switch of the category, right below the two that start sessions by themselves.
        EXPECT_EQ(back->accessibleName(), "Start Focus When I\u2019m Back");
        EXPECT_TRUE(back->isCheckable());
        EXPECT_GT(back->y(), sheet->switchRow(SettingsSheet::AutoStartFocus)->y());
        EXPECT_LT(back->y(), sheet->row(SettingsSheet::Theme)->y());
        back->setFocus();
        QTest::keyClick(back, Qt::Key_Space);
        EXPECT_TRUE(settings->startFocusWhenBack());
        EXPECT_EQ(prefs->getBool(QStringLiteral("Study_startFocusWhenBack")), true);

        EXPECT_EQ(after->accessibleName(), "Away After, Off");
        struct Case {
            int pick;
            int minutes;
            const char* shown;
        };
        for (const Case c : {Case{2, 5, "Away After, 5 min"}, Case{3, 10, "Away After, 10 min"},
                             Case{0, 0, "Away After, Off"}}) {
            QTest::mouseClick(after, Qt::LeftButton, {}, after->rect().center());
            QTest::qWait(320);
            auto* picker = qobject_cast<AwayAfterPicker*>(ModalLayer::topmost(&host)->content());
            ASSERT_NE(picker, nullptr) << c.shown;
            picker->rows()[c.pick]->setFocus();
            QTest::keyClick(picker->rows()[c.pick], Qt::Key_Return);
            QTest::qWait(320);
            EXPECT_EQ(options->awayAfterMinutes(), c.minutes);
            EXPECT_EQ(after->accessibleName(), c.shown);
        }
        // The default again: nothing of it is left in the file.
        EXPECT_FALSE(prefs->getInt(QStringLiteral("awayAfterMinutes")).has_value());
    }
}

} // namespace
