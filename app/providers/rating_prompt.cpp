/*
 * Answers whether to ask for a store rating: a stored flag makes isDue false whatever the count,
 * otherwise the session count must reach kThreshold. Both rateNow and never set that flag, so
 * either answer stops the question, while later writes zero to the stored count.
 */
#include "rating_prompt.h"

namespace qb {

RatingPrompt::RatingPrompt(PreferenceStore& prefs, StoreReviewService& review,
                           std::function<qint64()> completedSessions, QObject* parent)
    : QObject(parent), _prefs(prefs), _review(review),
      _completedSessions(std::move(completedSessions)) {
    if (!_completedSessions)
        _completedSessions = [this] {
            return _prefs.getInt(QString::fromLatin1(kCountKey)).value_or(0);
        };
}

bool RatingPrompt::isDue() const {
    if (_prefs.getBool(QString::fromLatin1(kRatedKey)).value_or(false))
        return false;
    return _completedSessions() >= kThreshold;
}

void RatingPrompt::rateNow() {
    _prefs.setBool(QString::fromLatin1(kRatedKey), true);
    // The callback captures the service alone, so it does not need this object when it runs.
    StoreReviewService* review = &_review;
    _review.isAvailable([review](bool available) {
        if (available)
            review->requestReview();
        else
            review->openStoreListing();
    });
}

void RatingPrompt::later() {
    _prefs.setInt(QString::fromLatin1(kCountKey), 0);
}

void RatingPrompt::never() {
    _prefs.setBool(QString::fromLatin1(kRatedKey), true);
}

} // namespace qb
