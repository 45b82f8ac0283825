// The keep-awake service against a real private dbus-daemon and a recording screen-saver service.
#include "platform/keep_awake_dbus.h"
#include "support/private_bus.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The class info sets the interface name under which the slots are exported, and the slot names
// become the D-Bus method names, so their spelling and capitals must stay.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    uint nextCookie = 41;

public slots:
    uint Inhibit(const QString& app, const QString& reason) {
        calls << QStringLiteral("Inhibit %1 (%2)").arg(app, reason);
        // Incremented before it is returned: the first cookie is 42 and the second 43, so each
        // release can be matched to its request.
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

using qbtest::PrivateBus;

} // namespace

TEST_F(PrivateBus, InhibitsWhileRunningAndReleasesWithTheSameCookie) {
    FakeScreenSaver fake;
    QDBusConnection serviceBus = connect("fake");
    ASSERT_TRUE(serviceBus.isConnected());
    // The object is exported before the name is taken, so whoever finds the service can already
    // call it.
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/ScreenSaver", &fake,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.ScreenSaver"));

    qb::DBusKeepAwake keep(connect("client"));
    keep.keepAwake();
    keep.keepAwake(); // a second request while held adds nothing
    // Waiting for the answer here makes the release below take the ordinary path, with the cookie
    // already known.
    ASSERT_TRUE(qbtest::waitUntil([&] { return keep.isInhibited(); }));
    keep.release();
    ASSERT_TRUE(qbtest::waitUntil([&] { return fake.calls.size() == 2; }));
    // Two keepAwake calls but a single Inhibit, and the release carries the cookie handed out for
    // it.
    EXPECT_EQ(fake.calls, (QStringList{"Inhibit Quibora (Focus session running)", "UnInhibit 42"}));

    // Released before the answer came back: the late cookie is given back at once.
    fake.calls.clear();
    keep.keepAwake();
    keep.release();
    // Both calls still reach the service: the request already on its way, then the release that
    // could only follow once cookie 43 was known.
    ASSERT_TRUE(qbtest::waitUntil([&] { return fake.calls.size() == 2; }));
    EXPECT_EQ(fake.calls[1], "UnInhibit 43");
    EXPECT_FALSE(keep.isInhibited());
}

TEST_F(PrivateBus, WithoutAScreenSaverServiceNothingHappens) {
    qb::DBusKeepAwake keep(connect("client"));
    keep.keepAwake();
    // There is no event to wait for when nothing answers, so a fixed 300 ms passes before the
    // state is checked.
    qbtest::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(keep.isInhibited());
    keep.release();
}

#include "dbus_keep_awake_test.moc"
