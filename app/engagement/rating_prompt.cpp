/*
 * Decides from a stored count and a stored flag whether to ask for a rating; each answer changes
 * one of the two, which the next isDue reads.
 */
#include "rating_prompt.h"

namespace qb {

RatingPrompt::RatingPrompt(PreferenceStore& prefs, StoreReviewService& review,
                           CompletedSessions& completed, QObject* parent)
    : QObject(parent), _prefs(prefs), _review(review), _completed(completed) {}

bool RatingPrompt::isDue() const {
    if (_prefs.getBool(QString::fromLatin1(kRatedKey)).value_or(false))
        return false;
    return _completed.count() >= kThreshold;
}

void RatingPrompt::rateNow() {
    _prefs.setBool(QString::fromLatin1(kRatedKey), true);
    // The callback captures the service and not this object, so it can run after the prompt is
    // gone.
    StoreReviewService* review = &_review;
    _review.isAvailable([review](bool available) {
        if (available)
            review->requestReview();
        else
            review->openStoreListing();
    });
}

void RatingPrompt::later() {
    _completed.reset();
}

void RatingPrompt::never() {
    _prefs.setBool(QString::fromLatin1(kRatedKey), true);
}

} // namespace qb
