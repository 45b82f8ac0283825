#include "time_service.h"

#include "platform/https_fetch.h"

#include <QDate>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace qb {

std::optional<qint64> parseIsoDateTimeMs(QStringView s) {
    qsizetype i = 0;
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
    if (i != s.size())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 secondsOfDay = (qint64(*hour) * 60 + *minute) * 60 + *second;
    return days * 86'400'000 + secondsOfDay * 1000 + millis - qint64(zoneMinutes) * 60'000;
}

namespace {

TimeFetchResult timeFailure(QString error) {
    TimeFetchResult r;
    r.kind = TimeFetchResult::Kind::Failed;
    r.error = std::move(error);
    return r;
}

} // namespace

TimeFetchResult decodeTimeAnswer(const QByteArray& body) {
    using json = nlohmann::json;
    const json doc = json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (doc.is_discarded())
        return timeFailure(QStringLiteral("Response is not JSON"));
    if (!doc.is_object())
        return timeFailure(QStringLiteral("Response is not a JSON object"));
    const auto it = doc.find("datetime");
    if (it == doc.end() || !it->is_string())
        return timeFailure(QStringLiteral("Response has no \"datetime\" text"));
    const auto ms = parseIsoDateTimeMs(QString::fromStdString(it->get<std::string>()));
    if (!ms)
        return timeFailure(
            QStringLiteral("\"datetime\" is not an ISO 8601 date and time with a zone"));
    TimeFetchResult r;
    r.kind = TimeFetchResult::Kind::Time;
    r.status = 200;
    r.serverMs = *ms;
    return r;
}

TimeService::TimeService(HttpsFetcher fetcher, QObject* parent)
    : QObject(parent), _fetcher(std::move(fetcher)) {}

TimeService::~TimeService() = default;

void TimeService::holdRequests() {
    _held = true;
}

void TimeService::releaseRequests() {
    _held = false;
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& [host, done] : waiting)
        start(host, std::move(done));
}

std::optional<QUrl> TimeService::requestUrl(const QString& hostSetting) {
    QString setting = hostSetting.trimmed();
    if (setting.isEmpty())
        setting = QString::fromLatin1(kDefaultHost);
    return httpsUrlOnHost(setting, QLatin1StringView(kPath));
}

void TimeService::fetchUtcTime(const QString& hostSetting, Callback done) {
    if (_held) {
        _waiting.emplace_back(hostSetting, std::move(done));
        return;
    }
    start(hostSetting, std::move(done));
}

void TimeService::start(const QString& hostSetting, Callback done) {
    const auto url = requestUrl(hostSetting);
    if (!url) {
        const QString error = QStringLiteral("Not an HTTPS address: ") + hostSetting.simplified();
        QTimer::singleShot(0, this, [done = std::move(done), error] {
            if (done)
                done(timeFailure(error));
        });
        return;
    }
    FetchLimits limits;
    limits.timeoutMs = kTimeoutMs;
    limits.maxBodyBytes = kMaxBodyBytes;
    limits.maxRedirects = kMaxRedirects;
    auto read = [done = std::move(done)](const FetchResult& fetched) {
        if (!done)
            return;
        switch (fetched.kind) {
        case FetchResult::Kind::Body:
            done(decodeTimeAnswer(fetched.body));
            return;
        case FetchResult::Kind::OtherStatus: {
            TimeFetchResult r;
            r.kind = TimeFetchResult::Kind::OtherStatus;
            r.status = fetched.status;
            done(r);
            return;
        }
        case FetchResult::Kind::Failed:
            done(timeFailure(fetched.error));
            return;
        }
    };
    _fetcher(*url, "application/json", limits, this, std::move(read));
}

} // namespace qb
