#pragma once

#include "url_opener.h"

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

namespace qb {

// The platform's application store, for the rating prompt. The program passes no store or
// product identifier; each implementation knows its own.
class StoreReviewService {
public:
    virtual ~StoreReviewService() = default;
    // Whether an in-program review can be requested; answered later, on this thread.
    virtual void isAvailable(std::function<void(bool)> answer) = 0;
    virtual void requestReview() = 0;
    virtual void openStoreListing() = 0;
};

// For platforms without an in-program review (Linux, Windows outside a packaged app): answers no
// and opens the program's store page through the URL opener; when no handler takes that
// address, or there is none, the project's page; when that is empty too, nothing.
class StorePageReviewService final : public QObject, public StoreReviewService {
    Q_OBJECT
public:
    // Either page may be empty.
    StorePageReviewService(UrlOpener& opener, QString storePage, QString projectPage,
                           QObject* parent = nullptr);
    void isAvailable(std::function<void(bool)> answer) override;
    void requestReview() override;
    void openStoreListing() override;

    const QString& storePage() const { return _storePage; }
    const QString& projectPage() const { return _projectPage; }

private:
    void openProjectPage();

    UrlOpener& _opener;
    QString _storePage;
    QString _projectPage;
};

// This system's store page for the build's program: "appstream://<app id>" on Linux, which the
// desktop's software centre opens; the store's review page on Windows when the build names the
// program's store id; else nothing.
QString platformStorePage();
// The build's project page when it is a web address; else nothing.
QString buildProjectPage();

std::unique_ptr<StoreReviewService> createPlatformStoreReview(UrlOpener& opener);

} // namespace qb
