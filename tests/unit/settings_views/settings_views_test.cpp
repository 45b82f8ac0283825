/*
 * Drives the settings sheet, its pickers, the category sheet and the language dialogs with real
 * mouse and key events, and checks both what they show and what they store. A shared fixture
 * builds a preference store in a temporary directory, the providers over it and a visible host
 * window on which the layers open. Input goes through a widget into the settings, and the tests
 * then read the settings, the timer and the rows of the sheet still open underneath. Layers take
 * time to open and close, so a test calls settle() before it asks which one is on top. The timer
 * is given a fake clock, which a test moves forward by hand.
 */
#include "l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/keep_awake.h"
#include "platform/logger.h"
#include "providers/appearance_controller.h"
#include "providers/preference_store.h"
#include "providers/settings_provider.h"
#include "providers/timer_provider.h"
#include "screens/category_picker.h"
#include "screens/language_dialogs.h"
#include "screens/settings_sheet.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/view_support.h"

#include "support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qb;

namespace {

// The stores and the appearance over a fresh preference file, and a host window for the sheets.
class SettingsViewsTest : public ::testing::Test {
protected:
    // The order follows the references: the settings and the timer take the store, and the
    // appearance controller takes the settings, after pending events have been run. A fatal
    // failure in here makes the test body be skipped, so the tests need not check the directory or
    // the window again.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        prefs = std::make_unique<PreferenceStore>(dir.filePath("preferences.json"), log);
        // The lambda reads the member when it is called rather than copying it here, so a test can
        // still change systemLanguage after SetUp.
        settings = std::make_unique<SettingsProvider>(*prefs, [this] { return systemLanguage; });
        timer = std::make_unique<TimerProvider>(*prefs, clock, keepAwake);
        qbtest::drainEvents();
        appearance = std::make_unique<AppearanceController>(*settings);
        host = std::make_unique<QWidget>();
        host->resize(800, 700);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // Users go before what they refer to: first the window the sheets were opened on, then the
    // controller and the providers, and last the store under them.
    void TearDown() override {
        host.reset();
        appearance.reset();
        timer.reset();
        settings.reset();
        prefs.reset();
    }

