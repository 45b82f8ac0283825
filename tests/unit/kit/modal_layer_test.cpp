/*
 * Checks the sheets and dialogs that cover a screen: how they take the focus, keep keys from what
 * lies below, close, hand the focus back and size their panel. Each test gets a fresh 400 x 600
 * window filled by one focusable child and opens layers over it. Simulated keys go to whichever
 * widget has the focus at that moment, so an empty key list on the child shows that nothing
 * leaked. Expected rectangles and click points are worked out from the window size and must change
 * with it.
 */
#include "widgets/kit/modal_layer.h"
#include "widgets/kit/wrapped_text.h"

#include "support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kSurface = 0xFF14141F;

// Stands in for the timer screen: takes the focus and records the keys that reach it.
class Screen final : public QWidget {
public:
    using QWidget::QWidget;
    // In order of arrival, and not cleared by the tests: each one gets a new fixture and so starts
    // with an empty list.
    QList<int> keys;

protected:
    // Does not call the base class, which would ignore the event and let it travel on to the
    // parent window.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// In a layout the Fixed policy pins the height to h, while the width may grow beyond w. The panel
// heights expected below rest on this.
QWidget* box(int w, int h) {
    auto* content = new QWidget;
    content->setMinimumSize(w, h);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return content;
}

// A content with a text field in it, like the add-category dialog.
QWidget* withField(QLineEdit** field, int h = 120) {
    // The field is a child of the content, so the pointer handed back is valid only as long as the
    // content lives.
    auto* content = box(200, h);
    auto* layout = new QVBoxLayout(content);
    *field = new QLineEdit(content);
    layout->addWidget(*field);
    return content;
}

class ModalLayerTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new Screen(&window);
        screen->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(screen);
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, and
        // press() would then have no target. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        screen->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), screen);
    }

    // Sets the durations before open(), so that opening and closing take effect within the call
    // and can be checked on the next line. A closed layer deletes itself, so callers do not delete
    // it and use a QPointer where they look at it later.
    template <typename Layer> Layer* openLayer(QWidget* content) {
        auto* layer = new Layer(screen, content, kSurface);
        layer->setAnimationDurations(0, 0);
        layer->open();
        return layer;
    }

    // Looks up the focus widget anew for each key, so a sequence of keys follows the focus
    // wherever the previous key moved it.
    static void press(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }

    QWidget window;
    Screen* screen = nullptr;
};

TEST_F(ModalLayerTest, SheetClosesOnScrimClickOrEscapeAndFocusReturnsToScreen) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "scrim click");
        QPointer<qb::BottomSheet> sheet = openLayer<qb::BottomSheet>(box(300, 200));
        QSignalSpy closed(sheet.data(), &qb::ModalLayer::closed);
        // isAncestorOf() is false for the widget itself, so the sheet holding the focus needs its
        // own check.
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == sheet);
        EXPECT_EQ(qb::ModalLayer::topmost(&window), sheet);

        // A click on the panel is the sheet's own; it does not close it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 550));
        EXPECT_EQ(closed.count(), 0);

        // The 200 px content puts the panel at y 400 to 599 of the 600 px host, so y 100 lies on
        // the scrim and the 550 used above on the panel. Both clicks are sent to the sheet, which
        // has to tell them apart by position.
        if (byEscape)
            press(Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 100));
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(QApplication::focusWidget(), screen);
        EXPECT_EQ(qb::ModalLayer::topmost(&window), nullptr);
        // Outside exec() plain event processing does not carry out a deleteLater(), so the
        // deferred deletes are sent by hand before each look at the pointer.
        EXPECT_TRUE(qbtest::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return sheet.isNull();
        })) << "a closed sheet deletes itself";
        EXPECT_TRUE(screen->keys.isEmpty()) << "the Escape that closed the sheet leaked";
    }
}

TEST_F(ModalLayerTest, KeysDoNotReachTheScreenWhileALayerIsOpen) {
    QLineEdit* field = nullptr;
    auto* sheet = openLayer<qb::BottomSheet>(withField(&field));
    for (int key : {Qt::Key_Space, Qt::Key_R, Qt::Key_F, Qt::Key_M})
        press(key);
    // Covers the other path: first the keys met a sheet without a focused field, now a field that
    // takes the Space as text.
    field->setFocus();
    press(Qt::Key_Space);
    // Tab cycles inside the sheet instead of wandering back to the screen.
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == sheet);
    }
    EXPECT_TRUE(screen->keys.isEmpty());
    // The counter-check: once the sheet is gone the same key does arrive, so the empty list above
    // was the layer's doing and not a deaf screen.
    sheet->dismiss();
    press(Qt::Key_Space);
    EXPECT_EQ(screen->keys, QList<int>{Qt::Key_Space});
}

