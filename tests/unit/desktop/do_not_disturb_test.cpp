// Silencing the desktop's notifications, against the real parts: the gsettings program on a
// settings file of the test's own (GLib's keyfile back end) for GNOME's setting, and a
// notification server with Inhibit on a private dbus-daemon.
#include "platform/do_not_disturb_dbus.h"
#include "platform/notifier_dbus.h"

#include "support/private_bus.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A notification server that offers Inhibit, and records every call with the caller's cookie.
class InhibitingNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList calls;
    uint nextCookie = 7;
    // The calls so far, also while the server answers on another thread.
    QStringList recorded() const {
        const QMutexLocker lock(&_mutex);
        return calls;
    }
    // When set, Inhibit's answer waits in `held` until the test sends it.
    bool holdReplies = false;
    QDBusMessage held;

public slots:
    uint Inhibit(const QString& app, const QString& reason, const QVariantMap&) {
        const QMutexLocker lock(&_mutex);
        calls << QStringLiteral("Inhibit %1 %2").arg(app, reason);
        const uint cookie = nextCookie++;
        if (holdReplies) {
            setDelayedReply(true);
            held = message().createReply(QVariantList{cookie});
        }
        return cookie;
    }
    void UnInhibit(uint cookie) {
        const QMutexLocker lock(&_mutex);
        calls << QStringLiteral("UnInhibit %1").arg(cookie);
    }

private:
    mutable QMutex _mutex;
};

// A server that keeps the hints of each notification.
class HintNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<QVariantMap> hints;
public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&,
                const QStringList&, const QVariantMap& h, int) {
        hints.append(h);
        return uint(hints.size());
    }
};

// A server without Inhibit.
class PlainNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

class QuietBus : public qbtest::PrivateBus {
protected:
    void serve(QObject& server) {
        QDBusConnection bus = connect(QStringLiteral("service"));
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    std::unique_ptr<qb::DesktopDoNotDisturb> make(const QString& desktop) {
        return std::make_unique<qb::DesktopDoNotDisturb>(connector(QStringLiteral("client")),
                                                         desktop, QStringLiteral("test.app"));
    }
    static bool ready(qb::DesktopDoNotDisturb& quiet) {
        QSignalSpy spy(&quiet, &qb::DoNotDisturb::ready);
        quiet.start();
        return qbtest::waitUntil([&] { return !spy.isEmpty(); });
    }
};

// GNOME's setting in a settings file of the test's own, which every gsettings program started
// meanwhile reads and writes.
class GnomeSetting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        _oldBackend = qgetenv("GSETTINGS_BACKEND");
        _oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
    void TearDown() override {
        restore("GSETTINGS_BACKEND", _oldBackend);
        restore("XDG_CONFIG_HOME", _oldConfig);
    }
    static QByteArray gsettings(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("gsettings"), args);
        EXPECT_TRUE(p.waitForFinished(5000));
        return p.readAllStandardOutput().trimmed();
    }
    static QByteArray banners() {
        return gsettings({"get", "org.gnome.desktop.notifications", "show-banners"});
    }
    static void setBanners(bool on) {
        gsettings(
            {"set", "org.gnome.desktop.notifications", "show-banners", on ? "true" : "false"});
    }
    std::unique_ptr<qb::DesktopDoNotDisturb> make() {
        // No bus: GNOME's setting needs none.
        auto quiet = std::make_unique<qb::DesktopDoNotDisturb>(
            [] { return QDBusConnection(QString()); }, QStringLiteral("ubuntu:GNOME"),
            QStringLiteral("test.app"));
        QSignalSpy spy(quiet.get(), &qb::DoNotDisturb::ready);
        quiet->start();
        EXPECT_TRUE(qbtest::waitUntil([&] { return !spy.isEmpty(); }));
        EXPECT_EQ(quiet->way(), qb::DesktopDoNotDisturb::Way::DesktopSetting);
        return quiet;
    }
    // Waits until the silencer has nothing left to do and says what it told last.
    static std::optional<bool> settled(QSignalSpy& told, qsizetype count) {
        if (!qbtest::waitUntil([&] { return told.size() >= count; }))
            return std::nullopt;
        return told.last().at(0).toBool();
    }

    QTemporaryDir dir;

private:
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray _oldBackend;
    QByteArray _oldConfig;
};

TEST_F(GnomeSetting, BannersGoOffWhileSilencedAndComeBackOnlyWhereTheUserLeftThemOff) {
    struct Case {
        const char* what;
        bool before;       // the user's setting before focus
        int userMeanwhile; // -1 nothing, else what the user set during focus
        QByteArray afterSilence;
        QByteArray afterRestore;
        QList<bool> told; // leftSilenced, in order
    };
    const Case cases[] = {
        {"banners on", true, -1, "false", "true", {true, false}},
        {"the user had them off already", false, -1, "false", "false", {}},
        {"the user switched them on during focus", true, 1, "false", "true", {true, false}},
        {"the user switched them on and off again", true, 0, "false", "true", {true, false}},
    };
    for (const Case& c : cases) {
        setBanners(c.before);
        auto quiet = make();
        QSignalSpy told(quiet.get(), &qb::DoNotDisturb::leftSilenced);
        quiet->silence();
        if (c.before) {
            ASSERT_TRUE(qbtest::waitUntil([&] { return banners() == "false"; })) << c.what;
        }
        EXPECT_EQ(banners(), c.afterSilence) << c.what;
        if (c.userMeanwhile >= 0) {
            setBanners(true);
            if (c.userMeanwhile == 0)
                setBanners(false);
        }
        quiet->restore();
        if (!c.told.isEmpty()) {
            ASSERT_EQ(settled(told, c.told.size()), c.told.last()) << c.what;
        } else {
            qbtest::waitUntil([] { return false; }, 300);
        }
        EXPECT_EQ(banners(), c.afterRestore) << c.what;
        QList<bool> seen;
        for (const QList<QVariant>& t : told)
            seen << t.at(0).toBool();
        EXPECT_EQ(seen, c.told) << c.what;
    }
}

