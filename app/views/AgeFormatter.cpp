#include "app/views/AgeFormatter.h"

#include <cmath>

namespace harkwell::AgeFormatter {

std::string string(Date from, Date now, const TimeFormatter& formatDateTime) {
    const double elapsed = secondsBetween(from, now);
    // A clock that lags behind a fresh event must never show a negative age.
    if (std::isnan(elapsed) || elapsed < 45) return "just now";
    if (elapsed < 3600) return std::to_string(static_cast<int64_t>(std::ceil(elapsed / 60))) + " min ago";
    if (elapsed < 86400) return std::to_string(static_cast<int64_t>(elapsed / 3600)) + " h ago";
    return formatDateTime(from);
}

}  // namespace harkwell::AgeFormatter
