#pragma once

#include "support/test_support.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace qbtest {

// A dbus-daemon of the test's own, started before each test and killed after it. Connections
// are named: one name is one client of the bus, as another program would be, and every named
// connection is dropped at the end so the next test's names start afresh.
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
        for (const QString& name : std::as_const(_names))
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }

    // The connection of this name; the same one on every call.
    QDBusConnection connect(const QString& name) {
        remember(name);
        return QDBusConnection::connectToBus(address, name);
    }
    // That connection fetched when called, for the services that take a way to reach the bus.
    std::function<QDBusConnection()> connector(const QString& name) {
        remember(name);
        const QString a = address;
        return [a, name] { return QDBusConnection::connectToBus(a, name); };
    }

    QProcess daemon;
    QString address;

private:
    void remember(const QString& name) {
        if (!_names.contains(name))
            _names.append(name);
    }
    QStringList _names;
};

} // namespace qbtest
