// What the desktop tells the program: screen locks (screen saver and logind), the wish for less
// motion (settings portal, gsettings), the user's choice over it, and whether the window is seen.
// The D-Bus services are stand-ins on a real private dbus-daemon.
#include "platform/desktop_motion_dbus.h"
#include "platform/notifier_dbus.h"
#include "platform/screen_lock_dbus.h"
#include "platform/sleep_monitor_dbus.h"
#include "platform/window_sight.h"
#include "providers/motion_provider.h"

#include "support/private_bus.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// --- stand-ins ------------------------------------------------------------------------------

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool active = false;
public slots:
    bool GetActive() { return active; }
};

class FakeLogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusObjectPath GetSessionByPID(uint) {
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_37"));
    }
};

class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ readLockedHint)
public:
    bool lockedHint = false;
    // How often the hint was read: the watcher reads it right after subscribing to its changes.
    int reads = 0;
    bool readLockedHint() {
        ++reads;
        return lockedHint;
    }
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    bool animations = true;
public slots:
    // As older portals answer: the value wrapped in a second variant.
    QDBusVariant Read(const QString& ns, const QString& key) {
        if (ns != "org.gnome.desktop.interface" || key != "enable-animations")
            return QDBusVariant(QString());
        return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
    }
};

// Records each Notify call and answers with a new id, as a notification server does.
class RecordingNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app;
        uint replaces;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    uint nextId = 40;
    // When set, the answer waits in `held` until the test sends it.
    bool holdReplies = false;
    QDBusMessage held;

public slots:
    uint Notify(const QString& app, uint replaces, const QString&, const QString& title,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        calls.append({app, replaces, title, body, actions, hints});
        const uint id = replaces ? replaces : ++nextId;
        if (holdReplies) {
            setDelayedReply(true);
            held = message().createReply(QVariantList{id});
        }
        return id;
    }
};

// The shared private bus, with the stand-ins' own connection.
class PrivateBus : public qbtest::PrivateBus {
protected:
    QDBusConnection service() { return connect("service"); }
    qb::DBusScreenLock::BusGetter client(const char* name = "client") { return connector(name); }
    void serveNotifications(RecordingNotifications& server) {
        QDBusConnection bus = service();
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &server,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
    }
    void emitSignal(const QString& path, const QString& iface, const QString& name,
                    const QVariantList& args) {
        QDBusMessage msg = QDBusMessage::createSignal(path, iface, name);
        msg.setArguments(args);
        ASSERT_TRUE(service().send(msg));
    }
};

// --- screen lock ----------------------------------------------------------------------------

TEST_F(PrivateBus, ScreenLockFollowsTheScreenSaverAndLogind) {
    FakeScreenSaver saver;
    saver.active = true; // already active when the program starts watching
    FakeLogindManager manager;
    FakeLogindSession session;
    QDBusConnection bus = service();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(
        bus.registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/login1/session/_37", &session,
                                   QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));

    // The private bus stands in for both the session and the system bus.
    qb::DBusScreenLock lock(client("client"), client("client2"));
    QSignalSpy changes(&lock, &qb::ScreenLock::lockedChanged);
    EXPECT_FALSE(lock.isLocked()) << "nothing is asked before start";
    lock.start();
    ASSERT_TRUE(qbtest::waitUntil([&] { return lock.isLocked(); }));
    // Signals sent before the session is watched would reach nobody.
    ASSERT_TRUE(qbtest::waitUntil([&] { return session.reads > 0; }));

    const QString saverPath = "/org/freedesktop/ScreenSaver";
    const QString saverIface = "org.freedesktop.ScreenSaver";
    emitSignal(saverPath, saverIface, "ActiveChanged", {false});
    ASSERT_TRUE(qbtest::waitUntil([&] { return !lock.isLocked(); }));

    // logind's hint alone locks, and the screen saver going off then keeps it locked.
    const QString sessionPath = "/org/freedesktop/login1/session/_37";
    const QString props = "org.freedesktop.DBus.Properties";
    emitSignal(
        sessionPath, props, "PropertiesChanged",
        {"org.freedesktop.login1.Session", QVariantMap{{"LockedHint", true}}, QStringList()});
    ASSERT_TRUE(qbtest::waitUntil([&] { return lock.isLocked(); }));
    emitSignal(saverPath, saverIface, "ActiveChanged", {true});
    emitSignal(saverPath, saverIface, "ActiveChanged", {false});
    // Another interface's change is not the session's.
    emitSignal(sessionPath, props, "PropertiesChanged",
               {"org.example.Other", QVariantMap{{"LockedHint", false}}, QStringList()});
    qbtest::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(lock.isLocked());
    // An invalidated hint is read again.
    session.lockedHint = false;
    emitSignal(sessionPath, props, "PropertiesChanged",
               {"org.freedesktop.login1.Session", QVariantMap(), QStringList{"LockedHint"}});
    ASSERT_TRUE(qbtest::waitUntil([&] { return !lock.isLocked(); }));

    QList<bool> seen;
    for (const QList<QVariant>& c : changes)
        seen << c[0].toBool();
    EXPECT_EQ(seen, (QList<bool>{true, false, true, false}));
}

