#pragma once

#include "appcast.h"
#include "platform/https_fetch.h"
#include "platform/url_opener.h"
#include "semver.h"

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace qb {

// Looks once per run for a newer version in the update feed: an appcast fetched over HTTPS from
// "https://<host>/appcast.xml". Bounded like the time service (HTTPS all the way, a size cap, one
// deadline) and silent: every failure simply means "no update".
class UpdateChecker final : public QObject {
    Q_OBJECT
public:
    // The preference that names the feed's host; absent means the build's default, and an empty
    // host means no check at all.
    static constexpr const char* kHostKey = "updateFeedHost";
    static constexpr const char* kPath = "/appcast.xml";

    struct Options {
        FetchLimits limits{10000, 1024 * 1024, 5};
        QString runningVersion; // the build's version when empty
        QStringList osNames;    // this system's when empty
        // Fetches the feed; the bounded HTTPS request when not given (previews hand in a feed).
        std::function<void(const QUrl&, std::function<void(const FetchResult&)>)> fetch;
    };

    // `feedHost` is asked at the first `initialize`, once the settings are loaded.
    // The feed is fetched through `fetcher` (the program's helper process, or in this process).
    UpdateChecker(HttpsFetcher fetcher, UrlOpener& opener, std::function<QString()> feedHost,
                  Options options, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The feed's address for a host setting: a host, "host:port" or an "https://" base address.
    // Nothing for an empty or unusable setting.
    static std::optional<QUrl> feedUrl(const QString& hostSetting);

    // Learns the running version, fetches and reads the feed and picks its best item for this
    // system; `done` runs later, on this thread. The work is done once: later calls are answered
    // from the first one's result.
    void initialize(std::function<void()> done);
    bool isInitialized() const { return _state == State::Done; }

    // True when the best item's version is above the running one.
    bool isUpdateAvailable() const;
    const std::optional<AppcastItem>& bestItem() const { return _best; }

    // Opens the best item's download address with the desktop's web handler, only when it is an
    // https address; silently nothing otherwise.
    void openUpdate();

signals:
    void initialized();

private:
    enum class State { Idle, Running, Done };
    void finish(std::optional<AppcastItem> best);
    HttpsFetcher _fetcher;
    UrlOpener& _opener;
    std::function<QString()> _feedHost;
    Options _options;
    State _state = State::Idle;
    QList<std::function<void()>> _waiting;
    std::optional<SemVer> _running;
    std::optional<AppcastItem> _best;
};

} // namespace qb
