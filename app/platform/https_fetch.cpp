#include "https_fetch.h"

#include <utility>

namespace qb {

FetchResult FetchResult::failed(QString why) {
    FetchResult r;
    r.kind = Kind::Failed;
    r.error = std::move(why);
    return r;
}

std::optional<QUrl> httpsUrlOnHost(const QString& setting, QLatin1StringView path) {
    const bool hasScheme = setting.contains(QLatin1String("://"));
    QUrl url(hasScheme ? setting : QStringLiteral("https://") + setting, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

} // namespace qb
