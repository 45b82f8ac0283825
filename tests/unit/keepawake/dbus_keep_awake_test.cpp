// The keep-awake service against a real private dbus-daemon and a recording screen-saver service.
#include "platform/keep_awake_dbus.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    uint nextCookie = 41;

public slots:
    uint Inhibit(const QString& app, const QString& reason) {
        calls << QStringLiteral("Inhibit %1 (%2)").arg(app, reason);
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--nopidfile"});
        ASSERT_TRUE(daemon.waitForStarted());
        ASSERT_TRUE(qbtest::waitUntil([&] { return daemon.canReadLine(); }));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("fake");
        QDBusConnection::disconnectFromBus("client");
        daemon.kill();
        daemon.waitForFinished();
    }
    QProcess daemon;
    QString address;
};

} // namespace

TEST_F(PrivateBus, InhibitsWhileRunningAndReleasesWithTheSameCookie) {
    FakeScreenSaver fake;
    QDBusConnection serviceBus = QDBusConnection::connectToBus(address, "fake");
    ASSERT_TRUE(serviceBus.isConnected());
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/ScreenSaver", &fake,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.ScreenSaver"));

    qb::DBusKeepAwake keep(QDBusConnection::connectToBus(address, "client"));
    keep.keepAwake();
    keep.keepAwake(); // a second request while held adds nothing
    ASSERT_TRUE(qbtest::waitUntil([&] { return keep.isInhibited(); }));
    keep.release();
    ASSERT_TRUE(qbtest::waitUntil([&] { return fake.calls.size() == 2; }));
    EXPECT_EQ(fake.calls, (QStringList{"Inhibit Quibora (Focus session running)", "UnInhibit 42"}));

    // Released before the answer came back: the late cookie is given back at once.
    fake.calls.clear();
    keep.keepAwake();
    keep.release();
    ASSERT_TRUE(qbtest::waitUntil([&] { return fake.calls.size() == 2; }));
    EXPECT_EQ(fake.calls[1], "UnInhibit 43");
    EXPECT_FALSE(keep.isInhibited());
}

TEST_F(PrivateBus, WithoutAScreenSaverServiceNothingHappens) {
    qb::DBusKeepAwake keep(QDBusConnection::connectToBus(address, "client"));
    keep.keepAwake();
    qbtest::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(keep.isInhibited());
    keep.release();
}

#include "dbus_keep_awake_test.moc"
