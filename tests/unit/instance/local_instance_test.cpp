// The local-socket door (the control channel on Windows) against a real QLocalServer: here a
// Unix socket, two "starts" being two objects of this process.
#include "platform/single_instance_local.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString uniqueName() {
    return QStringLiteral("qb-local-test-%1").arg(QCoreApplication::applicationPid());
}

// What a raw client gets for one line it sends.
QByteArray rawAnswer(const QString& name, const QByteArray& line) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(2000))
        return "no connection";
    socket.write(line);
    socket.flush();
    QByteArray got;
    qbtest::waitUntil([&] {
        if (socket.isReadable())
            got += socket.readAll();
        return got.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
    });
    return got;
}

TEST(LocalInstance, NamesAreOneAUserAndKeepNamesThatReadAlikeApart) {
    const QString plain = qb::LocalSingleInstance::serverNameFor("com.example.App", "ada");
    EXPECT_TRUE(plain.startsWith("com.example.App.ada-")) << plain.toStdString();
    EXPECT_EQ(plain, qb::LocalSingleInstance::serverNameFor("com.example.App", "ada"));
    // Characters that a pipe or socket name should not hold are replaced, the hash tells apart.
    const QString spaced = qb::LocalSingleInstance::serverNameFor("com.example.App", "a b\\c");
    EXPECT_TRUE(spaced.startsWith("com.example.App.a_b_c-")) << spaced.toStdString();
    EXPECT_NE(spaced, qb::LocalSingleInstance::serverNameFor("com.example.App", "a_b_c"));
    EXPECT_NE(plain, qb::LocalSingleInstance::serverNameFor("com.example.App", "bob"));
    EXPECT_TRUE(
        qb::LocalSingleInstance::serverNameFor("com.example.App", "ada", "2").endsWith(".2"));
}

TEST(LocalInstance, ASecondStartFindsTheFirstAsksItToShowAndSteersTheTimer) {
    const QString name = uniqueName();
    auto first = std::make_unique<qb::LocalSingleInstance>(name);
    ASSERT_TRUE(first->claim());
    QSignalSpy asked(first.get(), &qb::SingleInstance::activateRequested);
    QSignalSpy commands(first.get(), &qb::SingleInstance::commandRequested);
    first->publishStatus({"running", "focus", 1499, 2});

    qb::LocalSingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.isRunningElsewhere());
    int before = 0;
    second.beforeActivate = [&] { ++before; };
    EXPECT_TRUE(second.activateRunning(QStringLiteral("token-1")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("token-1"));
    EXPECT_EQ(before, 1);

    for (const auto command :
         {qb::RemoteCommand::toggle, qb::RemoteCommand::reset, qb::RemoteCommand::skip})
        EXPECT_TRUE(second.sendCommand(command));
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands[0][0].value<qb::RemoteCommand>(), qb::RemoteCommand::toggle);
    EXPECT_EQ(commands[2][0].value<qb::RemoteCommand>(), qb::RemoteCommand::skip);
    const auto status = second.queryStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (qb::RemoteStatus{"running", "focus", 1499, 2}));

    // More time: no handler refuses, a refusal's reason comes back on one line.
    EXPECT_EQ(second.sendExtend(5), QStringLiteral("Quibora cannot do that now"));
    QList<int> extended;
    first->extendHandler = [&](int minutes) {
        extended.append(minutes);
        return minutes == 5 ? QString() : QStringLiteral("not\nnow");
    };
    EXPECT_EQ(second.sendExtend(5), QString());
    EXPECT_EQ(second.sendExtend(7), QStringLiteral("not now"));
    EXPECT_EQ(extended, (QList<int>{5, 7}));

    // The first ends: nobody answers, and the next start is the first again.
    first.reset();
    EXPECT_FALSE(second.isRunningElsewhere());
    EXPECT_FALSE(second.sendCommand(qb::RemoteCommand::toggle));
    EXPECT_FALSE(second.queryStatus());
    EXPECT_FALSE(second.sendExtend(5));
    qb::LocalSingleInstance third(name);
    EXPECT_TRUE(third.claim());
}

TEST(LocalInstance, StrangeRequestsAreRefusedAndOnlyTheUserMayConnect) {
    const QString name = uniqueName() + QStringLiteral("-raw");
    qb::LocalSingleInstance running(name);
    ASSERT_TRUE(running.claim());
    QSignalSpy commands(&running, &qb::SingleInstance::commandRequested);
    running.extendHandler = [](int) { return QString(); };
    for (const QByteArray line : {"bogus\n", "toggle now\n", "extend five\n", "\n"})
        EXPECT_EQ(rawAnswer(name, line), "unknown\n") << line.toStdString();
    EXPECT_EQ(rawAnswer(name, "ping\r\n"), "ok\n");
    // A line that never ends is cut off without an answer.
    EXPECT_EQ(rawAnswer(name, QByteArray(4096, 'x')), "");
    EXPECT_EQ(commands.size(), 0);
    // The socket is the user's alone (on Windows the pipe's access list names only the user).
    const QFileInfo socketFile(QDir(QDir::tempPath()).filePath(name));
    ASSERT_TRUE(socketFile.exists());
    EXPECT_EQ(socketFile.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());

    // A socket file left by a program that ended without closing it does not keep the next
    // start from being the first.
    QLocalServer stale;
    const QString staleName = uniqueName() + QStringLiteral("-stale");
    ASSERT_TRUE(stale.listen(staleName));
    const QString path = stale.fullServerName();
    stale.close();
    QFile(path).open(QIODevice::WriteOnly); // the file stays, nobody listens
    qb::LocalSingleInstance next(staleName);
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.isRunningElsewhere()); // it answers itself now
}

} // namespace
