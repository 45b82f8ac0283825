/*
 * Asks a time server over HTTPS for the current time and hands the result to a callback as
 * milliseconds since 1970 UTC. fetchUtcTime() builds the address and starts a TimeRequest, which
 * follows the network reply through redirects, headers and body, decodes the JSON and parses its
 * "datetime" text. Success, failure and deadline all meet in TimeRequest::finish(), which lets the
 * first outcome win and then deletes the request. Size limit, timeout and redirect count come from
 * constants of TimeService.
 */
#include "time_service.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace qb {

// Reads the text once from left to right, with `i` as the position that both helpers move. For
// example, "2024-01-01T02:00:00.5+02:00" is 19723 days, 7200 seconds and 500 ms, less 120 minutes
// of zone, which gives 1704067200500.
std::optional<qint64> parseIsoDateTimeMs(QStringView s) {
    qsizetype i = 0;
    // Takes exactly n ASCII digits, or nothing: `i` moves only on success.
    auto digits = [&](int n) -> std::optional<int> {
        if (i + n > s.size())
            return std::nullopt;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const char16_t c = s[i + k].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            v = v * 10 + (c - u'0');
        }
        i += n;
        return v;
    };
    auto take = [&](char16_t c) {
        if (i < s.size() && s[i].unicode() == c) {
            ++i;
            return true;
        }
        return false;
    };

    const auto year = digits(4);
    if (!year || !take(u'-'))
        return std::nullopt;
    const auto month = digits(2);
    if (!month || !take(u'-'))
        return std::nullopt;
    const auto day = digits(2);
    if (!day || !(take(u'T') || take(u't')))
        return std::nullopt;
    const auto hour = digits(2);
    if (!hour || !take(u':'))
        return std::nullopt;
    const auto minute = digits(2);
    if (!minute || !take(u':'))
        return std::nullopt;
    const auto second = digits(2);
    if (!second)
        return std::nullopt;

    int millis = 0;
    if (take(u'.') || take(u',')) {
        int count = 0;
        while (i < s.size() && s[i].unicode() >= u'0' && s[i].unicode() <= u'9') {
            // Only milliseconds matter; further digits are read and dropped.
            if (count < 3)
                millis = millis * 10 + (s[i].unicode() - u'0');
            ++count;
            ++i;
        }
        if (count == 0)
            return std::nullopt;
        // Fills a short fraction up to three digits: ".5" is read as 5 and becomes 500, while
        // ".1239" has already stopped at 123.
        for (int k = count; k < 3; ++k)
            millis *= 10;
    }

    int zoneMinutes = 0;
    if (take(u'Z') || take(u'z')) {
        zoneMinutes = 0;
    } else {
        int sign = 0;
        if (take(u'+'))
            sign = 1;
        else if (take(u'-'))
            sign = -1;
        else
            return std::nullopt; // the zone is required: a bare local time means nothing here
        const auto zh = digits(2);
        if (!zh)
            return std::nullopt;
        // Three forms of offset pass: "+02", "+02:00" and "+0200". After a colon the minutes are
        // required.
        int zm = 0;
        if (take(u':')) {
            const auto m = digits(2);
            if (!m)
                return std::nullopt;
            zm = *m;
        } else if (i < s.size()) {
            const auto m = digits(2);
            if (!m)
                return std::nullopt;
            zm = *m;
        }
        if (*zh > 23 || zm > 59)
            return std::nullopt;
        zoneMinutes = sign * (*zh * 60 + zm);
    }
    // Text left over after the zone makes the whole value invalid.
    if (i != s.size())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    // The digit count alone lets month 13 or hour 24 through, so ranges are checked here. QDate
    // knows the month lengths and leap years; a leap second written as 60 is refused.
    if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // The difference of two Julian day numbers is the count of days since 1970, negative for
    // earlier dates. The offset is subtracted at the end because a zone ahead of UTC shows a later
    // clock time for the same moment.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 secondsOfDay = (qint64(*hour) * 60 + *minute) * 60 + *second;
    return days * 86'400'000 + secondsOfDay * 1000 + millis - qint64(zoneMinutes) * 60'000;
}

namespace {

TimeFetchResult failure(QString error) {
    TimeFetchResult r;
    r.kind = TimeFetchResult::Kind::Failed;
    r.error = std::move(error);
    return r;
}

// One request in flight. Ends exactly once: on the answer, on a failure, or at the deadline.
class TimeRequest final : public QObject {
public:
    // The request takes charge of the reply and frees itself when done. The parent matters only if
    // the service goes first.
    TimeRequest(QNetworkReply* reply, TimeService::Callback done, QObject* parent)
        : QObject(parent), _reply(reply), _done(std::move(done)) {
        connect(reply, &QNetworkReply::redirected, this, &TimeRequest::onRedirected);
        connect(reply, &QNetworkReply::metaDataChanged, this, &TimeRequest::onMetaData);
        connect(reply, &QNetworkReply::readyRead, this, &TimeRequest::onReadyRead);
        connect(reply, &QNetworkReply::finished, this, &TimeRequest::onFinished);
        // The whole exchange, connection and TLS included, not just a pause between bytes.
        _deadline.setSingleShot(true);
        _deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        connect(&_deadline, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("No answer within 5 seconds")); });
        _deadline.start(TimeService::kTimeoutMs);
    }

    // Destroyed while still in flight, the request aborts the transfer and the callback is never
    // called.
    ~TimeRequest() override {
        if (!_finished)
            release();
    }

