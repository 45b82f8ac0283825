// The tray's balloon as the notification (Windows): the click on the latest balloon is its
// action, from the program's tray icon while it has one and from an icon of its own otherwise.
#include "module/tray_notifier.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

TEST(TrayNotifier, TheLatestBalloonsClickIsItsActionFromWhicheverIconShowedIt) {
    qb::TrayNotifier notifier;
    QSignalSpy action(&notifier, &qb::Notifier::actionInvoked);
    const qb::Notice notice{"Focus session done", "Time for a 5-minute break", "Start break"};

    // No tray: an icon of its own shows the balloon and goes once it is clicked.
    notifier.show(notice);
    QSystemTrayIcon* own = notifier.lastIcon();
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isVisible());
    emit own->messageClicked();
    EXPECT_EQ(action.size(), 1);
    EXPECT_FALSE(own->isVisible());
    emit own->messageClicked(); // a click seen twice is one action
    EXPECT_EQ(action.size(), 1);

    // The program's tray icon, once shown, takes over; the own icon stays hidden.
    QSystemTrayIcon tray;
    notifier.trayIcon = [&] { return &tray; };
    notifier.show(notice); // the tray icon is not shown yet: still the own one
    EXPECT_EQ(notifier.lastIcon(), own);
    tray.show();
    notifier.show(notice);
    EXPECT_EQ(notifier.lastIcon(), &tray);
    EXPECT_FALSE(own->isVisible());
    emit own->messageClicked(); // the balloon it showed was replaced
    EXPECT_EQ(action.size(), 1);
    emit tray.messageClicked();
    EXPECT_EQ(action.size(), 2);
}

} // namespace
