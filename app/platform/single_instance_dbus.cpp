#include "single_instance_dbus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>

namespace qb {

namespace {

constexpr int kInstanceCallTimeoutMs = 5000;
const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");

QString tokenOf(const QVariantMap& platformData) {
    // Wayland launchers pass an xdg-activation token, X11 ones a startup-notification id.
    const QString token = platformData.value(QStringLiteral("activation-token")).toString();
    return token.isEmpty() ? platformData.value(QStringLiteral("desktop-startup-id")).toString()
                           : token;
}

// Waits for the reply with the event loop turning, so that a caller in the same process (a test)
// can be answered. Not QDBusConnection::call(…, QDBus::BlockWithGui): in Qt 6.4 it misses a reply
// that lands before it starts waiting, and then waits forever (its timeout has already passed).
// The watcher reports a call that has already finished too.
QDBusMessage callAndWait(const QDBusConnection& bus, const QDBusMessage& call) {
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kInstanceCallTimeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // A backstop only: the bus ends the call with an error at its timeout.
        QTimer::singleShot(kInstanceCallTimeoutMs + 1000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!watcher.isFinished())
        return QDBusMessage::createError(QDBusError::NoReply, QStringLiteral("no reply"));
    return watcher.reply();
}

} // namespace

// The standard interface that desktops and launchers use to bring an application forward. The
// program opens no files and has no actions, so Open and ActivateAction only show the window.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    ApplicationAdaptor(QObject* exported, SingleInstance& owner)
        : QDBusAbstractAdaptor(exported), _owner(owner) {}

public slots:
    void Activate(const QVariantMap& platformData) {
        emit _owner.activateRequested(tokenOf(platformData));
    }
    void Open(const QStringList&, const QVariantMap& platformData) { Activate(platformData); }
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData) {
        Activate(platformData);
    }

private:
    SingleInstance& _owner;
};

// The timer's control interface, for keyboard shortcuts, scripts and panel applets.
class TimerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quiboralabs.Quibora.Timer")
    Q_PROPERTY(QString State READ state)
    Q_PROPERTY(QString Kind READ kind)
    Q_PROPERTY(int SecondsLeft READ secondsLeft)
    Q_PROPERTY(int TodayCount READ todayCount)
public:
    TimerAdaptor(QObject* exported, DBusSingleInstance& owner)
        : QDBusAbstractAdaptor(exported), _owner(owner) {}

    QString state() const { return _owner.status().state; }
    QString kind() const { return _owner.status().kind; }
    int secondsLeft() const { return _owner.status().secondsLeft; }
    int todayCount() const { return _owner.status().todayCount; }

public slots:
    void Toggle() { emit _owner.commandRequested(RemoteCommand::toggle); }
    void Reset() { emit _owner.commandRequested(RemoteCommand::reset); }
    void Skip() { emit _owner.commandRequested(RemoteCommand::skip); }
    void Extend(int minutes, const QDBusMessage& message) {
        const QString refusal = _owner.answerExtend(minutes);
        if (refusal.isEmpty())
            return;
        message.setDelayedReply(true);
        _owner._bus.send(message.createErrorReply(
            QString::fromLatin1(DBusSingleInstance::kExtendRefused), refusal));
    }

private:
    DBusSingleInstance& _owner;
};

DBusSingleInstance::DBusSingleInstance(QDBusConnection bus, QString appId, QObject* parent)
    : SingleInstance(parent), _bus(std::move(bus)), _appId(std::move(appId)) {}

DBusSingleInstance::~DBusSingleInstance() {
    if (_owner) {
        _bus.unregisterObject(objectPath(_appId));
        _bus.unregisterService(_appId);
    }
}

QString DBusSingleInstance::objectPath(const QString& appId) {
    QString path = QLatin1Char('/') + appId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_/]"));
    path.replace(notAllowed, QStringLiteral("_"));
    return path;
}

