/*
 * Drives the caption buttons against a fake window manager, which records each request as a word
 * in its calls list. The single test is one sequence: each click starts from the window state that
 * the earlier steps left, so the steps cannot be reordered. After the clicks it compares the
 * recorded call with the glyph and the accessible name of the maximise button, and it checks the
 * names again in a second language.
 */
#include "screens/caption_buttons.h"

#include "l10n/app_localizations.h"
#include "platform/window_manager.h"
#include "support/test_support.h"
#include "widgets/kit/controls.h"
#include "widgets/kit/icon_font.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

TEST(CaptionButtons, DriveTheWindowAndFollowItsMaximisedState) {
    qb::FakeWindowManager wm;
    qb::CaptionButtons caption(wm, 24, 4);
    const std::unique_ptr<qb::S> english = qb::lookupS(QStringLiteral("en"));
    caption.setTexts(*english);
    caption.show();
    qb::IconButton* maximize = caption.maximizeButton();
    EXPECT_EQ(caption.closeButton()->accessibleName(), QStringLiteral("Close"));
    EXPECT_EQ(caption.minimizeButton()->accessibleName(), QStringLiteral("Minimize"));
    EXPECT_EQ(maximize->accessibleName(), QStringLiteral("Maximize"));
    for (qb::IconButton* b : {caption.closeButton(), caption.minimizeButton(), maximize})
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << "the keys stay with the screen";

    click(caption.minimizeButton());
    click(maximize);
    EXPECT_EQ(wm.calls, (QStringList{"minimize", "maximize"}));
    EXPECT_EQ(maximize->glyph(), qb::Icons::filterNone);
    EXPECT_EQ(maximize->accessibleName(), QStringLiteral("Restore"));

    // The same button now asks for the opposite, because the first click left the window
    // maximised.
    click(maximize);
    EXPECT_EQ(wm.calls.last(), QStringLiteral("restore"));
    EXPECT_EQ(maximize->glyph(), qb::Icons::cropSquare);
    EXPECT_EQ(maximize->accessibleName(), QStringLiteral("Maximize"));

    // From full screen the button maximises, whatever the maximised flag says.
    wm.setMaximized(true);
    // With the maximised flag alone, this click would ask for a restore, as the second click did.
    // Full screen has to be looked at first.
    wm.fullScreen = true;
    click(maximize);
    EXPECT_EQ(wm.calls.last(), QStringLiteral("maximize"));

    // The names follow the language, also for the state the button shows now.
    const std::unique_ptr<qb::S> german = qb::lookupS(QStringLiteral("de"));
    caption.setTexts(*german);
    // The window still counts as maximised here, so the name expected is the German word for
    // restoring.
    EXPECT_EQ(maximize->accessibleName(), QStringLiteral("Wiederherstellen"));
    EXPECT_EQ(caption.closeButton()->accessibleName(), QString::fromUtf8("Schließen"));

    click(caption.closeButton());
    EXPECT_EQ(wm.calls.last(), QStringLiteral("close"));
}

} // namespace
