#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

class QObject;

namespace qb {

// How much one request may cost before it is given up.
struct FetchLimits {
    int timeoutMs = 5000;        // the whole exchange, connection and TLS included
    qint64 maxBodyBytes = 16384; // announced or received
    int maxRedirects = 5;        // each of them to HTTPS
};

// What one bounded request gave.
struct FetchResult {
    enum class Kind {
        Body,        // status 200, the whole body within the limits
        OtherStatus, // the server answered with another status; its body is not read
        Failed,      // anything that went wrong on the way: error holds why
    };
    Kind kind = Kind::Failed;
    int status = 0;
    QByteArray body;
    QString error;

    static FetchResult failed(QString why);
};

// The address of a path on a host the user set: "host", "host:port", "https://host/base" and
// the like. Empty for anything but a plain HTTPS address (another scheme, user information, a
// query or a fragment). Trailing slashes of the setting's own path are dropped.
std::optional<QUrl> httpsUrlOnHost(const QString& setting, QLatin1StringView path);

// One bounded request as fetchHttps makes it, by whatever runs it (in this process, or in the
// helper process of https_fetch_helper.h, or with inProcessFetcher of https_fetch_qt.h); `done`
// runs exactly once, later, on this thread, unless `context` is destroyed first.
using HttpsFetcher =
    std::function<void(const QUrl& url, const QByteArray& accept, const FetchLimits& limits,
                       QObject* context, std::function<void(const FetchResult&)> done)>;

} // namespace qb