    ModalLayer* topmost() const { return ModalLayer::topmost(host.get()); }
    // A key as the user types it: to whatever has the keyboard focus.
    static void press(int key) {
        // The target is looked up once, so the release goes to the widget that got the press even
        // when the press moves the focus, as Tab does. A failed assertion here leaves this helper
        // alone; the calling test records the failure and runs on.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }
    // Gives null both when no layer is open and when the top one holds another kind of content.
    // Comparing the result with a known sheet therefore also proves that nothing lies above it.
    template <typename Content> Content* topContent() const {
        ModalLayer* layer = topmost();
        return layer ? qobject_cast<Content*>(layer->content()) : nullptr;
    }
    // Lets a layer finish opening or closing.
    static void settle() { QTest::qWait(320); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // The system language is handed over at this call, so a test that wants another one sets it
    // beforehand. The last argument is what the sheet calls for its language row; here it just
    // records the colours it is given. The result is null if the sheet did not end up on top.
    SettingsSheet* openSettings() {
        SettingsSheet::open(host.get(), *appearance, *settings, *timer, systemLanguage,
                            [this](const AppColors& colors) { languageColors = colors; });
        settle();
        return topContent<SettingsSheet>();
    }
    // Fits the rows that open a DurationPicker. For another kind, such as the theme row, the cast
    // in topContent() fails and the result is null.
    DurationPicker* openRow(SettingsSheet* sheet, SettingsSheet::Row row) {
        click(sheet->row(row));
        settle();
        return topContent<DurationPicker>();
    }

    QTemporaryDir dir;
    RecordingLogger log;
    FakeClock clock{1'700'000'000'000};
    NullKeepAwake keepAwake;
    QString systemLanguage = QStringLiteral("en");
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<TimerProvider> timer;
    std::unique_ptr<AppearanceController> appearance;
    std::unique_ptr<QWidget> host;
    // Empty until the sheet's language callback has run, so has_value() tells whether it was
    // called.
    std::optional<AppColors> languageColors;
};

// Whether the widget lies wholly inside the viewport of every scroll area around it.
bool whollyInView(const QWidget* widget) {
    // Global coordinates make the widget and the viewports comparable, although they sit at
    // different depths of the widget tree.
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    // The walk goes on past the first scroll area, because a list can be scrolled correctly and
    // still be cut off by a dialog that scrolls around it.
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(w)) {
            // The viewport is measured rather than the scroll area itself, whose rectangle also
            // takes in the frame and the scroll bars.
            const QWidget* port = scroll->viewport();
            if (!QRect(port->mapToGlobal(QPoint(0, 0)), port->size()).contains(area))
                return false;
        }
    }
    // Also the answer for a widget with no scroll area around it.
    return true;
}

// The blank columns between a row's first ink (its leading flag) and the next (its names): the
// laid-out gap plus the glyphs' own side bearings, a pixel or two.
int blankAfterLeading(QWidget* row) {
    // Only what the row paints itself, on nothing.
    QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and one stray alpha value would count as ink below.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the window background out; painted, it would
    // ink every column and leave no gap to measure.
    row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // A column counts as inked from the faintest alpha up, so antialiased edges belong to the flag
    // or the text and not to the gap.
    const auto inked = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        return false;
    };
    // Four scans share x: the left margin, the flag, then the blank after it. With ink in columns
    // 16 to 39 and again from 54, flagEnd is 40, x stops at 54 and the result is 14. Each scan
    // also ends at the image's width, so a row that paints nothing gives 0.
    int x = 0;
    while (x < image.width() && !inked(x))
        ++x;
    while (x < image.width() && inked(x))
        ++x;
    const int flagEnd = x;
    while (x < image.width() && !inked(x))
        ++x;
    return x - flagEnd;
}

// Reads the rows in enum order, which must run from 0 to RowCount without holes. The expected
// lists in the tests depend on that order: four session settings, the daily goal, the theme and
// the language. The auto-start switches are reached through switchRow() and are not part of it.
QStringList values(SettingsSheet* sheet) {
    QStringList list;
    for (int r = 0; r < SettingsSheet::RowCount; ++r)
        list.append(sheet->row(SettingsSheet::Row(r))->value());
    return list;
}

} // namespace

// The sheet is opened once and then kept open while the category and the locale change beneath it,
// so the later checks prove that its rows follow the settings without being reopened.
TEST_F(SettingsViewsTest, SheetShowsTheCurrentCategorysValuesAndFollowsTheStore) {
    SettingsSheet* sheet = openSettings();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading()->text(), "Settings");
    EXPECT_EQ(values(sheet), (QStringList{"25 min", "5 min", "15 min", "4 sessions", "4 times",
                                          "BLACK WHITE", QString::fromUtf8("🇺🇸 English")}));
    EXPECT_EQ(sheet->row(SettingsSheet::Focus)->accessibleName(), "Focus Duration, 25 min");

    settings->setCategory("Work");
    // Nothing runs between the switch and this check, so the rows have to be up to date when
    // setCategory() returns. The seventh value, the language, does not belong to a category and is
    // left out.
    EXPECT_EQ(values(sheet).mid(0, 6),
              (QStringList{"50 min", "10 min", "20 min", "4 sessions", "6 times", "OCEAN"}));
    // Theme and language change while open: recoloured and re-translated at once.
    settings->setLocale("de");
    qbtest::drainEvents();
    EXPECT_EQ(sheet->heading()->text(), "Einstellungen");
    EXPECT_EQ(sheet->row(SettingsSheet::Language)->value(), QString::fromUtf8("🇩🇪 Deutsch"));
    EXPECT_EQ(sheet->row(SettingsSheet::Interval)->value(), "4 Sitzungen");
}

