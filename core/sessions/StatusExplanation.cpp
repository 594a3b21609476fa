/*
 * Builds the one-sentence explanation of a session's status. statusExplanation switches on the
 * stored status and fills in the status event's type, its detail fields and times rendered by the
 * caller's formatter. SessionSnapshot::explanation only forwards to it. `now` and `staleAfter`
 * matter only for a working session: displayStatus at `now` picks either the working sentence or
 * the stale one.
 */
#include "core/sessions/StatusExplanation.h"

namespace harkwell {

namespace {

// Shared by a stored stale status and a working session that displayStatus reports as stale. It
// uses lastSeenAt, not statusSince, so the time shown is the last event of any kind.
std::string staleSentence(const SessionSnapshot& s, const TimeFormatter& formatTime) {
    return "No recent event since " + formatTime(s.lastSeenAt) +
           ". The agent may still be working, or it stopped without reporting (for example after an interrupt).";
}

}  // namespace

std::string statusExplanation(const SessionSnapshot& s, Date now, double staleAfter,
                              const TimeFormatter& formatTime) {
    const std::string& event = s.statusEventType;
    const EventDetail& detail = s.statusDetail;
    auto since = [&] { return formatTime(s.statusSince); };
    switch (s.status) {
        case SessionStatus::working:
            if (s.displayStatus(now, staleAfter) == SessionStatus::stale) return staleSentence(s, formatTime);
            // A working session whose status event was activity is described as resuming after an
            // attention request. Any other category, such as promptSubmitted, falls through to the
            // prompt sentence below.
            if (s.statusCategory == EventCategory::activity) {
                return "Activity resumed at " + since() + " after an attention request (" + event + ").";
            }
            return "A prompt was submitted at " + since() + ". No completion event has been observed yet.";
        case SessionStatus::needsAttention: {
            std::string provider(displayName(s.key.provider));
            // Only input attention gets this sentence. Permission or an absent attention value
            // falls through to the permission sentence.
            if (s.attention == AttentionKind::input) {
                return "The agent asked for your input at " + since() + " (" + event + "). Respond in " + provider +
                       ".";
            }
            std::string text = "A permission request";
            if (detail.toolName) text += " for " + *detail.toolName;
            return text + " was observed at " + since() + " (" + event + "). Approve or deny it in " + provider +
                   "; Harkwell never answers it.";
        }
        case SessionStatus::completed:
            if (!s.sessionEnded) {
                return "The last turn finished at " + since() + " (" + event + "). The session is still open.";
            } else {
                // Uses the snapshot's own endedAt and endReason, not statusDetail. When endedAt is
                // absent the time falls back to statusSince.
                std::string text = "The session ended at " + formatTime(s.endedAt.value_or(s.statusSince));
                if (s.endReason) text += " (reason: " + *s.endReason + ")";
                return text + ".";
            }
        case SessionStatus::failed: {
            std::string text = "The last turn failed at " + since();
            if (detail.errorType) text += " (" + *detail.errorType + ")";
            return text + ".";
        }
        case SessionStatus::interrupted:
            return "The turn was interrupted at " + since() + " (" + event + ").";
        case SessionStatus::stale:
            return staleSentence(s, formatTime);
        case SessionStatus::unknown:
            if (s.statusCategory == EventCategory::sessionStarted) {
                std::string text = "Session seen at " + since() + " (" + event;
                if (detail.sessionSource) text += ": " + *detail.sessionSource;
                return text + "). No prompt has been observed yet.";
            }
            return "Session seen at " + since() + ", but no event has established its status yet.";
    }
    // Reached only when status holds a value outside the listed enumerators. It gives the same
    // generic text as unknown.
    return "Session seen at " + since() + ", but no event has established its status yet.";
}

std::string SessionSnapshot::explanation(Date now, double staleAfter, const TimeFormatter& formatTime) const {
    return statusExplanation(*this, now, staleAfter, formatTime);
}

}  // namespace harkwell