TEST_F(ModalLayerTest, NonDismissibleDialogIgnoresScrimAndEscapeButClosesOnRequest) {
    QPointer<qb::CenteredDialog> dialog = openLayer<qb::CenteredDialog>(box(320, 200));
    dialog->setDismissible(false);
    dialog->setScrimColor(QColor(0, 0, 0, 222));
    QSignalSpy closed(dialog.data(), &qb::ModalLayer::closed);
    press(Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(dialog->isOpen());
    // The flag holds back only the user's Escape and scrim click; a dismiss() from code still
    // closes the dialog.
    dialog->dismiss();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), screen);
    EXPECT_TRUE(screen->keys.isEmpty());
}

TEST_F(ModalLayerTest, DialogOverSheetClosesBackIntoTheSheet) {
    QLineEdit* sheetField = nullptr;
    auto* sheet = openLayer<qb::BottomSheet>(withField(&sheetField));
    QSignalSpy sheetClosed(sheet, &qb::ModalLayer::closed);
    // Has to come before the dialog opens: the dialog gives the focus back to the widget that had
    // it then, which is why this field, not the sheet, is expected after the first Escape.
    sheetField->setFocus();

    QLineEdit* dialogField = nullptr;
    auto* dialog = openLayer<qb::CenteredDialog>(withField(&dialogField));
    QSignalSpy dialogClosed(dialog, &qb::ModalLayer::closed);
    EXPECT_EQ(qb::ModalLayer::topmost(&window), dialog);
    dialogField->setFocus();
    QTest::keyClicks(dialogField, QStringLiteral("Yoga"));
    EXPECT_EQ(dialogField->text(), QStringLiteral("Yoga"));
    EXPECT_TRUE(sheetField->text().isEmpty());

    press(Qt::Key_Escape);
    EXPECT_EQ(dialogClosed.count(), 1);
    EXPECT_EQ(sheetClosed.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), sheetField);

    press(Qt::Key_Escape);
    EXPECT_EQ(sheetClosed.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), screen);
}

TEST_F(ModalLayerTest, ClosingTheLayerBelowLeavesTheFocusWithTheOneAbove) {
    QLineEdit* sheetField = nullptr;
    auto* sheet = openLayer<qb::BottomSheet>(withField(&sheetField));
    sheetField->setFocus();
    QLineEdit* dialogField = nullptr;
    auto* dialog = openLayer<qb::CenteredDialog>(withField(&dialogField));
    dialogField->setFocus();

    // The sheet is not the topmost layer, so closing it must not pull the focus to the screen as
    // it would when alone.
    sheet->dismiss();
    EXPECT_EQ(qb::ModalLayer::topmost(&window),
              dialog); // for example a choice in the dialog that also ends the sheet
    EXPECT_EQ(QApplication::focusWidget(), dialogField);
    // Lets the sheet finish closing first. The dialog was opened from a field in that sheet, so on
    // Escape it cannot return there and has to fall back to the screen.
    qbtest::drainEvents();
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), screen);
}

TEST_F(ModalLayerTest, FocusScreenPrefersTheTopmostOpenLayer) {
    auto* sheet = openLayer<qb::BottomSheet>(box(300, 200));
    screen->clearFocus();
    qb::ModalLayer::focusScreen(screen); // e.g. the window got the focus back
    EXPECT_EQ(QApplication::focusWidget(), sheet);
    sheet->dismiss();
    // Closing the sheet has already focused the screen, so the focus is taken away again to make
    // focusScreen() do the work.
    screen->clearFocus();
    qb::ModalLayer::focusScreen(screen);
    EXPECT_EQ(QApplication::focusWidget(), screen);
}

