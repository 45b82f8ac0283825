#pragma once

#include "platform/store_review.h"
#include "platform/url_opener.h"

#include <QStringList>
#include <QTimer>

namespace qbtest {

// Records every address it is asked to open; addresses whose scheme is in `unhandled` find no
// handler.
class RecordingUrlOpener final : public qb::UrlOpener {
public:
    void open(const QString& address, Done done = {}) override {
        opened.append(address);
        const bool handled = !unhandled.contains(address.section(QLatin1Char(':'), 0, 0));
        if (done)
            QTimer::singleShot(0, [done, handled] { done(handled); });
    }
    QStringList opened;
    QStringList unhandled;
};

// A store with or without an in-program review that records what it was asked to do.
class FakeStoreReview final : public qb::StoreReviewService {
public:
    void isAvailable(std::function<void(bool)> answer) override {
        QTimer::singleShot(0, [answer, this] { answer(available); });
    }
    void requestReview() override { calls.append(QStringLiteral("review")); }
    void openStoreListing() override { calls.append(QStringLiteral("listing")); }
    bool available = false;
    QStringList calls;
};

} // namespace qbtest
