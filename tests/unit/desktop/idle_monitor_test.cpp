// The desktop's idle time over D-Bus, against stand-ins on a private bus: the first way that
// answers is kept (GNOME's idle monitor, then the screen saver's), each in its own units, and
// GNOME's watch for the next input fires once, for its own id, even when the input comes before
// the watch's id does; a refused watch says so.
#include "platform/idle_monitor_dbus.h"

#include "support/private_bus.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

class StandInMutter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    quint64 idle = 0;
    bool refuseWatches = false;
    // The next watch's id goes out only when the test sends `held`.
    bool holdReplies = false;
    QDBusMessage held;
    uint nextId = 40;

public slots:
    quint64 GetIdletime() { return idle; }
    uint AddUserActiveWatch() {
        if (refuseWatches) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("no"));
            return 0;
        }
        const uint id = ++nextId;
        if (holdReplies) {
            setDelayedReply(true);
            held = message().createReply(QVariantList{id});
        }
        return id;
    }
};

class StandInSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint GetSessionIdleTime() { return 61'500; }
};

class IdleBus : public qbtest::PrivateBus {
protected:
    void serve(QObject& server, const QString& path, const QString& name) {
        QDBusConnection bus = connect(QStringLiteral("service"));
        ASSERT_TRUE(bus.registerObject(path, &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(name));
    }
    void fire(uint id) {
        QDBusMessage msg =
            QDBusMessage::createSignal(kMutterPath, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                       QStringLiteral("WatchFired"));
        msg << id;
        connect(QStringLiteral("service")).send(msg);
    }
    std::unique_ptr<qb::DBusIdleMonitor> ready() {
        auto monitor =
            std::make_unique<qb::DBusIdleMonitor>(connector(QStringLiteral("client")), nullptr);
        QSignalSpy spy(monitor.get(), &qb::IdleMonitor::ready);
        monitor->start();
        EXPECT_TRUE(qbtest::waitUntil([&] { return !spy.isEmpty(); }));
        return monitor;
    }
    static qint64 ask(qb::IdleMonitor& monitor) {
        QSignalSpy spy(&monitor, &qb::IdleMonitor::idleTime);
        monitor.query();
        // Where nothing answers, nothing comes: no wait for it.
        if (!monitor.available())
            qbtest::drainEvents();
        else
            qbtest::waitUntil([&] { return !spy.isEmpty(); });
        if (spy.isEmpty())
            return -1;
        return spy.first().first().toLongLong();
    }
};

TEST_F(IdleBus, TheFirstWayThatAnswersIsKeptInItsOwnUnits) {
    using Way = qb::DBusIdleMonitor::Way;
    StandInMutter mutter;
    StandInSaver saver;
    for (const int served : {0, 1, 2}) {
        SCOPED_TRACE(served);
        if (served == 1)
            serve(saver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                  QStringLiteral("org.freedesktop.ScreenSaver"));
        if (served == 2)
            serve(mutter, kMutterPath, QStringLiteral("org.gnome.Mutter.IdleMonitor"));
        auto monitor = ready();
        const Way expected[] = {Way::none, Way::screenSaver, Way::mutter};
        EXPECT_EQ(monitor->way(), expected[served]);
        EXPECT_EQ(monitor->available(), served > 0);
        mutter.idle = 90'000;
        const qint64 answers[] = {-1, 61'500, 90'000};
        EXPECT_EQ(ask(*monitor), answers[served]);
        // Only GNOME's tells of the next input by itself.
        EXPECT_EQ(monitor->watchNextInput(), served == 2);
    }
}

TEST_F(IdleBus, GnomesWatchFiresOnceForItsOwnIdEvenBeforeItsIdCame) {
    StandInMutter mutter;
    serve(mutter, kMutterPath, QStringLiteral("org.gnome.Mutter.IdleMonitor"));
    auto monitor = ready();
    QSignalSpy active(monitor.get(), &qb::IdleMonitor::userActive);
    ASSERT_TRUE(monitor->watchNextInput());
    ASSERT_TRUE(qbtest::waitUntil([&] { return mutter.nextId == 41; }));
    qbtest::drainEvents();
    fire(7); // someone else's
    fire(41);
    ASSERT_TRUE(qbtest::waitUntil([&] { return active.size() == 1; }));
    fire(41); // fired already
    qbtest::drainEvents();
    EXPECT_EQ(active.size(), 1);

    // The input comes before the reply that names the watch.
    mutter.holdReplies = true;
    ASSERT_TRUE(monitor->watchNextInput());
    ASSERT_TRUE(
        qbtest::waitUntil([&] { return mutter.held.type() == QDBusMessage::ReplyMessage; }));
    fire(42);
    qbtest::drainEvents();
    connect(QStringLiteral("service")).send(mutter.held);
    ASSERT_TRUE(qbtest::waitUntil([&] { return active.size() == 2; }));

    mutter.holdReplies = false;
    mutter.refuseWatches = true;
    QSignalSpy failed(monitor.get(), &qb::IdleMonitor::watchFailed);
    ASSERT_TRUE(monitor->watchNextInput());
    ASSERT_TRUE(qbtest::waitUntil([&] { return !failed.isEmpty(); }));
    EXPECT_FALSE(monitor->watchNextInput()); // asked once a minute from now on
}

} // namespace

#include "idle_monitor_test.moc"
