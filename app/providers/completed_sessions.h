#pragma once

#include "providers/preference_store.h"

namespace qb {

// The count of all focus sessions completed ("totalCompletedSessions"; absent reads as 0). The
// session recorder raises it after every finished focus session and the rating prompt's "Later"
// sets it back to 0; both go through this one owner of the key.
class CompletedSessions final {
public:
    static constexpr const char* kKey = "totalCompletedSessions";

    // The store must outlive the counter.
    explicit CompletedSessions(PreferenceStore& prefs) : _prefs(prefs) {}

    int count() const;
    // One more, stopping at the largest count there is.
    void increment();
    void reset();

private:
    PreferenceStore& _prefs;
};

} // namespace qb