// No locale has been stored, so the row falls back to the system language and shows its bare code,
// having no flag or name of its own for it.
TEST_F(SettingsViewsTest, LanguageRowShowsTheWhiteFlagForAnUnsupportedSystemLanguage) {
    systemLanguage = QStringLiteral("sv");
    SettingsSheet* sheet = openSettings();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->row(SettingsSheet::Language)->value(), QString::fromUtf8("🏳️ sv"));
    EXPECT_EQ(sheet->heading()->text(), "Settings"); // the catalog falls back to English
}

TEST_F(SettingsViewsTest, FocusPickerHighlightsAndAppliesAtOnce) {
    SettingsSheet* sheet = openSettings();
    DurationPicker* picker = openRow(sheet, SettingsSheet::Focus);
    ASSERT_NE(picker, nullptr);
    QStringList labels;
    QList<int> selected;
    // Gathering the labels and the selected indexes first lets a single comparison catch a missing
    // highlight as well as a second one.
    for (int i = 0; i < picker->chips().size(); ++i) {
        labels.append(picker->chips()[i]->text());
        if (picker->chips()[i]->isSelected())
            selected.append(i);
    }
    EXPECT_EQ(labels, (QStringList{"5 min", "10 min", "15 min", "20 min", "25 min", "30 min",
                                   "45 min", "60 min"}));
    // Index 4 is "25 min", the focus length of the category in effect.
    EXPECT_EQ(selected, QList<int>{4});
    EXPECT_EQ(picker->field()->placeholderText(), "Custom (1-180 min)");

    // Ignored input keeps the dialog open and changes nothing.
    for (const char* text : {"0", "-5", "abc"}) {
        picker->field()->setText(text);
        click(picker->setButton());
        EXPECT_EQ(topContent<DurationPicker>(), picker) << text;
        EXPECT_EQ(settings->focusDuration(), 25) << text;
    }
    // Too large a number is treated differently from the ignored inputs above: 500 is brought down
    // to the limit of 180, stored, and the picker closes. The timer then holds 180 * 60 = 10800
    // seconds.
    picker->field()->setText("500");
    click(picker->setButton());
    settle();
    EXPECT_EQ(settings->focusDuration(), 180);
    EXPECT_EQ(timer->totalSeconds(), 180 * 60);    // the timer hears of it at once
    EXPECT_EQ(topContent<SettingsSheet>(), sheet); // back to the sheet
    EXPECT_EQ(sheet->row(SettingsSheet::Focus)->value(), "180 min");
}

TEST_F(SettingsViewsTest, OtherPickersLabelsAndLengthsWaitForTheNextStart) {
    settings->setCategory("Work"); // focus 50: not a quick choice
    SettingsSheet* sheet = openSettings();
    DurationPicker* focus = openRow(sheet, SettingsSheet::Focus);
    // 50 lies between the chips for 45 and 60 and matches neither, so none may be highlighted.
    for (PillChip* chip : focus->chips())
        EXPECT_FALSE(chip->isSelected()) << qPrintable(chip->text());
    // Escape is sent to the field itself and must still close the picker, since the next row is
    // clicked on the sheet below.
    focus->field()->setFocus();
    QTest::keyClick(focus->field(), Qt::Key_Escape);
    settle();

    DurationPicker* longBreak = openRow(sheet, SettingsSheet::LongBreak);
    QStringList labels;
    for (PillChip* chip : longBreak->chips())
        labels.append(chip->text());
    EXPECT_EQ(labels, (QStringList{"10", "15", "20", "25", "30"}));
    EXPECT_EQ(longBreak->field()->placeholderText(), "Custom (1-180)");
    // Kept for comparison: choosing a long break must leave the length of the waiting focus
    // session alone.
    const int timerSeconds = timer->totalSeconds();
    click(longBreak->chips()[2]);
    settle();
    EXPECT_EQ(settings->longBreakDuration(), 20);
    EXPECT_EQ(timer->totalSeconds(), timerSeconds);

    DurationPicker* interval = openRow(sheet, SettingsSheet::Interval);
    EXPECT_EQ(interval->field()->placeholderText(), "Custom (1-10)");
    // The interval has its own limit, so 11 becomes 10, where a duration picker would accept 11 as
    // it stands.
    interval->field()->setText("11");
    QTest::keyClick(interval->field(), Qt::Key_Return); // Enter submits like the button
    settle();
    EXPECT_EQ(settings->longBreakInterval(), 10);
}

