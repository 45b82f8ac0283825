#include "single_instance_local.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

namespace qb {

namespace {

// A request is a word and perhaps a short argument; anything longer is not one of ours.
constexpr qint64 kLongestLine = 1024;

QByteArray oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.toUtf8();
}

std::optional<RemoteStatus> statusFromJson(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    return RemoteStatus{o.value(QStringLiteral("state")).toString(),
                        o.value(QStringLiteral("kind")).toString(),
                        o.value(QStringLiteral("secondsLeft")).toInt(),
                        o.value(QStringLiteral("todayCount")).toInt()};
}

} // namespace

LocalSingleInstance::LocalSingleInstance(QString serverName, QObject* parent)
    : SingleInstance(parent), _name(std::move(serverName)) {}

LocalSingleInstance::~LocalSingleInstance() = default;

QString LocalSingleInstance::serverNameFor(const QString& appId, const QString& userName,
                                           const QString& session) {
    static const QRegularExpression notPlain(QStringLiteral("[^A-Za-z0-9_-]"));
    QString readable = userName;
    readable.replace(notPlain, QStringLiteral("_"));
    const QByteArray hash =
        QCryptographicHash::hash(userName.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    QString name =
        appId + QLatin1Char('.') + readable.left(32) + QLatin1Char('-') + QString::fromLatin1(hash);
    if (!session.isEmpty())
        name += QLatin1Char('.') + session;
    return name;
}

bool LocalSingleInstance::claim() {
    if (_server)
        return true;
    if (request("ping") == QByteArray("ok"))
        return false;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(_name)) {
        // A socket file left behind by a program that ended without closing it (Unix): nobody
        // answered there, so it is taken over.
        QLocalServer::removeServer(_name);
        if (!server->listen(_name)) {
            delete server;
            return true;
        }
    }
    _server = server;
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = _server->nextPendingConnection())
            serve(client);
    });
    return true;
}

void LocalSingleInstance::serve(QLocalSocket* client) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    // A caller that connects and says nothing is let go.
    QTimer::singleShot(kAnswerTimeoutMs, client, [client] { client->abort(); });
    const auto read = [this, client] {
        if (!client->canReadLine()) {
            if (client->bytesAvailable() > kLongestLine)
                client->abort();
            return;
        }
        const QByteArray line = client->readLine(kLongestLine).trimmed();
        client->write(answer(line) + '\n');
        client->disconnectFromServer();
    };
    connect(client, &QLocalSocket::readyRead, this, read);
    // The request may have come with the connection.
    if (client->bytesAvailable() > 0)
        read();
}

QByteArray LocalSingleInstance::answer(const QByteArray& line) {
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
    if (word == "ping")
        return "ok";
    if (word == "activate") {
        emit activateRequested(QString::fromUtf8(argument));
        return "ok";
    }
    const std::pair<const char*, RemoteCommand> commands[] = {{"toggle", RemoteCommand::toggle},
                                                              {"reset", RemoteCommand::reset},
                                                              {"skip", RemoteCommand::skip}};
    for (const auto& [name, command] : commands) {
        if (word == name && argument.isEmpty()) {
            emit commandRequested(command);
            return "ok";
        }
    }
    if (word == "status" && argument.isEmpty())
        return "ok " + _status.toJson();
    if (word == "extend") {
        bool isNumber = false;
        const int minutes = argument.toInt(&isNumber);
        if (!isNumber)
            return "unknown";
        const QString refusal = answerExtend(minutes);
        return refusal.isEmpty() ? QByteArray("ok") : "refused " + oneLine(refusal);
    }
    return "unknown";
}

std::optional<QByteArray> LocalSingleInstance::request(const QByteArray& line) {
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray received;
    bool done = false;
    const auto finish = [&] {
        done = true;
        loop.quit();
    };
    const auto take = [&] {
        if (socket.isReadable())
            received += socket.readAll();
        if (received.contains('\n') || received.size() > kLongestLine)
            finish();
    };
    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(line + '\n'); });
    connect(&socket, &QLocalSocket::readyRead, &loop, take);
    connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
        take();
        finish();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError e) {
        // The server closing after its answer is the usual end, not a failure.
        if (e == QLocalSocket::PeerClosedError)
            take();
        finish();
    });
    socket.connectToServer(_name);
    if (!done) {
        // Turning the event loop lets a caller in this same process (a test) be answered.
        QTimer::singleShot(kAnswerTimeoutMs, &loop, finish);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (socket.isReadable())
        received += socket.readAll();
    const qsizetype end = received.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    return received.left(end).trimmed();
}

bool LocalSingleInstance::activateRunning(const QString& activationToken) {
    if (beforeActivate)
        beforeActivate();
    QByteArray line = "activate";
    if (!activationToken.isEmpty())
        line += ' ' + oneLine(activationToken);
    return request(line) == QByteArray("ok");
}

bool LocalSingleInstance::isRunningElsewhere() {
    return request("ping") == QByteArray("ok");
}

bool LocalSingleInstance::sendCommand(RemoteCommand command) {
    const char* word = command == RemoteCommand::toggle  ? "toggle"
                       : command == RemoteCommand::reset ? "reset"
                                                         : "skip";
    return request(word) == QByteArray("ok");
}

std::optional<RemoteStatus> LocalSingleInstance::queryStatus() {
    const std::optional<QByteArray> reply = request("status");
    if (!reply || !reply->startsWith("ok "))
        return std::nullopt;
    return statusFromJson(reply->mid(3));
}

std::optional<QString> LocalSingleInstance::sendExtend(int minutes) {
    const std::optional<QByteArray> reply = request("extend " + QByteArray::number(minutes));
    if (reply == QByteArray("ok"))
        return QString();
    if (reply && reply->startsWith("refused "))
        return QString::fromUtf8(reply->mid(8));
    return std::nullopt;
}

void LocalSingleInstance::publishStatus(const RemoteStatus& status) {
    _status = status;
}

} // namespace qb
