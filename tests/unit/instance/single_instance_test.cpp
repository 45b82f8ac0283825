// One instance per session bus, against a real private dbus-daemon: two "starts" are two
// connections of this process.
#include "platform/single_instance_dbus.h"
#include "support/private_bus.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The hyphen is legal in a bus name but not in an object path, so this id also covers the case
// where the two spellings must differ.
const QString kId = QStringLiteral("com.example.Quibora-Test");

// Receives PropertiesChanged through a string-based SLOT connection, so record must keep exactly
// the argument types named there. Both lists grow together: entry i of each comes from the same
// signal.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    QStringList interfaces;
    QList<QVariantMap> changes;
public slots:
    void record(const QString& iface, const QVariantMap& changed, const QStringList&) {
        interfaces.append(iface);
        changes.append(changed);
    }
};

using SingleInstanceBus = qbtest::PrivateBus;

TEST(SingleInstance, ObjectPathFollowsTheId) {
    EXPECT_EQ(qb::DBusSingleInstance::objectPath(QStringLiteral("com.quiboralabs.Quibora")),
              QStringLiteral("/com/quiboralabs/Quibora"));
    // The hyphen becomes an underscore. The tests below spell this path out by hand, so a change
    // in the mapping has to be made there too.
    EXPECT_EQ(qb::DBusSingleInstance::objectPath(kId), QStringLiteral("/com/example/Quibora_Test"));
}

TEST_F(SingleInstanceBus, ASecondStartAsksTheFirstToShowItselfAndTheNameIsFreedAtTheEnd) {
    auto first = std::make_unique<qb::DBusSingleInstance>(connect("first"), kId);
    ASSERT_TRUE(first->claim());
    QSignalSpy asked(first.get(), &qb::SingleInstance::activateRequested);

    qb::DBusSingleInstance second(connect("second"), kId);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.activateRunning(QStringLiteral("startup-token-1")));
    // The request travels through the daemon, so it may reach the first instance after
    // activateRunning has returned; the spy is polled rather than read at once.
    ASSERT_TRUE(qbtest::waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("startup-token-1"));

    // A launcher speaks the standard interface directly.
    QDBusMessage activate = QDBusMessage::createMethodCall(
        kId, QStringLiteral("/com/example/Quibora_Test"),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    // Activate takes one map of platform data. The token travels under this key and must come out
    // as the signal's argument, just as the one given to activateRunning did.
    activate << QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("wl-7")}};
    // The answering object lives in this same process, so a blocking call could hold up the thread
    // that has to reply, until the 5000 ms ran out.
    QDBusPendingCall pending = connect("launcher").asyncCall(activate, 5000);
    ASSERT_TRUE(qbtest::waitUntil([&] { return pending.isFinished(); }));
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    ASSERT_TRUE(qbtest::waitUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[1][0].toString(), QStringLiteral("wl-7"));

    // The first ends: the next start is the first again.
    first.reset();
    // The second instance is still alive here. The claim can only succeed if its failed attempt
    // did not leave it waiting in line to inherit the name.
    qb::DBusSingleInstance third(connect("third"), kId);
    EXPECT_TRUE(third.claim());
}

TEST_F(SingleInstanceBus, OtherProgramsSteerTheTimerAndAreToldOfItsChanges) {
    qb::DBusSingleInstance running(connect("first"), kId);
    ASSERT_TRUE(running.claim());
    QSignalSpy commands(&running, &qb::SingleInstance::commandRequested);
    // State, kind, seconds left and today's count, in that order. This is also the baseline
    // against which the later "no change" call is compared.
    running.publishStatus({"running", "focus", 1499, 2});

    qb::DBusSingleInstance caller(connect("second"), kId);
    EXPECT_FALSE(caller.claim());
    EXPECT_TRUE(caller.isRunningElsewhere());
    for (const auto command :
         {qb::RemoteCommand::toggle, qb::RemoteCommand::reset, qb::RemoteCommand::skip})
        EXPECT_TRUE(caller.sendCommand(command));
    ASSERT_TRUE(qbtest::waitUntil([&] { return commands.size() == 3; }));
    // Index 2 is the last command sent, so this checks the order of arrival as well as the value.
    EXPECT_EQ(commands[2][0].value<qb::RemoteCommand>(), qb::RemoteCommand::skip);
    const auto status = caller.queryStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (qb::RemoteStatus{"running", "focus", 1499, 2}));
    // The text is compared whole, so the alphabetical key order and the lack of spaces are fixed
    // too.
    EXPECT_EQ(status->toJson(),
              R"({"kind":"focus","secondsLeft":1499,"state":"running","todayCount":2})");

    // A listener hears only what changed.
    QDBusConnection listener = connect("third");
    // The subscription must be in place before the next publishStatus, because the bus does not
    // replay signals to late listeners.
    ChangeRecorder recorder;
    ASSERT_TRUE(listener.connect(kId, "/com/example/Quibora_Test",
                                 "org.freedesktop.DBus.Properties", "PropertiesChanged", &recorder,
                                 SLOT(record(QString, QVariantMap, QStringList))));
    running.publishStatus({"running", "focus", 1499, 2}); // no change: no signal
    running.publishStatus({"running", "focus", 1498, 2});
    ASSERT_TRUE(qbtest::waitUntil([&] { return !recorder.changes.isEmpty(); }));
    // The condition never holds, so this just lets 200 ms pass: a surplus signal gets time to
    // arrive before the count is checked.
    qbtest::waitUntil([] { return false; }, 200);
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(recorder.interfaces[0], "com.quiboralabs.Quibora.Timer");
    // Only the step from 1499 to 1498 may appear; state, kind and count stayed the same and must
    // be absent from the map.
    EXPECT_EQ(recorder.changes[0], (QVariantMap{{"SecondsLeft", 1498}}));
}

TEST_F(SingleInstanceBus, MoreTimeIsAskedWithItsMinutesAndARefusalComesBackAsItsError) {
    qb::DBusSingleInstance running(connect("first"), kId);
    ASSERT_TRUE(running.claim());
    qb::DBusSingleInstance caller(connect("second"), kId);
    EXPECT_EQ(caller.sendExtend(5), QStringLiteral("Quibora cannot do that now")); // no handler
    QList<int> asked;
    running.extendHandler = [&](int minutes) {
        asked.append(minutes);
        // An empty string means the request was accepted; other text is the refusal and reaches
        // the caller word for word.
        return minutes == 5 ? QString() : QStringLiteral("not now");
    };
    EXPECT_EQ(caller.sendExtend(5), QString());
    EXPECT_EQ(caller.sendExtend(7), QStringLiteral("not now"));
    EXPECT_EQ(asked, (QList<int>{5, 7}));
    // The handler refers to asked, which is declared after running and so destroyed before it;
    // clearing the handler leaves no dangling reference.
    running.extendHandler = nullptr;
}

TEST(SingleInstance, WithoutASessionBusTheProgramRunsAlone) {
    qb::DBusSingleInstance alone(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), "none"), kId);
    // With no bus to arbitrate, claiming succeeds so the program can still start, while
    // activateRunning reports that nobody was reached.
    EXPECT_TRUE(alone.claim());
    EXPECT_FALSE(alone.activateRunning(QString()));
    QDBusConnection::disconnectFromBus("none");
}

} // namespace

#include "single_instance_test.moc"
