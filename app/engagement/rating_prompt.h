#pragma once

#include "platform/store_review.h"
#include "providers/completed_sessions.h"
#include "providers/preference_store.h"

#include <QObject>

namespace qb {

// When to ask for a rating, and what each answer does. The state lives only in two stored
// values: the focus sessions finished since the start or the last "Later", and whether the user
// has rated or declined for good.
class RatingPrompt final : public QObject {
    Q_OBJECT
public:
    // Raised by the session recorder after every finished focus session; "Later" sets it to 0.
    static constexpr const char* kCountKey = CompletedSessions::kKey;
    static constexpr const char* kRatedKey = "hasRated";
    static constexpr qint64 kThreshold = 5;

    // `completed` is the session recorder's count of finished focus sessions. All three must
    // outlive the prompt.
    RatingPrompt(PreferenceStore& prefs, StoreReviewService& review, CompletedSessions& completed,
                 QObject* parent = nullptr);

    // Five or more sessions counted and never rated or declined.
    bool isDue() const;

    // "Rate Now": done for good, then the in-program review when the platform has one, else the
    // store page. A failing review does not undo it.
    void rateNow();
    // "Later": count again from zero.
    void later();
    // "No Thanks": done for good.
    void never();

private:
    PreferenceStore& _prefs;
    StoreReviewService& _review;
    CompletedSessions& _completed;
};

} // namespace qb