TEST_F(GnomeSetting, AtTheEndTheBannersAreBackBeforeTheCallReturns) {
    setBanners(true);
    auto quiet = make();
    QSignalSpy told(quiet.get(), &qb::DoNotDisturb::leftSilenced);
    quiet->silence();
    ASSERT_TRUE(qbtest::waitUntil([&] { return banners() == "false"; }));
    quiet->restoreNow();
    EXPECT_EQ(banners(), "true");
    EXPECT_EQ(told.size(), 2);

    // A silence still on its way when the program ends is undone as well.
    auto again = make();
    again->silence();
    again.reset();
    EXPECT_EQ(banners(), "true");
}

TEST_F(GnomeSetting, WhatAKilledRunLeftOffComesBackUnlessTheUserSwitchedItOn) {
    for (const bool leftOff : {true, false}) {
        setBanners(!leftOff);
        auto quiet = make();
        QSignalSpy told(quiet.get(), &qb::DoNotDisturb::leftSilenced);
        quiet->restoreLeftOver();
        ASSERT_EQ(settled(told, 1), false) << leftOff;
        EXPECT_EQ(banners(), "true") << leftOff;
    }
}

TEST_F(QuietBus, ElsewhereTheServersInhibitionIsTakenAndGivenBack) {
    InhibitingNotifications server;
    serve(server);
    auto quiet = make(QStringLiteral("KDE"));
    ASSERT_TRUE(ready(*quiet));
    ASSERT_TRUE(quiet->available());
    EXPECT_EQ(quiet->way(), qb::DesktopDoNotDisturb::Way::Inhibit);

    quiet->silence();
    ASSERT_TRUE(qbtest::waitUntil([&] { return server.calls.size() == 1; }));
    quiet->restore();
    ASSERT_TRUE(qbtest::waitUntil([&] { return server.calls.size() == 2; }));
    EXPECT_EQ(server.calls, (QStringList{"Inhibit test.app Focusing", "UnInhibit 7"}));

    // Given back while the server's answer is on its way: the cookie is returned once it comes.
    server.holdReplies = true;
    quiet->silence();
    ASSERT_TRUE(qbtest::waitUntil([&] { return server.calls.size() == 3; }));
    quiet->restore();
    qbtest::drainEvents();
    EXPECT_EQ(server.calls.size(), 3);
    ASSERT_TRUE(connect(QStringLiteral("service")).send(server.held));
    ASSERT_TRUE(qbtest::waitUntil([&] { return server.calls.size() == 4; }));
    EXPECT_EQ(server.calls.last(), "UnInhibit 8");
}

TEST_F(QuietBus, AtTheEndTheInhibitionIsGivenBackBeforeTheCallReturns) {
    // The server answers from a thread of its own, as another program would while this one
    // waits.
    InhibitingNotifications server;
    QThread thread;
    server.moveToThread(&thread);
    thread.start();
    serve(server);
    auto quiet = make(QStringLiteral("KDE"));
    ASSERT_TRUE(ready(*quiet));
    // Ended right after the start: the cookie may still be on its way.
    quiet->silence();
    quiet->restoreNow();
    EXPECT_EQ(server.recorded().join(QLatin1Char(';')).toStdString(),
              "Inhibit test.app Focusing;UnInhibit 7");
    thread.quit();
    thread.wait();
}

TEST_F(QuietBus, TheEndOfFocusIsCriticalSoASilencedDesktopStillShowsIt) {
    HintNotifications server;
    serve(server);
    qb::DBusNotifier notifier(connect(QStringLiteral("client")), QStringLiteral("Quibora"),
                              QStringLiteral("test.app"));
    notifier.show({QStringLiteral("Done"), QStringLiteral("Next"), QString(), QString(), false});
    notifier.show({QStringLiteral("Done"), QStringLiteral("Next"), QString(), QString(), true});
    ASSERT_TRUE(qbtest::waitUntil([&] { return server.hints.size() == 2; }));
    EXPECT_FALSE(server.hints[0].contains(QStringLiteral("urgency")));
    EXPECT_EQ(server.hints[1].value(QStringLiteral("urgency")).toInt(), 2);
}

TEST_F(QuietBus, NoWayWithoutInhibitOrWithoutAServer) {
    {
        auto quiet = make(QStringLiteral("XFCE"));
        ASSERT_TRUE(ready(*quiet));
        EXPECT_FALSE(quiet->available());
    }
    PlainNotifications server;
    serve(server);
    auto quiet = make(QStringLiteral("XFCE"));
    ASSERT_TRUE(ready(*quiet));
    EXPECT_FALSE(quiet->available());
    EXPECT_EQ(quiet->way(), qb::DesktopDoNotDisturb::Way::None);
}

} // namespace

#include "do_not_disturb_test.moc"
