#pragma once

#include "single_instance.h"

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace qb {

// The program's door on a local socket through QLocalServer: a named pipe on Windows (where it
// is the program's control channel), a Unix socket elsewhere (where the tests drive it). Only
// the user who started the program may connect.
//
// One request a connection, one line each way:
//   ping                  -> ok
//   activate [TOKEN]      -> ok                 (activateRequested)
//   toggle | reset | skip -> ok                 (commandRequested)
//   status                -> ok {"state":…}     (the last publishStatus, RemoteStatus::toJson)
//   extend MINUTES        -> ok | refused REASON
//   anything else         -> unknown
class LocalSingleInstance final : public SingleInstance {
    Q_OBJECT
public:
    explicit LocalSingleInstance(QString serverName, QObject* parent = nullptr);
    ~LocalSingleInstance() override;

    // Listens under the name unless another instance answers there. A name that cannot be
    // listened on leaves this process running alone, without a door.
    bool claim() override;
    bool activateRunning(const QString& activationToken) override;
    bool isRunningElsewhere() override;
    bool sendCommand(RemoteCommand command) override;
    std::optional<RemoteStatus> queryStatus() override;
    std::optional<QString> sendExtend(int minutes) override;
    void publishStatus(const RemoteStatus& status) override;

    // Called before an activation request is sent (on Windows: lets the running program take
    // the foreground, which only the process the user just started may hand on).
    std::function<void()> beforeActivate;

    // The name for a program and a user (and a login session, where there are several): named
    // pipes share one namespace among all the users of a Windows machine. The user's name is
    // kept readable where it is plain, and a hash of it keeps two names that read alike apart.
    static QString serverNameFor(const QString& appId, const QString& userName,
                                 const QString& session = {});

    // How long a caller waits for the running program's answer.
    static constexpr int kAnswerTimeoutMs = 5000;

private:
    // The answer line to one request, without its line end; nothing when none came.
    std::optional<QByteArray> request(const QByteArray& line);
    void serve(QLocalSocket* client);
    QByteArray answer(const QByteArray& line);

    QString _name;
    QLocalServer* _server = nullptr;
    RemoteStatus _status{QStringLiteral("ready"), QStringLiteral("focus"), 0, 0};
};

} // namespace qb
