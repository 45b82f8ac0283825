#pragma once

#include "platform/https_fetch.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace qb {

// What one request to the time service gave.
struct TimeFetchResult {
    enum class Kind {
        Time,        // status 200 with a readable "datetime": serverMs holds it
        OtherStatus, // the service answered with another status: to be ignored
        Failed,      // anything that went wrong on the way: error holds why
    };
    Kind kind = Kind::Failed;
    qint64 serverMs = 0;
    int status = 0;
    QString error;
};

// Parses an ISO 8601 date and time with its zone ("2026-12-15T05:12:37.123456+00:00", "...Z")
// into milliseconds since the epoch. Fractions of any length are cut to whole milliseconds.
std::optional<qint64> parseIsoDateTimeMs(QStringView text);

// What a status-200 answer's body says: the time of its "datetime", or why it gives none.
TimeFetchResult decodeTimeAnswer(const QByteArray& body);

// Asks a public time service for the current UTC time over HTTPS. The answer is trusted only as
// far as it is bounded: HTTPS all the way (a redirect that leaves HTTPS fails), a small body, and
// at most five seconds for the whole exchange.
class TimeService final : public QObject {
    Q_OBJECT
public:
    // The preference that names the service: a host ("worldtimeapi.org", "host:port") or an
    // HTTPS base address ("https://127.0.0.1:8443", "https://host/prefix").
    static constexpr const char* kHostKey = "timeServiceHost";
    static constexpr const char* kDefaultHost = "worldtimeapi.org";
    static constexpr const char* kPath = "/api/timezone/Etc/UTC";
    static constexpr int kTimeoutMs = 5000;
    static constexpr qint64 kMaxBodyBytes = 16 * 1024;
    static constexpr int kMaxRedirects = 5;

    using Callback = std::function<void(const TimeFetchResult&)>;

    // Requests go through `fetcher` (the program's helper process, or in this process).
    explicit TimeService(HttpsFetcher fetcher, QObject* parent = nullptr);
    ~TimeService() override;

    // The request address for a host setting; nothing when the setting is not usable over HTTPS.
    static std::optional<QUrl> requestUrl(const QString& hostSetting);

    // Starts one request; `done` runs exactly once, later, on this thread, unless this service is
    // destroyed first. While requests are held, it starts when they are released.
    void fetchUtcTime(const QString& hostSetting, Callback done);

    // Requests wait until release: the program's start holds them until its first frame is
    // shown, so neither the TLS library nor the connection is on the way to it.
    void holdRequests();
    void releaseRequests();

private:
    void start(const QString& hostSetting, Callback done);

    HttpsFetcher _fetcher;
    bool _held = false;
    std::vector<std::pair<QString, Callback>> _waiting;
};

} // namespace qb
