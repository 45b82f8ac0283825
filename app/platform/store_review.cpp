/*
 * Sends a request for a review to a web or store page, since no review can be given inside the
 * program. The store page is tried first, and the project page takes over when there is no store
 * page or the opener reports that it could not open it. The free functions below work out both
 * pages from the build's settings.
 */
#include "store_review.h"

#include "build_info.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace qb {

StorePageReviewService::StorePageReviewService(UrlOpener& opener, QString storePage,
                                               QString projectPage, QObject* parent)
    : QObject(parent), _opener(opener), _storePage(std::move(storePage)),
      _projectPage(std::move(projectPage)) {}

void StorePageReviewService::isAvailable(std::function<void(bool)> answer) {
    // Answered from the event loop, so the callback never runs inside the caller's own call. If
    // the service is destroyed first, no answer comes.
    QTimer::singleShot(0, this, [answer = std::move(answer)] {
        if (answer)
            answer(false);
    });
}

// There is no in-program review here; asking for one shows the store page instead.
void StorePageReviewService::requestReview() {
    openStoreListing();
}

void StorePageReviewService::openStoreListing() {
    if (_storePage.isEmpty()) {
        openProjectPage();
        return;
    }
    // The opener's answer may come after this object is gone; the guarded pointer then reads null
    // and the fallback is skipped.
    const QPointer<StorePageReviewService> self(this);
    _opener.open(_storePage, [self](bool opened) {
        if (!opened && self)
            self->openProjectPage();
    });
}

void StorePageReviewService::openProjectPage() {
    if (!_projectPage.isEmpty())
        _opener.open(_projectPage);
}

QString platformStorePage() {
#if defined(Q_OS_WIN)
    const QString id = QString::fromUtf8(build::kWindowsStoreId);
    if (id.isEmpty())
        return {};
    return QStringLiteral("ms-windows-store://review/?ProductId=") + id;
#else
    return QStringLiteral("appstream://") + QString::fromUtf8(build::kAppId);
#endif
}

QString buildProjectPage() {
    const QString text = QString::fromUtf8(build::kProjectUrl).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const bool web =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty())
        return {};
    return text;
}

std::unique_ptr<StoreReviewService> createPlatformStoreReview(UrlOpener& opener) {
    return std::make_unique<StorePageReviewService>(opener, platformStorePage(),
                                                    buildProjectPage());
}

} // namespace qb
