#pragma once
// Steps through the waiting sessions on repeated presses of the
// "next waiting agent" shortcut; after a pause it starts over.

#include <optional>
#include <string>
#include <vector>

#include "core/capture/Date.h"

namespace harkwell {

struct WaitingCycle {
    // Presses closer than this (seconds) to the previous pick step on.
    static constexpr double window = 10.0;

    struct Pick {
        std::string id;
        Date at;
        bool operator==(const Pick&) const = default;
    };

    std::optional<Pick> last;

    // `ids` are storage ids of the waiting sessions, longest-waiting first.
    // Returns the chosen id, or nothing (and forgets the last pick) for an empty list.
    std::optional<std::string> next(const std::vector<std::string>& ids, Date now);

    bool operator==(const WaitingCycle&) const = default;
};

}  // namespace harkwell