TEST_F(SettingsViewsTest, ThemePickerListsAllThemesAndRecoloursTheOpenSheet) {
    SettingsSheet* sheet = openSettings();
    click(sheet->row(SettingsSheet::Theme));
    settle();
    auto* picker = topContent<ThemePicker>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->rows().size(), 11);
    EXPECT_EQ(picker->rows()[0]->title(), "MIDNIGHT");
    // Only the last row, index 10, may be checked; it is the black and white theme that the sheet
    // showed at the start.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(picker->rows()[i]->isChecked(), i == 10) << i;
    // The list opens scrolled to the current theme at its end, so the second row can be out of
    // view. click() needs no position on screen, unlike the mouse helper.
    picker->rows()[1]->click();
    settle();
    EXPECT_EQ(settings->currentTheme(), AppThemeType::ocean);
    // The colours change over time, so the test waits for the transition to end before it goes on
    // with the sheet.
    ASSERT_TRUE(qbtest::waitUntil([&] { return !appearance->isTransitioning(); }));
    EXPECT_EQ(topmost()->content(), sheet);
    EXPECT_EQ(sheet->row(SettingsSheet::Theme)->value(), "OCEAN");
    settings->setCategory("Exercise");
    EXPECT_EQ(settings->currentTheme(), AppThemeType::neon); // only Study's theme changed
}

TEST_F(SettingsViewsTest, ThemePickerOpensOnTheCurrentThemeInView) {
    // The list shows about eight of the eleven themes; in a low window the dialog scrolls too.
    for (const int hostHeight : {700, 360}) {
        host->resize(800, hostHeight);
        for (const AppThemeType theme :
             {AppThemeType::neon, AppThemeType::cherry, AppThemeType::blackWhite}) {
            SCOPED_TRACE(testing::Message() << hostHeight << " px, theme " << int(theme));
            settings->setTheme(theme);
            SettingsSheet* sheet = openSettings();
            ASSERT_NE(sheet, nullptr);
            // In the low window this row may itself lie outside the visible part of the sheet,
            // hence click() and not a mouse click.
            sheet->row(SettingsSheet::Theme)->click();
            settle();
            auto* picker = topContent<ThemePicker>();
            ASSERT_NE(picker, nullptr);
            // The picker lists the themes in the order of the enum, so the enum's value is also
            // the row's index.
            ListTile* current = picker->rows()[int(theme)];
            ASSERT_TRUE(current->isChecked());
            EXPECT_TRUE(current->hasFocus());
            EXPECT_TRUE(whollyInView(current));
            // Two layers are open, the picker above the sheet, and each dismiss closes one. The
            // next round must start with none, or its sheet would be stacked on these.
            topmost()->dismiss();
            settle();
            topmost()->dismiss();
            settle();
            ASSERT_EQ(topmost(), nullptr);
        }
    }
}

TEST_F(SettingsViewsTest, FirstTabReachesTheFirstControl) {
    SettingsSheet* sheet = openSettings();
    // press() sends the key to whatever has the focus, so Tab can arrive at the first row only if
    // opening the sheet has already taken the keyboard focus.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sheet->row(SettingsSheet::Focus));

    DurationPicker* picker = openRow(sheet, SettingsSheet::Break);
    ASSERT_NE(picker, nullptr);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), picker->chips().first());
    // The first Escape closes the picker, the second the sheet below it.
    press(Qt::Key_Escape);
    settle();
    press(Qt::Key_Escape);
    settle();
    ASSERT_EQ(topmost(), nullptr);

    CategoryPickerSheet::open(host.get(), *appearance, *settings, *timer);
    settle();
    auto* categories = topContent<CategoryPickerSheet>();
    ASSERT_NE(categories, nullptr);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), categories->addButton());
}