TEST_F(PrivateBus, WithoutServicesTheScreenCountsAsUnlocked) {
    qb::DBusScreenLock lock(client("client"), client("client2"));
    lock.start();
    qbtest::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(lock.isLocked());
    // No bus at all.
    qb::DBusScreenLock nowhere([] { return QDBusConnection(QString()); },
                               [] { return QDBusConnection(QString()); });
    nowhere.start();
    EXPECT_FALSE(nowhere.isLocked());
}

// --- the desktop's wish for less motion ------------------------------------------------------

TEST_F(PrivateBus, PortalTellsAndUpdatesTheWishForLessMotion) {
    FakePortal portal;
    portal.animations = false;
    QDBusConnection bus = service();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));

    qb::PortalDesktopMotion motion(client(), "/nonexistent/gsettings");
    QSignalSpy changes(&motion, &qb::DesktopMotion::changed);
    EXPECT_EQ(motion.reduceMotion(), std::nullopt);
    motion.start();
    ASSERT_TRUE(qbtest::waitUntil([&] { return motion.reduceMotion().has_value(); }));
    EXPECT_EQ(motion.reduceMotion(), true);

    const QString path = "/org/freedesktop/portal/desktop";
    const QString iface = "org.freedesktop.portal.Settings";
    // Other settings change nothing; animations turned on again mean full motion.
    emitSignal(
        path, iface, "SettingChanged",
        {"org.gnome.desktop.interface", "cursor-size", QVariant::fromValue(QDBusVariant(48))});
    emitSignal(path, iface, "SettingChanged",
               {"org.gnome.desktop.interface", "enable-animations",
                QVariant::fromValue(QDBusVariant(true))});
    ASSERT_TRUE(qbtest::waitUntil([&] { return motion.reduceMotion() == false; }));
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(PrivateBus, WithoutAPortalGsettingsTells) {
    // The real gsettings program, on a settings file of the test's own.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray oldBackend = qgetenv("GSETTINGS_BACKEND");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QProcess set;
    set.start("gsettings", {"set", "org.gnome.desktop.interface", "enable-animations", "false"});
    ASSERT_TRUE(set.waitForFinished());
    ASSERT_EQ(set.exitCode(), 0) << set.readAllStandardError().toStdString();

    qb::PortalDesktopMotion motion(client());
    motion.start();
    const bool answered = qbtest::waitUntil([&] { return motion.reduceMotion().has_value(); });
    qputenv("GSETTINGS_BACKEND", oldBackend);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_TRUE(answered);
    EXPECT_EQ(motion.reduceMotion(), true);

    // No portal and no gsettings: the desktop does not say.
    qb::PortalDesktopMotion silent(client("client2"), "/nonexistent/gsettings");
    silent.start();
    qbtest::waitUntil([] { return false; }, 300);
    EXPECT_EQ(silent.reduceMotion(), std::nullopt);
}

class FakeDesktopMotion final : public qb::DesktopMotion {
public:
    std::optional<bool> wish;
    std::optional<bool> reduceMotion() const override { return wish; }
    void set(std::optional<bool> w) {
        wish = w;
        emit changed();
    }
};