TEST_F(ModalLayerTest, SheetIsContentSizedUpToItsFractionAndScrollsBeyond) {
    // The expected height is the smaller of the content height and fraction x 600. With 0.85 the
    // limit is 510: 200 fits, 560 is cut to 510 and scrolls. With 1.0 the 700 px content stops at
    // the full 600.
    struct Case {
        int contentHeight;
        qreal fraction;
        int expectedHeight;
        bool scrolls;
    };
    for (const Case& c :
         {Case{200, 0.85, 200, false}, Case{560, 0.85, 510, true}, Case{700, 1.0, 600, true}}) {
        SCOPED_TRACE(c.contentHeight);
        auto* sheet = new qb::BottomSheet(screen, box(300, c.contentHeight), kSurface);
        sheet->setAnimationDurations(0, 0);
        sheet->setMaxHeightFraction(c.fraction);
        sheet->open();
        qbtest::drainEvents();
        auto* scroll = sheet->findChild<QScrollArea*>();
        QWidget* panel = scroll->parentWidget();
        EXPECT_EQ(panel->geometry(), QRect(0, 600 - c.expectedHeight, 400, c.expectedHeight));
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls);
        sheet->dismiss();
    }
}

TEST_F(ModalLayerTest, ScrollingKeysScrollTallContent) {
    QLineEdit* field = nullptr;
    auto* sheet = openLayer<qb::BottomSheet>(withField(&field, 1500));
    qbtest::drainEvents();
    QScrollBar* bar = sheet->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // With the focus in the field, Home and End would move its text cursor instead of scrolling,
    // so the sheet itself must hold it after opening.
    ASSERT_EQ(QApplication::focusWidget(), sheet);
    press(Qt::Key_Down);
    EXPECT_GT(bar->value(), 0);
    press(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    press(Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
    press(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(screen->keys.isEmpty());
    sheet->dismiss();
}

TEST_F(ModalLayerTest, SheetSlidesUpOverTimeAndFollowsTheHostsSize) {
    // Built by hand because openLayer() would set the slide to zero. At rest the 200 px panel
    // stands at y 600 - 200 = 400.
    auto* sheet = new qb::BottomSheet(screen, box(300, 200), kSurface);
    sheet->open(); // default 250 ms slide
    QWidget* panel = sheet->findChild<QScrollArea*>()->parentWidget();
    EXPECT_GT(panel->y(), 400) << "starts below its resting place";
    EXPECT_TRUE(qbtest::waitUntil([&] { return panel->y() == 400; }, 2000));
    window.resize(500, 700);
    qbtest::drainEvents();
    EXPECT_EQ(sheet->geometry(), QRect(0, 0, 500, 700));
    EXPECT_EQ(panel->geometry(), QRect(0, 500, 500, 200));
    // In a desktop-wide window the sheet keeps its width and stands in the middle.
    window.resize(1280, 800);
    qbtest::drainEvents();
    // The panel fills the host's width up to 640. At 1280 that leaves 320 on either side; at
    // exactly 640, checked next, it starts at x 0 again.
    EXPECT_EQ(panel->geometry(), QRect((1280 - 640) / 2, 600, 640, 200));
    window.resize(640, 800);
    qbtest::drainEvents();
    EXPECT_EQ(panel->geometry(), QRect(0, 600, 640, 200));
}

TEST_F(ModalLayerTest, DialogIsCentredAtItsWidthWithinTheInsets) {
    auto* dialog = openLayer<qb::CenteredDialog>(box(200, 150));
    dialog->setPanelWidth(300);
    QWidget* panel = dialog->findChild<QScrollArea*>()->parentWidget();
    // x is (400 - 300) / 2 = 50 and y is (600 - 150) / 2 = 225.
    EXPECT_EQ(panel->geometry(), QRect(50, 225, 300, 150));
    dialog->setPanelWidth(1000); // narrowed to the host minus the insets
    EXPECT_EQ(panel->geometry().width(), 400 - 2 * qb::CenteredDialog::kInsetX);
}

TEST_F(ModalLayerTest, WrappedTextThatFitsShowsNoScrollBar) {
    // A scroll bar would narrow the text, which then wraps once more and no longer fits.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    auto* text = new qb::WrappedText(14);
    text->setText(QStringLiteral("If you like the app, please take a moment to rate it. Your "
                                 "feedback helps a lot!"));
    column->addWidget(text);
    column->addWidget(box(100, 120));
    auto* dialog = openLayer<qb::CenteredDialog>(content);
    // The same dialog is widened step by step. The text may need fewer lines each time, so the
    // panel has to work out its height anew and shrink with it, leaving neither a cut-off line nor
    // an empty strip.
    for (const int width : {200, 240, 260, 280, 300, 320}) {
        dialog->setPanelWidth(width);
        QTest::qWait(10);
        auto* scroll = dialog->findChild<QScrollArea*>();
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << width;
        EXPECT_EQ(content->height(), scroll->viewport()->height()) << width;
    }
}

} // namespace