TEST_F(SettingsViewsTest, LanguageRowClosesTheSheetFirst) {
    SettingsSheet* sheet = openSettings();
    click(sheet->row(SettingsSheet::Language));
    // Checked before settle(): the callback must have run by the time the click returns, while the
    // sheet's disappearance is looked for only after the wait.
    ASSERT_TRUE(languageColors.has_value());
    EXPECT_EQ(languageColors->surface, appearance->colors().surface);
    settle();
    EXPECT_EQ(topmost(), nullptr);
}

TEST_F(SettingsViewsTest, CategoryChipsSwitchAddAndRemove) {
    timer->setDuration(25);
    CategoryPickerSheet::open(host.get(), *appearance, *settings, *timer);
    settle();
    auto* sheet = topContent<CategoryPickerSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->hint()->text(), "Long-press a category to remove it");
    ASSERT_EQ(sheet->chips().size(), 6);
    EXPECT_TRUE(sheet->chips()[0]->isSelected());

    // Add: trimmed, at the end, not current; blanks and duplicates do nothing.
    for (const char* typed : {"  Yoga  ", "   ", "Yoga"}) {
        CenteredDialog* add = sheet->showAddDialog();
        settle();
        auto* dialog = qobject_cast<AddCategoryDialog*>(add->content());
        EXPECT_TRUE(dialog->field()->hasFocus());
        QTest::keyClicks(dialog->field(), typed);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        settle();
        EXPECT_EQ(topContent<CategoryPickerSheet>(), sheet) << typed;
    }
    ASSERT_EQ(sheet->chips().size(), 7);
    EXPECT_EQ(sheet->chips().last()->text(), "Yoga");
    EXPECT_FALSE(sheet->chips().last()->isSelected());
    EXPECT_EQ(settings->currentCategory(), "Study");

    // Removing the current one: the first remaining becomes current, and the timer waiting
    // unstarted takes its focus length, as after a tap.
    CenteredDialog* remove = sheet->showRemoveDialog("Study");
    settle();
    auto* question = qobject_cast<RemoveCategoryDialog*>(remove->content());
    EXPECT_EQ(question->title()->text(), "Study");
    click(question->removeButton());
    settle();
    EXPECT_EQ(settings->allCategories().first(), "Work");
    EXPECT_EQ(settings->currentCategory(), "Work");
    EXPECT_TRUE(sheet->chips()[0]->isSelected());
    // The timer was at 25 minutes and not started, so it takes the 50 minutes of Work, the new
    // current category.
    EXPECT_EQ(timer->totalSeconds(), 50 * 60);

    // A paused session keeps its length when its category goes.
    timer->toggleTimer();
    clock.advanceMs(60'000);
    timer->toggleTimer();
    ASSERT_EQ(timer->remainingSeconds(), 49 * 60);
    remove = sheet->showRemoveDialog("Work");
    settle();
    click(qobject_cast<RemoveCategoryDialog*>(remove->content())->removeButton());
    settle();
    EXPECT_EQ(settings->currentCategory(), "Exercise");
    // Exercise is current now, yet both the total and the remaining time are those of the paused
    // session.
    EXPECT_EQ(timer->totalSeconds(), 50 * 60);
    EXPECT_EQ(timer->remainingSeconds(), 49 * 60);

    // A tap switches the category and gives the stopped timer its focus length, then closes.
    click(sheet->chips()[1]); // Reading
    settle();
    EXPECT_EQ(settings->currentCategory(), "Reading");
    EXPECT_EQ(timer->totalSeconds(), 45 * 60);
    EXPECT_EQ(topmost(), nullptr);
}