TEST(MotionProvider, TheUsersChoiceOverTheDesktopsWish) {
    struct Case {
        std::optional<bool> stored; // "reduceMotion" in the file
        std::optional<bool> desktop;
        bool reduce;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {false, true, false},
        {true, false, true},
        {true, std::nullopt, true},
    };
    QTemporaryDir dir;
    qb::StdoutLogger log;
    for (const Case& c : cases) {
        qb::PreferenceStore prefs(dir.filePath("p.json"), log);
        if (c.stored)
            prefs.setBool("reduceMotion", *c.stored);
        else
            prefs.remove("reduceMotion");
        FakeDesktopMotion desktop;
        desktop.wish = c.desktop;
        qb::MotionProvider motion(prefs, desktop);
        EXPECT_EQ(motion.reduceMotion(), c.reduce)
            << c.stored.value_or(-1) << " " << c.desktop.value_or(-1);
    }

    qb::PreferenceStore prefs(dir.filePath("q.json"), log);
    FakeDesktopMotion desktop;
    qb::MotionProvider motion(prefs, desktop);
    QSignalSpy changes(&motion, &qb::MotionProvider::changed);
    desktop.set(true);
    EXPECT_TRUE(motion.reduceMotion());
    motion.setReduceMotion(false);
    EXPECT_EQ(prefs.getBool("reduceMotion"), false) << "stored under its key";
    desktop.set(true); // the user's choice stands: no change to tell
    EXPECT_FALSE(motion.reduceMotion());
    motion.followDesktop();
    EXPECT_FALSE(prefs.contains("reduceMotion"));
    EXPECT_TRUE(motion.reduceMotion());
    EXPECT_EQ(changes.size(), 3);
}

// --- whether the window is seen -------------------------------------------------------------

class FakeScreenLock final : public qb::ScreenLock {
public:
    bool locked = false;
    bool isLocked() const override { return locked; }
    void set(bool l) {
        locked = l;
        emit lockedChanged(l);
    }
};

TEST(WindowSight, SeenOnlyWhileShownExposedUnminimisedAndUnlocked) {
    QWindow window;
    window.resize(200, 200);
    FakeScreenLock lock;
    window.show();
    ASSERT_TRUE(qbtest::waitUntil([&] { return window.isExposed(); }));
    qb::WindowSight sight(window, lock);
    QSignalSpy changes(&sight, &qb::WindowSight::seenChanged);
    EXPECT_TRUE(sight.isSeen());

    lock.set(true);
    EXPECT_FALSE(sight.isSeen());
    lock.set(false);
    EXPECT_TRUE(sight.isSeen());

    window.showMinimized();
    qbtest::drainEvents();
    EXPECT_FALSE(sight.isSeen());
    window.showNormal();
    ASSERT_TRUE(qbtest::waitUntil([&] { return sight.isSeen(); }));

    window.hide();
    qbtest::drainEvents();
    EXPECT_FALSE(sight.isSeen());
    window.show();
    ASSERT_TRUE(qbtest::waitUntil([&] { return sight.isSeen(); }));
    EXPECT_EQ(changes.size(), 6);
}

TEST(WindowSight, AMinimiseThatIsNeverReportedCountsUntilTheWindowIsBack) {
    // As on Wayland: Qt reports the minimised state for a moment and then takes it back, while
    // the compositor keeps the window hidden.
    QWindow window;
    window.resize(200, 200);
    FakeScreenLock lock;
    window.show();
    ASSERT_TRUE(qbtest::waitUntil([&] { return window.isExposed(); }));
    auto* latch = new qb::UnreportedMinimize(window, true);
    ASSERT_EQ(&qb::UnreportedMinimize::of(window), latch);
    qb::WindowSight sight(window, lock);
    ASSERT_TRUE(sight.isSeen());

    const auto minimiseUnreported = [&] {
        window.setWindowStates(Qt::WindowMaximized | Qt::WindowMinimized);
        window.setWindowStates(Qt::WindowMaximized);
        qbtest::drainEvents();
    };
    minimiseUnreported();
    EXPECT_TRUE(latch->isHidden());
    EXPECT_FALSE(sight.isSeen()) << "shown and exposed by Qt's word, yet hidden";

    // Back by the user's input, by the program's own showing, or hidden and shown again.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_TRUE(sight.isSeen());
    minimiseUnreported();
    latch->clear();
    EXPECT_TRUE(sight.isSeen());
    minimiseUnreported();
    window.hide();
    EXPECT_FALSE(latch->isHidden());

    // Where the window system reports minimising, the latch never holds.
    QWindow reported;
    qb::UnreportedMinimize plain(reported, false);
    reported.setWindowStates(Qt::WindowMinimized);
    EXPECT_FALSE(plain.isHidden());
}

// --- notifications and sleep -----------------------------------------------------------------