bool DBusSingleInstance::claim() {
    if (_owner)
        return true;
    if (!_bus.isConnected() || !_bus.interface())
        return true;
    // The object first, so that a later start that sees the name always finds it.
    if (!_exported) {
        _exported = new QObject(this);
        // Add the adaptors of further interfaces here; each becomes callable on the object.
        new ApplicationAdaptor(_exported, *this);
        new TimerAdaptor(_exported, *this);
    }
    const QString path = objectPath(_appId);
    if (!_bus.registerObject(path, _exported, QDBusConnection::ExportAdaptors))
        return true;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        _bus.interface()->registerService(_appId, QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        // The bus refused the name for another reason than its owner: run alone.
        _bus.unregisterObject(path);
        return true;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        _bus.unregisterObject(path);
        return false;
    }
    _owner = true;
    return true;
}

bool DBusSingleInstance::activateRunning(const QString& activationToken) {
    if (!_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        _appId, objectPath(_appId), kApplicationInterface, QStringLiteral("Activate"));
    QVariantMap platformData;
    if (!activationToken.isEmpty()) {
        platformData.insert(QStringLiteral("desktop-startup-id"), activationToken);
        platformData.insert(QStringLiteral("activation-token"), activationToken);
    }
    call << platformData;
    return callAndWait(_bus, call).type() == QDBusMessage::ReplyMessage;
}

bool DBusSingleInstance::isRunningElsewhere() {
    if (!_bus.isConnected() || !_bus.interface())
        return false;
    const QDBusReply<bool> reply = _bus.interface()->isServiceRegistered(_appId);
    return reply.isValid() && reply.value();
}

bool DBusSingleInstance::sendCommand(RemoteCommand command) {
    if (!_bus.isConnected())
        return false;
    const char* method = command == RemoteCommand::toggle  ? "Toggle"
                         : command == RemoteCommand::reset ? "Reset"
                                                           : "Skip";
    const QDBusMessage call = QDBusMessage::createMethodCall(_appId, objectPath(_appId),
                                                             QString::fromLatin1(kTimerInterface),
                                                             QString::fromLatin1(method));
    return callAndWait(_bus, call).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> DBusSingleInstance::sendExtend(int minutes) {
    if (!_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        _appId, objectPath(_appId), QString::fromLatin1(kTimerInterface), QStringLiteral("Extend"));
    call << minutes;
    const QDBusMessage reply = callAndWait(_bus, call);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return QString();
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String(kExtendRefused))
        return reply.errorMessage();
    return std::nullopt;
}

std::optional<RemoteStatus> DBusSingleInstance::queryStatus() {
    if (!_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        _appId, objectPath(_appId), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    call << QString::fromLatin1(kTimerInterface);
    const QDBusReply<QVariantMap> reply = callAndWait(_bus, call);
    if (!reply.isValid())
        return std::nullopt;
    const QVariantMap p = reply.value();
    return RemoteStatus{p.value(QStringLiteral("State")).toString(),
                        p.value(QStringLiteral("Kind")).toString(),
                        p.value(QStringLiteral("SecondsLeft")).toInt(),
                        p.value(QStringLiteral("TodayCount")).toInt()};
}

void DBusSingleInstance::publishStatus(const RemoteStatus& status) {
    if (status == _status)
        return;
    QVariantMap changed;
    if (status.state != _status.state)
        changed.insert(QStringLiteral("State"), status.state);
    if (status.kind != _status.kind)
        changed.insert(QStringLiteral("Kind"), status.kind);
    if (status.secondsLeft != _status.secondsLeft)
        changed.insert(QStringLiteral("SecondsLeft"), status.secondsLeft);
    if (status.todayCount != _status.todayCount)
        changed.insert(QStringLiteral("TodayCount"), status.todayCount);
    _status = status;
    if (!_owner)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath(_appId), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kTimerInterface) << changed << QStringList();
    _bus.send(signal);
}

std::unique_ptr<SingleInstance> createPlatformSingleInstance(const QString& appId) {
    return std::make_unique<DBusSingleInstance>(QDBusConnection::sessionBus(), appId);
}

} // namespace qb

#include "single_instance_dbus.moc"
