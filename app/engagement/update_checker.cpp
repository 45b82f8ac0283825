#include "update_checker.h"

#include "build_info.h"

#include <QPointer>
#include <QTimer>

namespace qb {

namespace {

// The running version and this system's names where the options leave them empty.
UpdateChecker::Options completed(UpdateChecker::Options options) {
    if (options.runningVersion.isEmpty())
        options.runningVersion = QString::fromUtf8(build::kVersionText);
    if (options.osNames.isEmpty())
        options.osNames = runningOsNames();
    return options;
}

} // namespace

UpdateChecker::UpdateChecker(HttpsFetcher fetcher, UrlOpener& opener,
                             std::function<QString()> feedHost, Options options, QObject* parent)
    : QObject(parent), _fetcher(std::move(fetcher)), _opener(opener),
      _feedHost(std::move(feedHost)), _options(completed(std::move(options))) {}

UpdateChecker::~UpdateChecker() = default;

std::optional<QUrl> UpdateChecker::feedUrl(const QString& hostSetting) {
    const QString setting = hostSetting.trimmed();
    if (setting.isEmpty())
        return std::nullopt;
    return httpsUrlOnHost(setting, QLatin1StringView(kPath));
}

void UpdateChecker::initialize(std::function<void()> done) {
    if (_state == State::Done) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            if (done)
                done();
        });
        return;
    }
    if (done)
        _waiting.append(std::move(done));
    if (_state == State::Running)
        return;
    _state = State::Running;

    _running = SemVer::parse(_options.runningVersion);
    const auto url = feedUrl(_feedHost ? _feedHost() : QString());
    if (!_running || !url) {
        // No version to compare with, or no feed to ask: nothing to look for.
        QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
        return;
    }
    auto read = [this](const FetchResult& fetched) {
        if (fetched.kind != FetchResult::Kind::Body) {
            finish(std::nullopt);
            return;
        }
        const auto items = parseAppcast(fetched.body);
        finish(items ? bestAppcastItem(*items, _options.osNames) : std::nullopt);
    };
    if (_options.fetch) {
        const QPointer<UpdateChecker> self(this);
        _options.fetch(*url, [self, read](const FetchResult& fetched) {
            if (self)
                read(fetched);
        });
        return;
    }
    const QByteArray accept = "application/rss+xml, application/xml, text/xml";
    _fetcher(*url, accept, _options.limits, this, read);
}

void UpdateChecker::finish(std::optional<AppcastItem> best) {
    _best = std::move(best);
    _state = State::Done;
    const auto waiting = std::exchange(_waiting, {});
    for (const auto& done : waiting)
        done();
    emit initialized();
}

bool UpdateChecker::isUpdateAvailable() const {
    if (_state != State::Done || !_running || !_best)
        return false;
    const auto offered = _best->semver();
    return offered && *offered > *_running;
}

void UpdateChecker::openUpdate() {
    if (!isUpdateAvailable())
        return;
    const QUrl url(_best->url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return;
    _opener.open(url.toString(QUrl::FullyEncoded));
}

} // namespace qb