private:
    // Zero means that no HTTP status has arrived, as when the connection or TLS fails.
    int status() const {
        const QVariant v = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return v.isValid() ? v.toInt() : 0;
    }

    // Qt waits with each redirect until redirectAllowed() is emitted, so one that leaves HTTPS is
    // never followed. User name and password are cut from the address before it goes into the
    // error text.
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
            TimeFetchResult r;
            r.kind = TimeFetchResult::Kind::OtherStatus;
            r.status = code;
            QMetaObject::invokeMethod(
                this, [this, r] { finish(r); }, Qt::QueuedConnection);
            return;
        }
        // Ends an oversized answer before its body is read. The header may be missing, so
        // onReadyRead() counts the bytes as well.
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > TimeService::kMaxBodyBytes)
            failTooLarge();
    }

    void onReadyRead() {
        // Read before the status check, so that the body of a redirect or an error is emptied out
        // and not mixed into _body.
        const QByteArray chunk = _reply->readAll();
        if (status() != 200)
            return;
        // Checked before appending, so _body never grows past the limit; a body of exactly
        // kMaxBodyBytes still passes.
        if (_body.size() + chunk.size() > TimeService::kMaxBodyBytes) {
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
            // Fetches what is still buffered. This can itself end the request as too large, hence
            // the second look at _finished before decoding.
            onReadyRead();
            if (!_finished)
                decode();
            return;
        }
        // A redirect that Qt gave up on, for instance after too many hops, still carries its 3xx
        // status. It is reported as a failure with Qt's text, not as a status from the server.
        const bool failedRedirect = code >= 300 && code < 400 && error != QNetworkReply::NoError;
        // Qt reports a 404 as an error too, but the caller gets the number as OtherStatus. A 200
        // whose transfer broke off goes on to fail() below.
        if (code != 0 && code != 200 && !failedRedirect) {
            TimeFetchResult r;
            r.kind = TimeFetchResult::Kind::OtherStatus;
            r.status = code;
            finish(r);
            return;
        }
        fail(_reply->errorString());
    }

    void decode() {
        using json = nlohmann::json;
        // With the last argument false, bad JSON gives a discarded value instead of an exception.
        const json doc = json::parse(_body.cbegin(), _body.cend(), nullptr, false);
        if (doc.is_discarded()) {
            fail(QStringLiteral("Response is not JSON"));
            return;
        }
        if (!doc.is_object()) {
            fail(QStringLiteral("Response is not a JSON object"));
            return;
        }
        const auto it = doc.find("datetime");
        if (it == doc.end() || !it->is_string()) {
            fail(QStringLiteral("Response has no \"datetime\" text"));
            return;
        }
        const auto ms = parseIsoDateTimeMs(QString::fromStdString(it->get<std::string>()));
        if (!ms) {
            fail(QStringLiteral("\"datetime\" is not an ISO 8601 date and time with a zone"));
            return;
        }
        TimeFetchResult r;
        r.kind = TimeFetchResult::Kind::Time;
        r.status = 200;
        r.serverMs = *ms;
        finish(r);
    }

    void failTooLarge() {
        fail(QStringLiteral("Response larger than %1 bytes").arg(TimeService::kMaxBodyBytes));
    }

    void fail(const QString& error) { finish(failure(error)); }

    // The order matters. The flag is set first so that nothing can finish twice, and the reply is
    // released before the caller hears of it. The callback is moved to a local and run last, with
    // no member touched afterwards, so it may even destroy the service that owns this request.
    void finish(const TimeFetchResult& result) {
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
        // Disconnected before abort(), because abort() emits finished() at once and would lead
        // back into onFinished().
        disconnect(_reply, nullptr, this, nullptr);
        if (_reply->isRunning())
            _reply->abort();
        _reply->deleteLater();
        _reply = nullptr;
    }

    QPointer<QNetworkReply> _reply;
    TimeService::Callback _done;
    QTimer _deadline;
    QByteArray _body;
    bool _finished = false;
};

} // namespace

// The default TLS settings are copied here; changes made to the default later do not reach this
// service.
TimeService::TimeService(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), _network(network), _ssl(QSslConfiguration::defaultConfiguration()) {}

TimeService::~TimeService() = default;

// Adds to the certificates already accepted and takes effect for requests started afterwards.
void TimeService::addCaCertificates(const QList<QSslCertificate>& certificates) {
    _ssl.addCaCertificates(certificates);
}

// Turns the user's setting into the full request address, or nothing when it cannot be used. An
// empty setting means the default host, and a missing scheme means HTTPS. A port and a leading
// path are kept; user info, a query or a fragment is refused.
std::optional<QUrl> TimeService::requestUrl(const QString& hostSetting) {
    QString setting = hostSetting.trimmed();
    if (setting.isEmpty())
        setting = QString::fromLatin1(kDefaultHost);
    const bool hasScheme = setting.contains(QLatin1String("://"));
    QUrl url(hasScheme ? setting : QStringLiteral("https://") + setting, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path();
    // Trailing slashes go before kPath is added, so "/time/" and "/time" lead to the same address.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QString::fromLatin1(kPath));
    return url;
}

void TimeService::fetchUtcTime(const QString& hostSetting, Callback done) {
    const auto url = requestUrl(hostSetting);
    if (!url) {
        const QString error = QStringLiteral("Not an HTTPS address: ") + hostSetting.simplified();
        // Even this early failure is reported from the event loop, so the callback never runs
        // before fetchUtcTime() has returned.
        QTimer::singleShot(0, this, [done = std::move(done), error] {
            if (done)
                done(failure(error));
        });
        return;
    }
    QNetworkRequest request{*url};
    // This policy makes Qt ask before each redirect; TimeRequest::onRedirected() gives the answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setSslConfiguration(_ssl);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = _network.get(request);
    // No pointer is kept: the request deletes itself after finishing, and several may run side by
    // side.
    new TimeRequest(reply, std::move(done), this);
}

} // namespace qb