TEST_F(PrivateBus, NotificationsReplaceEachOtherAndTheirActionComesBack) {
    RecordingNotifications server;
    serveNotifications(server);

    qb::DBusNotifier notifier(client()(), "Quibora", "com.example.Quibora");
    QSignalSpy chosen(&notifier, &qb::Notifier::actionInvoked);
    notifier.show({"Focus session complete", "Next: a 5-minute break", "Start break"});
    ASSERT_TRUE(qbtest::waitUntil([&] { return notifier.lastId() == 41; }));
    notifier.show({"Break is over", "Next: 25 minutes of focus", "Start focus"});
    ASSERT_TRUE(qbtest::waitUntil([&] { return server.calls.size() == 2; }));
    EXPECT_EQ(server.calls[0].replaces, 0u);
    EXPECT_EQ(server.calls[1].replaces, 41u) << "the second replaces the first";
    EXPECT_EQ(server.calls[1].app, "Quibora");
    EXPECT_EQ(server.calls[1].title, "Break is over");
    EXPECT_EQ(server.calls[1].actions,
              QStringList({"default", "Start focus", "start", "Start focus"}));
    EXPECT_EQ(server.calls[1].hints.value("desktop-entry").toString(), "com.example.Quibora");

    const QString path = "/org/freedesktop/Notifications";
    const QString iface = "org.freedesktop.Notifications";
    // Another program's notification, and a dismissal, are not the action.
    emitSignal(path, iface, "ActionInvoked", {uint(7), QString("start")});
    emitSignal(path, iface, "ActionInvoked", {uint(41), QString("dismiss")});
    emitSignal(path, iface, "ActionInvoked", {uint(41), QString("start")});
    ASSERT_TRUE(qbtest::waitUntil([&] { return chosen.size() == 1; }));
    qbtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(chosen.size(), 1);
}

TEST_F(PrivateBus, AnActionThatOvertakesTheNotificationsIdStillCounts) {
    RecordingNotifications server;
    server.holdReplies = true;
    serveNotifications(server);

    qb::DBusNotifier notifier(client()(), "Quibora", "com.example.Quibora");
    QSignalSpy chosen(&notifier, &qb::Notifier::actionInvoked);
    notifier.show({"Focus session complete", "Next: a 5-minute break", "Start break"});
    ASSERT_TRUE(qbtest::waitUntil([&] { return server.calls.size() == 1; }));
    // The click arrives before the answer that names the notification.
    emitSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked",
               {uint(41), QString("start")});
    qbtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(chosen.size(), 0);
    ASSERT_TRUE(service().send(server.held));
    ASSERT_TRUE(qbtest::waitUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(notifier.lastId(), 41u);
}

TEST_F(PrivateBus, ASecondActionIsOfferedOnlyWhenGivenAndComesBackOnItsOwn) {
    RecordingNotifications server;
    serveNotifications(server);

    qb::DBusNotifier notifier(client()(), "Quibora", "com.example.Quibora");
    QSignalSpy first(&notifier, &qb::Notifier::actionInvoked);
    QSignalSpy second(&notifier, &qb::Notifier::secondActionInvoked);
    notifier.show({"Focus session complete", "Next: a 5-minute break", "Start break", "+5 min"});
    ASSERT_TRUE(qbtest::waitUntil([&] { return notifier.lastId() == 41; }));
    EXPECT_EQ(server.calls[0].actions,
              QStringList({"default", "Start break", "start", "Start break", "more", "+5 min"}));
    emitSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked",
               {uint(41), QString("more")});
    ASSERT_TRUE(qbtest::waitUntil([&] { return second.size() == 1; }));
    qbtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(first.size(), 0);
    EXPECT_EQ(second.size(), 1);
}

TEST_F(PrivateBus, AWakeFromSuspendIsToldOnce) {
    // logind announces the sleep with true and the wake with false.
    ASSERT_TRUE(service().registerService("org.freedesktop.login1"));
    qb::DBusSleepMonitor monitor(client()());
    QSignalSpy woke(&monitor, &qb::SleepMonitor::resumed);
    monitor.start();
    monitor.start();
    const QString path = "/org/freedesktop/login1";
    const QString iface = "org.freedesktop.login1.Manager";
    emitSignal(path, iface, "PrepareForSleep", {true});
    emitSignal(path, iface, "PrepareForSleep", {false});
    ASSERT_TRUE(qbtest::waitUntil([&] { return woke.size() == 1; }));
    qbtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(woke.size(), 1);
}

} // namespace

#include "desktop_test.moc"