TEST_F(SettingsViewsTest, RemovalNeedsMoreThanOneCategoryAndAsksWithTheStoredName) {
    settings->setLocale("de");
    qbtest::drainEvents();
    CategoryPickerSheet::open(host.get(), *appearance, *settings, *timer);
    settle();
    auto* sheet = topContent<CategoryPickerSheet>();
    EXPECT_EQ(sheet->chips()[0]->text(), "Lernen");
    // A long press opens the question, titled with the stored, untranslated name.
    QTest::mousePress(sheet->chips()[0], Qt::LeftButton);
    // The button stays down 100 ms longer than the threshold, so the long press is recognised
    // before the release. The release must not count as a tap as well, since a tap would switch
    // the category and close the sheet.
    QTest::qWait(PillChip::kLongPressMs + 100);
    QTest::mouseRelease(sheet->chips()[0], Qt::LeftButton);
    settle();
    auto* question = topContent<RemoveCategoryDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title()->text(), "Study");
    click(question->cancelButton());
    settle();
    EXPECT_EQ(settings->allCategories().size(), 6);

    // mid() returns a list of its own, so removing names does not disturb the loop. It skips the
    // first entry, which leaves Study as the only category.
    for (const QString& name : settings->allCategories().mid(1))
        settings->removeCategory(name);
    ASSERT_EQ(sheet->chips().size(), 1);
    // The last category cannot be removed: no dialog is made and the caller gets null. The Delete
    // key below must meet the same refusal.
    EXPECT_EQ(sheet->showRemoveDialog("Study"), nullptr);
    sheet->chips()[0]->setFocus();
    QTest::keyClick(sheet->chips()[0], Qt::Key_Delete); // the keyboard's long press
    settle();
    EXPECT_EQ(topContent<CategoryPickerSheet>(), sheet);
}

// Two awkward names, one far wider than the window and one with a line break, must neither stretch
// the sheet nor make a chip taller than its neighbours.
TEST_F(SettingsViewsTest, LongNamesStayOnOneLine) {
    const QString longName = QString(300, u'W');
    settings->addCategory(longName);
    settings->addCategory("Two\nLines");
    CategoryPickerSheet::open(host.get(), *appearance, *settings, *timer);
    settle();
    auto* sheet = topContent<CategoryPickerSheet>();
    const int singleLine = sheet->chips()[0]->height();
    // The six categories present from the start come first, so mid(6) picks out the two added
    // here.
    for (PillChip* chip : sheet->chips().mid(6)) {
        EXPECT_EQ(chip->height(), singleLine);
        EXPECT_LE(chip->geometry().right(), sheet->width());
        EXPECT_FALSE(chip->text().contains(u'\n'));
    }
    EXPECT_LE(sheet->width(), host->width());
    CenteredDialog* remove = sheet->showRemoveDialog(longName);
    settle();
    auto* title = qobject_cast<RemoveCategoryDialog*>(remove->content())->title();
    // shownText() is what the title displays; it has to end in the ellipsis character, the sign
    // that the name was cut to fit.
    EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(remove->content()->width(), 400);
}

