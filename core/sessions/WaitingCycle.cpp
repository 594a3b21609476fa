#include "core/sessions/WaitingCycle.h"

#include <algorithm>

namespace harkwell {

std::optional<std::string> WaitingCycle::next(const std::vector<std::string>& ids, Date now) {
    if (ids.empty()) {
        last.reset();
        return std::nullopt;
    }
    size_t choice = 0;
    // A clock set back counts as within the window: the press still follows the last one.
    if (last && secondsBetween(last->at, now) < window) {
        auto found = std::find(ids.begin(), ids.end(), last->id);
        if (found != ids.end()) choice = (static_cast<size_t>(found - ids.begin()) + 1) % ids.size();
    }
    last = Pick{ids[choice], now};
    return ids[choice];
}

}  // namespace harkwell
