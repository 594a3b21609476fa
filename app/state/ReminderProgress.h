#pragma once

#include <cstdint>

#include "core/capture/Date.h"

namespace harkwell {

// The reminders counted against one session's current waiting period.
struct ReminderProgress {
    Date since{};      // the session's statusSince when the period was first counted
    int64_t sent = 0;  // delivered or attempted, plus those earned before counting began

    bool operator==(const ReminderProgress&) const = default;
};

}  // namespace harkwell
