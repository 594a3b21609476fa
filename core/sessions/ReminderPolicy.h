#pragma once
// Repeated nudges for a session that keeps waiting for the user. Stateless:
// the caller keeps the sent count per waiting period (per statusSince).

#include <array>
#include <cstdint>
#include <optional>

#include "core/capture/Date.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPolicy.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell::ReminderPolicy {

// Most reminders per waiting period.
inline constexpr int64_t maxReminders = 3;
// Reminder intervals offered in settings, in minutes.
inline constexpr std::array<int64_t, 4> intervalChoices{5, 10, 15, 30};

// Whole intervals in `waited` seconds, capped at maxReminders; 0 when either
// value is not positive.
int64_t earned(double waited, double interval);

// The next reminder for `session`, or nothing: the session must be waiting and
// open, `sent` below what the wait has earned, and the preferences must allow
// attention notifications now (not paused, not quiet hours). Each reminder
// gets a fresh random eventID.
std::optional<NotificationContent> due(const SessionSnapshot& session, int64_t sent, double interval,
                                       const NotificationPreferences& preferences, Date now,
                                       const Calendar& calendar);

}  // namespace harkwell::ReminderPolicy
