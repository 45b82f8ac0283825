#pragma once

// The two stored texts of the history: the day records ("focusHistory") and the focus time per
// category and day ("focusCategoryTime"), read and written.
//
// Each is read by a quick reader that takes only the form this program writes (plain strings,
// whole numbers, every member once) straight over the text, and gives up on anything else;
// then the general reader, over the JSON library, reads it. So odd or damaged text is always
// handled by the one general reader, and the quick one only has to agree with it where it
// answers. The writers give the library's bytes exactly, without its order-keeping object
// (whose look-up of every new key among the earlier ones makes ten years quadratic).

#include "providers/history_provider.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace qb {

// Days in their stored order, each once.
using StoredDays = std::vector<std::pair<QString, HistoryEntry>>;
using StoredCategoryTime = std::vector<std::pair<QString, CategoryCounts>>;

struct DaysRead {
    enum class Outcome { read, notJson, notObject };
    Outcome outcome = Outcome::read;
    StoredDays days;
    // The days that could not be read, as they were stored.
    nlohmann::ordered_json unreadable = nlohmann::ordered_json::object();
    // Days whose counts were brought into range.
    QStringList fixed;

    bool operator==(const DaysRead&) const = default;
};

struct CategoryTimeRead {
    bool isObject = true; // false when the text is not JSON, or not an object
    // What cannot be read is left out: a member that is not a whole number, a day that is not
    // an object.
    StoredCategoryTime days;

    bool operator==(const CategoryTimeRead&) const = default;
};

DaysRead readStoredDays(const std::string& text);
CategoryTimeRead readStoredCategoryTime(const std::string& text);

// The two readers apart, for the tests and the fuzzing that hold them to each other.
std::optional<DaysRead> readStoredDaysQuickly(std::string_view text);
DaysRead readStoredDaysGenerally(const std::string& text);
std::optional<CategoryTimeRead> readStoredCategoryTimeQuickly(std::string_view text);
CategoryTimeRead readStoredCategoryTimeGenerally(const std::string& text);

std::string writeStoredDays(const StoredDays& days);
std::string writeStoredCategoryTime(const StoredCategoryTime& days);
// Through the library's order-keeping object: what the writers above must match byte for byte.
std::string writeStoredDaysGenerally(const StoredDays& days);
std::string writeStoredCategoryTimeGenerally(const StoredCategoryTime& days);

} // namespace qb