TEST_F(SettingsViewsTest, FirstLaunchDialogPreselectsScrollsAndConfirms) {
    CenteredDialog* dialog =
        FirstLaunchLanguagePicker::open(host.get(), appearance->colors(), "de", *settings);
    settle();
    auto* picker = qobject_cast<FirstLaunchLanguagePicker*>(dialog->content());
    EXPECT_EQ(picker->list()->verticalScrollBar()->value(), 60);
    // "de" is the second row, and the list has already been scrolled for it.
    EXPECT_TRUE(picker->rows()[1]->isChecked());
    EXPECT_FALSE(dialog->isDismissible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(topmost(), dialog); // only the confirm button closes it

    // A click changes only the picker's own selection. The locale and the end of the first launch
    // are stored together by the confirm button.
    click(picker->rows()[7]); // 日本語
    EXPECT_EQ(picker->selected(), "ja");
    EXPECT_TRUE(settings->isFirstLaunch()); // nothing stored before confirming
    click(picker->confirmButton());
    settle();
    EXPECT_EQ(settings->locale(), "ja");
    EXPECT_FALSE(settings->isFirstLaunch());
    EXPECT_EQ(topmost(), nullptr);
}

// Enter takes the row the keyboard stands on, whether or not Space has selected it. The dialog
// opens on "de" in row 1: two steps down lead to row 3, "es", and one step up to row 0, "ar".
TEST_F(SettingsViewsTest, EnterConfirmsTheFirstLaunchDialogWithTheFocusedLanguage) {
    struct Case {
        QList<int> keys; // before Enter
        int enter;
        const char* stored;
    } cases[] = {
        {{}, Qt::Key_Return, "de"},                          // the preselected language, at once
        {{Qt::Key_Down, Qt::Key_Down}, Qt::Key_Enter, "es"}, // the one the keyboard moved to
        {{Qt::Key_Up, Qt::Key_Space}, Qt::Key_Return, "ar"}, // Space selects, Enter confirms
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A store of its own per case: each starts at its first launch.
        PreferenceStore casePrefs(dir.filePath(QStringLiteral("first%1.json").arg(n++)), log);
        SettingsProvider caseSettings(casePrefs, [] { return QStringLiteral("de"); });
        qbtest::drainEvents();
        FirstLaunchLanguagePicker::open(host.get(), appearance->colors(), "de", caseSettings);
        settle();
        for (const int key : c.keys)
            press(key);
        // Moving and selecting must not store anything; the first launch ends with Enter.
        EXPECT_TRUE(caseSettings.isFirstLaunch());
        press(c.enter);
        settle();
        EXPECT_EQ(caseSettings.locale(), c.stored);
        EXPECT_FALSE(caseSettings.isFirstLaunch());
        // The dialog was given caseSettings, which is destroyed at the end of this round, so it
        // has to be closed by now.
        EXPECT_EQ(topmost(), nullptr);
    }
}

TEST_F(SettingsViewsTest, FirstLaunchListShowsMoreRowsInATallWindow) {
    // 500 px at most in a small window; in a desktop-tall one the list shows more languages,
    // which the taller scripts' rows need.
    struct Case {
        int hostHeight;
        int minPanel;
        int maxPanel;
    };
    // The ranges do not overlap: at most 452 px of a 500 px window, at least 560 px of an 800 px
    // one. A panel of fixed height could not pass both.
    for (const Case c : {Case{500, 300, 452}, Case{800, 560, 640}}) {
        host->resize(1280, c.hostHeight);
        CenteredDialog* dialog =
            FirstLaunchLanguagePicker::open(host.get(), appearance->colors(), "de", *settings);
        settle();
        // The content's parent is the panel drawn around it, and its height is what the limits
        // apply to.
        const int panel = dialog->content()->parentWidget()->height();
        EXPECT_GE(panel, c.minPanel) << c.hostHeight;
        EXPECT_LE(panel, c.maxPanel) << c.hostHeight;
        dialog->close();
        settle();
    }
    host->resize(800, 700);
}

TEST_F(SettingsViewsTest, LanguageRowsKeepTheirGapBetweenFlagAndNames) {
    // English: neither selected nor focused, so only the flag and the names are drawn.
    CenteredDialog* first =
        FirstLaunchLanguagePicker::open(host.get(), appearance->colors(), "de", *settings);
    settle();
    const int firstGap =
        blankAfterLeading(qobject_cast<FirstLaunchLanguagePicker*>(first->content())->rows()[2]);
    // The range is the laid-out gap and up to 3 px for the glyphs' bearings: 12 to 15 here, 16 to
    // 19 in the settings' dialog.
    EXPECT_GE(firstGap, 12);
    EXPECT_LE(firstGap, 15);
    first->dismiss();
    settle();

    // The settings' dialog has the plain list row's gap.
    CenteredDialog* later = LanguagePickerDialog::open(host.get(), appearance->colors(),
                                                       appearance->strings(), "ja", *settings);
    settle();
    // The same English row is measured again. With "ja" marked in row 7, no highlight fills the
    // blank columns of row 2.
    const int laterGap =
        blankAfterLeading(qobject_cast<LanguagePickerDialog*>(later->content())->rows()[2]);
    EXPECT_GE(laterGap, 16);
    EXPECT_LE(laterGap, 19);
}

TEST_F(SettingsViewsTest, SettingsLanguageDialogMarksTheLanguageInEffectAndSwitches) {
    settings->setLocale("ja");
    CenteredDialog* dialog = LanguagePickerDialog::open(host.get(), appearance->colors(),
                                                        appearance->strings(), "ja", *settings);
    settle();
    auto* picker = qobject_cast<LanguagePickerDialog*>(dialog->content());
    ASSERT_EQ(picker->rows().size(), 15);
    // 日本語 is row 7 of the fifteen, and it must be the only one marked.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(picker->rows()[i]->isChecked(), i == 7) << i;
    EXPECT_EQ(picker->rows()[7]->hasFocus(), true);
    // Keyboard: down twice from 日本語 reaches Nederlands... then Enter chooses it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Three steps up from row 7 end at row 4. The focus widget is looked up anew for each key
    // because the focus moves along with the steps.
    EXPECT_EQ(QApplication::focusWidget(), picker->rows()[4]); // Français
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(settings->locale(), "fr");
    // The appearance controller's strings must have changed with the locale, not just the stored
    // setting.
    EXPECT_EQ(appearance->strings().settings(), QString::fromUtf8("Paramètres"));
    EXPECT_EQ(topmost(), nullptr);
}

// The two switches of how the next session starts: a tap, or Space from the keyboard, turns one
// on or off for the current category; they follow the store and read out as checked or not.
TEST_F(SettingsViewsTest, TheAutoStartSwitchesTurnOnAndOffForTheCurrentCategory) {
    SettingsSheet* sheet = openSettings();
    ASSERT_NE(sheet, nullptr);
    ListTile* breaks = sheet->switchRow(SettingsSheet::AutoStartBreaks);
    ListTile* focus = sheet->switchRow(SettingsSheet::AutoStartFocus);
    EXPECT_EQ(breaks->accessibleName(), "Start Breaks Automatically");
    EXPECT_EQ(focus->accessibleName(), "Start Focus Automatically");
    EXPECT_TRUE(breaks->isCheckable());
    EXPECT_FALSE(breaks->isChecked());
    EXPECT_FALSE(focus->isChecked());
    // Between the daily goal and the theme, in the keyboard's order as on screen.
    EXPECT_LT(sheet->row(SettingsSheet::DailyGoal)->y(), breaks->y());
    EXPECT_LT(breaks->y(), focus->y());
    EXPECT_LT(focus->y(), sheet->row(SettingsSheet::Theme)->y());
    // The next widget in the focus chain is where Tab goes, so the switches must be inserted into
    // the chain and not appended at its end.
    EXPECT_EQ(sheet->row(SettingsSheet::DailyGoal)->nextInFocusChain(), breaks);

    click(breaks);
    EXPECT_TRUE(settings->autoStartBreaks());
    EXPECT_TRUE(breaks->isChecked());
    // The value is stored under a key that begins with the category's name, which is what keeps
    // the switches of two categories apart.
    EXPECT_EQ(prefs->getBool("Study_autoStartBreaks"), true);
    focus->setFocus();
    press(Qt::Key_Space);
    EXPECT_TRUE(settings->autoStartFocus());
    EXPECT_TRUE(focus->isChecked());
    click(breaks);
    EXPECT_FALSE(settings->autoStartBreaks());
    EXPECT_FALSE(breaks->isChecked());

    // Another category has its own; the open sheet shows it, re-translated too.
    settings->setCategory("Work");
    // Study's focus switch is on, but Work has not set its own, so the same row now shows it as
    // off.
    EXPECT_FALSE(focus->isChecked());
    settings->setLocale("de");
    EXPECT_EQ(breaks->accessibleName(), "Pausen automatisch starten");
    // Back in Study both rows show what was left there: focus on, breaks switched on and off
    // again.
    settings->setCategory("Study");
    EXPECT_TRUE(focus->isChecked());
    EXPECT_FALSE(breaks->isChecked());
}
