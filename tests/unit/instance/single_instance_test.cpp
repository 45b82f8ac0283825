// One instance per session bus, against a real private dbus-daemon: two "starts" are two
// connections of this process.
#include "platform/single_instance_dbus.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kId = QStringLiteral("com.example.Quibora-Test");

class SingleInstanceBus : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--nopidfile"});
        ASSERT_TRUE(daemon.waitForStarted());
        ASSERT_TRUE(qbtest::waitUntil([&] { return daemon.canReadLine(); }));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        for (const char* name : {"first", "second", "third", "launcher"})
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }
    QDBusConnection connect(const char* name) {
        return QDBusConnection::connectToBus(address, QString::fromLatin1(name));
    }
    QProcess daemon;
    QString address;
};

TEST(SingleInstance, ObjectPathFollowsTheId) {
    EXPECT_EQ(qb::DBusSingleInstance::objectPath(QStringLiteral("com.quiboralabs.Quibora")),
              QStringLiteral("/com/quiboralabs/Quibora"));
    EXPECT_EQ(qb::DBusSingleInstance::objectPath(kId), QStringLiteral("/com/example/Quibora_Test"));
}

TEST_F(SingleInstanceBus, ASecondStartAsksTheFirstToShowItselfAndTheNameIsFreedAtTheEnd) {
    auto first = std::make_unique<qb::DBusSingleInstance>(connect("first"), kId);
    ASSERT_TRUE(first->claim());
    QSignalSpy asked(first.get(), &qb::SingleInstance::activateRequested);

    qb::DBusSingleInstance second(connect("second"), kId);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.activateRunning(QStringLiteral("startup-token-1")));
    ASSERT_TRUE(qbtest::waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("startup-token-1"));

    // A launcher speaks the standard interface directly.
    QDBusMessage activate = QDBusMessage::createMethodCall(
        kId, QStringLiteral("/com/example/Quibora_Test"),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    activate << QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("wl-7")}};
    const QDBusMessage reply = connect("launcher").call(activate, QDBus::BlockWithGui, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(qbtest::waitUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[1][0].toString(), QStringLiteral("wl-7"));

    // The first ends: the next start is the first again.
    first.reset();
    qb::DBusSingleInstance third(connect("third"), kId);
    EXPECT_TRUE(third.claim());
}

TEST(SingleInstance, WithoutASessionBusTheProgramRunsAlone) {
    qb::DBusSingleInstance alone(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), "none"), kId);
    EXPECT_TRUE(alone.claim());
    EXPECT_FALSE(alone.activateRunning(QString()));
    QDBusConnection::disconnectFromBus("none");
}

} // namespace
