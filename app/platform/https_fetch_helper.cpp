#include "platform/https_fetch_helper.h"

#include <memory>
#include <utility>

#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace qb {

namespace {

// The helper's own start and exit, on top of the request's limit.
constexpr int kHelperGraceMs = 3000;
// Room for the answer's first line beyond the body.
constexpr qint64 kHeaderBytes = 1024;

// One helper run. Ends exactly once: when the helper exits, when it says more than an answer
// may hold, or at the deadline; destroyed with its context, it ends the helper without an answer.
class HelperRun final : public QObject {
public:
    HelperRun(const QString& program, const QStringList& arguments, const FetchLimits& limits,
              std::function<void(const FetchResult&)> done, QObject* context)
        : QObject(context), _limit(limits.maxBodyBytes + kHeaderBytes), _done(std::move(done)) {
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.setStandardErrorFile(QProcess::nullDevice());
        _process.setStandardInputFile(QProcess::nullDevice());
        connect(&_process, &QProcess::readyReadStandardOutput, this, [this] {
            _output.append(_process.readAllStandardOutput());
            if (_output.size() > _limit)
                finish(FetchResult::failed(
                    QStringLiteral("Response larger than %1 bytes").arg(_limit - kHeaderBytes)));
        });
        connect(&_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus how) {
            _output.append(_process.readAllStandardOutput());
            if (how != QProcess::NormalExit || code != 0)
                finish(FetchResult::failed(
                    QStringLiteral("The request's helper ended with code %1").arg(code)));
            else if (_output.size() > _limit)
                finish(FetchResult::failed(
                    QStringLiteral("Response larger than %1 bytes").arg(_limit - kHeaderBytes)));
            else
                finish(decodeFetchResult(_output));
        });
        connect(&_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(FetchResult::failed(QStringLiteral("The request's helper did not start: ") +
                                           _process.errorString()));
        });
        _deadline.setSingleShot(true);
        connect(&_deadline, &QTimer::timeout, this, [this, limits] {
            finish(FetchResult::failed(QStringLiteral("No answer within %1 seconds")
                                           .arg(QString::number(limits.timeoutMs / 1000.0))));
        });
        _deadline.start(limits.timeoutMs + kHelperGraceMs);
        _process.start(program, arguments, QIODevice::ReadOnly);
    }

    ~HelperRun() override { stopHelper(); }

private:
    void stopHelper() {
        disconnect(&_process, nullptr, this, nullptr);
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(1000);
        }
    }

    void finish(const FetchResult& result) {
        if (!_done)
            return;
        _deadline.stop();
        stopHelper();
        deleteLater();
        const auto done = std::exchange(_done, nullptr);
        done(result);
    }

    QProcess _process;
    QTimer _deadline;
    QByteArray _output;
    qint64 _limit;
    std::function<void(const FetchResult&)> _done;
};

} // namespace

HttpsFetcher helperProcessFetcher(QString program, QStringList extraArguments) {
    return [program = std::move(program), extra = std::move(extraArguments)](
               const QUrl& url, const QByteArray& accept, const FetchLimits& limits,
               QObject* context, std::function<void(const FetchResult&)> done) {
        const QStringList arguments =
            extra + QStringList{url.toString(QUrl::FullyEncoded), QString::fromLatin1(accept),
                                QString::number(limits.timeoutMs),
                                QString::number(limits.maxBodyBytes),
                                QString::number(limits.maxRedirects)};
        new HelperRun(program, arguments, limits, std::move(done), context);
    };
}

QByteArray encodeFetchResult(const FetchResult& result) {
    switch (result.kind) {
    case FetchResult::Kind::Body:
        return "body " + QByteArray::number(result.status) + '\n' + result.body;
    case FetchResult::Kind::OtherStatus:
        return "status " + QByteArray::number(result.status) + '\n';
    case FetchResult::Kind::Failed:
        break;
    }
    return "failed " + result.error.simplified().toUtf8() + '\n';
}

FetchResult decodeFetchResult(const QByteArray& output) {
    const qsizetype end = output.indexOf('\n');
    if (end < 0)
        return FetchResult::failed(QStringLiteral("The request's helper gave no answer"));
    const QByteArray line = output.left(end);
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = line.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
    if (word == "failed")
        return FetchResult::failed(QString::fromUtf8(rest));
    bool ok = false;
    const int status = rest.toInt(&ok);
    if (ok && status > 0 && (word == "body" || word == "status")) {
        FetchResult r;
        r.kind = word == "body" ? FetchResult::Kind::Body : FetchResult::Kind::OtherStatus;
        r.status = status;
        if (r.kind == FetchResult::Kind::Body)
            r.body = output.mid(end + 1);
        return r;
    }
    return FetchResult::failed(QStringLiteral("The request's helper gave an answer it should not"));
}

} // namespace qb
