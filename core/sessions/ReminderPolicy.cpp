/*
 * Decides whether a session that is waiting on the user is owed another reminder, and builds that
 * reminder's text. earned() turns the wait and the interval into a capped count. due() checks its
 * gates in order: a waiting and open session, a positive interval, a sent count below what was
 * earned, the preference switches and quiet hours. It builds content only after every gate passes,
 * so a held reminder leaves the caller's count untouched.
 */
#include "core/sessions/ReminderPolicy.h"

#include <cmath>

#include "core/capture/Utf8.h"

namespace harkwell::ReminderPolicy {

namespace {

// Whole minutes of a wait, at least 1; clamped before the conversion so an
// absurd wait cannot overflow the integer.
int64_t wholeMinutes(double waited) {
    // Truncation comes first, so 119 s gives 1 and 120 s gives 2. The negated test also sends NaN
    // and waits under a minute to 1.
    double minutes = std::trunc(waited / 60.0);
    if (!(minutes >= 1.0)) return 1;
    constexpr double limit = 9.0e15;
    // The limit keeps the value well inside int64 range before the cast.
    if (minutes > limit) minutes = limit;
    return static_cast<int64_t>(minutes);
}

}  // namespace

int64_t earned(double waited, double interval) {
    // Negated comparisons make NaN fail both checks, so NaN gives 0.
    if (!(interval > 0) || !(waited > 0)) return 0;
    double quotient = waited / interval;
    // Compare as a double first: a quotient too large for an integer (or infinite) is simply the cap.
    if (!(quotient < static_cast<double>(maxReminders))) return maxReminders;
    // For example, 899 / 300 is about 2.997, which truncates to 2.
    return static_cast<int64_t>(std::trunc(quotient));
}

std::optional<NotificationContent> due(const SessionSnapshot& session, int64_t sent, double interval,
                                       const NotificationPreferences& preferences, Date now,
                                       const Calendar& calendar) {
    if (session.status != SessionStatus::needsAttention) return std::nullopt;
    if (session.sessionEnded) return std::nullopt;
    if (!(interval > 0)) return std::nullopt;
    // This is negative when now is before statusSince, and earned() then gives 0.
    double waited = secondsBetween(session.statusSince, now);
    if (sent >= earned(waited, interval)) return std::nullopt;
    if (!preferences.enabled || preferences.paused || !preferences.notifyOnAttention) return std::nullopt;
    if (preferences.quietHours.contains(now, calendar)) return std::nullopt;

    NotificationContent content;
    content.kind = NotificationKind::reminder;
    if (session.origin == EventOrigin::test) content.title = "Test: ";
    content.title += displayName(session.key.provider);
    content.title += " is still waiting ";
    content.title += session.attention == AttentionKind::input ? "for your input" : "for permission";
    // The label is wrapped as outside text, so bidirectional controls in a folder name cannot
    // reorder the rest of the body.
    content.body = isolateOutsideText(session.projectLabel());
    content.body += " \u2014 waiting for ";
    content.body += std::to_string(wholeMinutes(waited));
    content.body += " min.";
    content.sessionStorageID = session.key.storageID();
    // The eventID is new on every call, while dedupeKey stays the same for every reminder of the
    // session.
    content.eventID = Uuid::random();
    content.dedupeKey = content.sessionStorageID + "|reminder";
    content.playSound = preferences.playSound;
    return content;
}

}  // namespace harkwell::ReminderPolicy
