#include "https_fetch_qt.h"

#include "https_fetch_helper.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QFile>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace qb {

namespace {

// One request in flight. Ends exactly once: on the answer, on a failure, or at the deadline.
class FetchRequest final : public QObject {
public:
    using Done = std::function<void(const FetchResult&)>;

    FetchRequest(QNetworkReply* reply, const FetchLimits& limits, Done done, QObject* parent)
        : QObject(parent), _reply(reply), _limits(limits), _done(std::move(done)) {
        connect(reply, &QNetworkReply::redirected, this, &FetchRequest::onRedirected);
        connect(reply, &QNetworkReply::metaDataChanged, this, &FetchRequest::onMetaData);
        connect(reply, &QNetworkReply::readyRead, this, &FetchRequest::onReadyRead);
        connect(reply, &QNetworkReply::finished, this, &FetchRequest::onFinished);
        // The whole exchange, not just a pause between bytes: a slow drip must not keep it open.
        _deadline.setSingleShot(true);
        _deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        connect(&_deadline, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("No answer within %1 seconds")
                     .arg(QString::number(_limits.timeoutMs / 1000.0)));
        });
        _deadline.start(_limits.timeoutMs);
    }

    ~FetchRequest() override {
        if (!_finished)
            release();
    }

private:
    int status() const {
        const QVariant v = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return v.isValid() ? v.toInt() : 0;
    }

    void onRedirected(const QUrl& url) {
        if (url.scheme() != QLatin1String("https")) {
            fail(QStringLiteral("Redirect leaves HTTPS: ") +
                 url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded));
            return;
        }
        emit _reply->redirectAllowed();
    }

    void onMetaData() {
        const int code = status();
        if (code == 0 || (code >= 300 && code < 400))
            return; // not yet known, or a redirect on its way
        if (code != 200) {
            // Its body is of no use. Qt still records the status as an error right after this
            // signal, so the reply is dropped on the next turn rather than from inside it.
            FetchResult r;
            r.kind = FetchResult::Kind::OtherStatus;
            r.status = code;
            QMetaObject::invokeMethod(
                this, [this, r] { finish(r); }, Qt::QueuedConnection);
            return;
        }
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > _limits.maxBodyBytes)
            failTooLarge();
    }

    void onReadyRead() {
        const QByteArray chunk = _reply->readAll();
        if (status() != 200)
            return;
        if (_body.size() + chunk.size() > _limits.maxBodyBytes) {
            failTooLarge();
            return;
        }
        _body.append(chunk);
    }

    void onFinished() {
        if (_finished)
            return;
        const int code = status();
        const auto error = _reply->error();
        if (code == 200 && error == QNetworkReply::NoError) {
            onReadyRead();
            if (_finished)
                return;
            FetchResult r;
            r.kind = FetchResult::Kind::Body;
            r.status = 200;
            r.body = std::move(_body);
            finish(r);
            return;
        }
        const bool failedRedirect = code >= 300 && code < 400 && error != QNetworkReply::NoError;
        if (code != 0 && code != 200 && !failedRedirect) {
            FetchResult r;
            r.kind = FetchResult::Kind::OtherStatus;
            r.status = code;
            finish(r);
            return;
        }
        fail(_reply->errorString());
    }

    void failTooLarge() {
        fail(QStringLiteral("Response larger than %1 bytes").arg(_limits.maxBodyBytes));
    }

    void fail(const QString& error) { finish(FetchResult::failed(error)); }

    void finish(const FetchResult& result) {
        if (_finished)
            return;
        _finished = true;
        _deadline.stop();
        release();
        deleteLater();
        const auto done = std::move(_done);
        if (done)
            done(result);
    }

    void release() {
        if (!_reply)
            return;
        disconnect(_reply, nullptr, this, nullptr);
        if (_reply->isRunning())
            _reply->abort();
        _reply->deleteLater();
        _reply = nullptr;
    }

    QPointer<QNetworkReply> _reply;
    FetchLimits _limits;
    Done _done;
    QTimer _deadline;
    QByteArray _body;
    bool _finished = false;
};

} // namespace

void fetchHttps(QNetworkAccessManager& network, const QUrl& url, const QSslConfiguration& ssl,
                const QByteArray& accept, const FetchLimits& limits, QObject* context,
                std::function<void(const FetchResult&)> done) {
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        const QString error = QStringLiteral("Not an HTTPS address: ") +
                              url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
        QTimer::singleShot(0, context, [done = std::move(done), error] {
            if (done)
                done(FetchResult::failed(error));
        });
        return;
    }
    QNetworkRequest request{url};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setSslConfiguration(ssl);
    if (!accept.isEmpty())
        request.setRawHeader("Accept", accept);
    QNetworkReply* reply = network.get(request);
    new FetchRequest(reply, limits, std::move(done), context);
}

namespace {

HttpsFetcher fetcherOn(QNetworkAccessManager* network, QList<QSslCertificate> extraCa) {
    struct State {
        QNetworkAccessManager* network = nullptr;
        std::unique_ptr<QNetworkAccessManager> owned;
        std::optional<QSslConfiguration> ssl;
        QList<QSslCertificate> extraCa;
    };
    auto state = std::make_shared<State>();
    state->network = network;
    state->extraCa = std::move(extraCa);
    return [state](const QUrl& url, const QByteArray& accept, const FetchLimits& limits,
                   QObject* context, std::function<void(const FetchResult&)> done) {
        if (!state->network) {
            state->owned = std::make_unique<QNetworkAccessManager>();
            state->network = state->owned.get();
        }
        if (!state->ssl) {
            state->ssl = QSslConfiguration::defaultConfiguration();
            state->ssl->addCaCertificates(state->extraCa);
        }
        fetchHttps(*state->network, url, *state->ssl, accept, limits, context, std::move(done));
    };
}

} // namespace

HttpsFetcher inProcessFetcher(QList<QSslCertificate> extraCa) {
    return fetcherOn(nullptr, std::move(extraCa));
}

HttpsFetcher inProcessFetcher(QNetworkAccessManager& network, QList<QSslCertificate> extraCa) {
    return fetcherOn(&network, std::move(extraCa));
}

int runFetchHelper(const QStringList& arguments) {
    QStringList args = arguments;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (args.size() >= 2 && args.first() == QLatin1String("--ca")) {
        QFile ca(args.at(1));
        if (!ca.open(QIODevice::ReadOnly))
            return 2;
        ssl.addCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
        args = args.mid(2);
    }
    if (args.size() != 5)
        return 2;
    bool timeoutOk = false, sizeOk = false, redirectsOk = false;
    FetchLimits limits;
    limits.timeoutMs = args.at(2).toInt(&timeoutOk);
    limits.maxBodyBytes = args.at(3).toLongLong(&sizeOk);
    limits.maxRedirects = args.at(4).toInt(&redirectsOk);
    if (!timeoutOk || !sizeOk || !redirectsOk || limits.timeoutMs <= 0 || limits.maxBodyBytes < 0)
        return 2;
    QNetworkAccessManager network;
    int code = 0;
    fetchHttps(network, QUrl(args.at(0), QUrl::StrictMode), ssl, args.at(1).toLatin1(), limits,
               &network, [&code](const FetchResult& result) {
                   const QByteArray out = encodeFetchResult(result);
                   if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) !=
                           size_t(out.size()) ||
                       std::fflush(stdout) != 0)
                       code = 1;
                   // The answer is out: the process ends here, without the network library's
                   // threads winding down (a leak checker at exit would report what they
                   // still hold, and the program would read the report as a failed request).
                   std::_Exit(code);
               });
    return QCoreApplication::exec();
}

} // namespace qb
