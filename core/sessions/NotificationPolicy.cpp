/*
 * Decides whether a reduced session event should produce a notification, and builds its texts.
 * rawValue gives each enum value a fixed string, and the kind string also ends every dedupeKey.
 * kindFor picks a kind from the event category together with the status the session reached.
 * kindSwitchedOn reads the matching preference. makeContent builds the title, the body and the
 * keys. decide checks applicability, builds the content, then applies the vetoes in a fixed order;
 * it only reads the delivery history through the lookup.
 */
#include "core/sessions/NotificationPolicy.h"

#include <cmath>

#include "core/capture/Utf8.h"

namespace harkwell {

std::string_view rawValue(NotificationKind value) {
    switch (value) {
        case NotificationKind::attention: return "attention";
        case NotificationKind::failure: return "failure";
        case NotificationKind::completion: return "completion";
        case NotificationKind::reminder: return "reminder";
    }
    // Reached only for a value outside the enumerators, for example one cast from an integer; such
    // a value reads as attention.
    return "attention";
}

std::string_view rawValue(NotificationSuppression value) {
    switch (value) {
        case NotificationSuppression::disabled: return "disabled";
        case NotificationSuppression::paused: return "paused";
        case NotificationSuppression::kindDisabled: return "kindDisabled";
        case NotificationSuppression::staleBacklog: return "staleBacklog";
        case NotificationSuppression::quietHours: return "quietHours";
        case NotificationSuppression::duplicate: return "duplicate";
    }
    // Reached only for a value outside the enumerators; such a value reads as disabled.
    return "disabled";
}

namespace NotificationPolicy {

namespace {

// Separates the project label from the fixed status text, as in "shop — turn completed.".
constexpr std::string_view emDash = " \u2014 ";

// Both conditions must hold. A turnCompleted event that leaves the session in a status other than
// completed yields nothing. Reminder is not returned from here.
std::optional<NotificationKind> kindFor(EventCategory category, SessionStatus status) {
    if (category == EventCategory::attentionRequested && status == SessionStatus::needsAttention) {
        return NotificationKind::attention;
    }
    if (category == EventCategory::turnCompleted && status == SessionStatus::completed) {
        return NotificationKind::completion;
    }
    if (category == EventCategory::turnFailed && status == SessionStatus::failed) {
        return NotificationKind::failure;
    }
    return std::nullopt;
}

// Reminders follow the attention switch, so turning attention off also silences them.
bool kindSwitchedOn(NotificationKind kind, const NotificationPreferences& p) {
    switch (kind) {
        case NotificationKind::attention: return p.notifyOnAttention;
        case NotificationKind::completion: return p.notifyOnCompletion;
        case NotificationKind::failure: return p.notifyOnFailure;
        case NotificationKind::reminder: return p.notifyOnAttention;
    }
    return false;
}

}  // namespace

NotificationContent makeContent(NotificationKind kind, const SessionSnapshot& session, const AgentEvent& event,
                                bool playSound) {
    std::string_view name = displayName(session.key.provider);
    NotificationContent content;
    content.kind = kind;
    std::string& title = content.title;
    std::string& body = content.body;
    title.reserve(48);
    body.reserve(80);
    // Test-origin events are marked in the title, as in "Test: " + name + " finished"; live and
    // demo events get no prefix.
    if (event.origin == EventOrigin::test) title = "Test: ";
    title += name;
    // The folder name is the agent's: shown isolated, it cannot reorder the text after it.
    body = isolateOutsideText(session.projectLabel());
    switch (kind) {
        case NotificationKind::attention:
            // Any attention other than input, including none at all, is worded as a permission
            // request.
            if (session.attention == AttentionKind::input) {
                title += " needs your input";
                body += emDash;
                body += "waiting for your response.";
            } else {
                title += " needs permission";
                body += emDash;
                body += "waiting for approval";
                // With a tool name the body reads "waiting for approval to use Bash."; without one
                // it reads "waiting for approval.".
                if (event.detail.toolName) {
                    body += " to use ";
                    body += *event.detail.toolName;
                }
                body += '.';
            }
            break;
        case NotificationKind::completion:
            title += " finished";
            body += emDash;
            body += "turn completed.";
            break;
        case NotificationKind::failure:
            title += " turn failed";
            body += emDash;
            // The error type is appended as given, with no isolation; with no error type the
            // fallback is "error reported".
            if (event.detail.errorType) {
                body += *event.detail.errorType;
            } else {
                body += "error reported";
            }
            body += '.';
            break;
        // The reminder body has no separator, only the label and a period, for example "b.".
        case NotificationKind::reminder:
            title += " is still waiting";
            body += '.';
            break;
    }
    // dedupeKey is storageID + "|" + kind, for example "claudeCode|s1|failure". Permission and
    // input requests are both the attention kind, so they share one key.
    content.sessionStorageID = session.key.storageID();
    std::string_view kindText = rawValue(kind);
    // Reserves the exact final length: the storage ID, one separator and the kind text.
    content.dedupeKey.reserve(content.sessionStorageID.size() + 1 + kindText.size());
    content.dedupeKey = content.sessionStorageID;
    content.dedupeKey += '|';
    content.dedupeKey += kindText;
    content.eventID = event.id;
    content.playSound = playSound;
    return content;
}

NotificationDecision decide(const AgentEvent& event, const ReductionResult& result,
                            const NotificationPreferences& preferences, Date now, const Calendar& calendar,
                            const LastDeliveredLookup& lastDelivered) {
    // A repeated completion leaves the status as it was, so statusChanged() is false and nothing
    // applies. Applicability is checked before any preference is looked at.
    if (result.effect != EventEffect::applied || !result.statusChanged() || !result.current) {
        return NotificationDecision::notApplicable();
    }
    auto kind = kindFor(event.category, result.current->status);
    if (!kind) return NotificationDecision::notApplicable();

    // The content is built before the vetoes, so every suppressed decision still carries it for
    // logging.
    NotificationContent content = makeContent(*kind, *result.current, event, preferences.playSound);
    using S = NotificationSuppression;
    // The vetoes run in this order and the first one that matches wins; reordering them changes
    // which suppression reason is reported.
    if (!preferences.enabled) return NotificationDecision::suppressed(S::disabled, std::move(content));
    if (preferences.paused) return NotificationDecision::suppressed(S::paused, std::move(content));
    if (!kindSwitchedOn(*kind, preferences)) {
        return NotificationDecision::suppressed(S::kindDisabled, std::move(content));
    }
    // A backlog drained after a long gap is history, not news.
    if (secondsBetween(event.observedAt, now) > preferences.maxEventAge) {
        return NotificationDecision::suppressed(S::staleBacklog, std::move(content));
    }
    // Quiet hours are judged at the decision time `now` in `calendar`, not at the event's time.
    if (preferences.quietHours.contains(now, calendar)) {
        return NotificationDecision::suppressed(S::quietHours, std::move(content));
    }
    // Measured either way, as the reducer measures its duplicate window: a
    // delivery recorded before the clock was set back lies after `now`, and
    // must not silence the key for the whole size of the step.
    if (lastDelivered) {
        if (auto last = lastDelivered(content.dedupeKey);
            last && std::fabs(secondsBetween(*last, now)) < preferences.dedupeInterval) {
            return NotificationDecision::suppressed(S::duplicate, std::move(content));
        }
    }
    // The caller must record `now` under content.dedupeKey; otherwise the duplicate veto has
    // nothing to compare against.
    return NotificationDecision::deliver(std::move(content));
}

}  // namespace NotificationPolicy
}  // namespace harkwell
