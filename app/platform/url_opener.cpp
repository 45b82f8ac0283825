#include "url_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace qb {

XdgUrlOpener::XdgUrlOpener(QString openProgram, QString mimeProgram, QObject* parent)
    : QObject(parent), _openProgram(std::move(openProgram)), _mimeProgram(std::move(mimeProgram)) {}

XdgUrlOpener::~XdgUrlOpener() {
    // A launcher still waiting for its handler is ended with us; nobody is told any more.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        process->disconnect(this);
}

namespace {

// The scheme of an address, lower case; empty when it has none a handler could be named for.
QString schemeOf(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto match = scheme.match(address);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

} // namespace

void XdgUrlOpener::open(const QString& address, Done done) {
    const QString scheme = schemeOf(address);
    if (scheme.isEmpty() || address.startsWith(QLatin1Char('-'))) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            if (done)
                done(false);
        });
        return;
    }
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        launch(address, std::move(done));
        return;
    }
    queryHandler(scheme, [this, address, done = std::move(done)](bool handled) {
        if (handled)
            launch(address, done);
        else if (done)
            done(false);
    });
}

void XdgUrlOpener::queryHandler(const QString& scheme, std::function<void(bool)> answer) {
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto answered = std::make_shared<bool>(false);
    auto reply = [answer = std::move(answer), answered, process](bool handled) {
        if (*answered)
            return;
        *answered = true;
        process->deleteLater();
        answer(handled);
    };
    connect(process, &QProcess::finished, this,
            [process, reply](int exitCode, QProcess::ExitStatus status) {
                const QByteArray handler = process->readAllStandardOutput().trimmed();
                reply(status == QProcess::NormalExit && exitCode == 0 && !handler.isEmpty());
            });
    connect(process, &QProcess::errorOccurred, this, [reply](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            reply(false);
    });
    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [reply] { reply(false); });
    deadline->start(kQueryTimeoutMs);
    process->start(_mimeProgram, {QStringLiteral("query"), QStringLiteral("default"),
                                  QStringLiteral("x-scheme-handler/") + scheme});
}

void XdgUrlOpener::launch(const QString& address, Done done) {
    auto* process = new QProcess(this);
    // Whatever the handler prints is not ours to log or to keep in memory.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto answered = std::make_shared<bool>(false);
    auto answer = [done = std::move(done), answered](bool opened) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(opened);
    };
    auto* settle = new QTimer(process);
    settle->setSingleShot(true);
    connect(settle, &QTimer::timeout, this, [answer] { answer(true); });
    connect(process, &QProcess::finished, this,
            [process, answer](int exitCode, QProcess::ExitStatus status) {
                answer(status == QProcess::NormalExit && exitCode == 0);
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        answer(false);
        process->deleteLater();
    });
    process->start(_openProgram, {address});
    settle->start(kSettleMs);
}

void DesktopServicesUrlOpener::open(const QString& address, Done done) {
    const bool opened = QDesktopServices::openUrl(QUrl(address));
    if (done)
        QTimer::singleShot(0, this, [done = std::move(done), opened] { done(opened); });
}

std::unique_ptr<UrlOpener> createPlatformUrlOpener() {
#if defined(Q_OS_LINUX)
    return std::make_unique<XdgUrlOpener>();
#else
    return std::make_unique<DesktopServicesUrlOpener>();
#endif
}

} // namespace qb
