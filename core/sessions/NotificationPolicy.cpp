#include "core/sessions/NotificationPolicy.h"

namespace harkwell {

std::string_view rawValue(NotificationKind value) {
    switch (value) {
        case NotificationKind::attention: return "attention";
        case NotificationKind::failure: return "failure";
        case NotificationKind::completion: return "completion";
        case NotificationKind::reminder: return "reminder";
    }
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
    return "disabled";
}

namespace NotificationPolicy {

namespace {

constexpr std::string_view emDash = " \u2014 ";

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
    std::string name(displayName(session.key.provider));
    std::string label = session.projectLabel();
    NotificationContent content;
    content.kind = kind;
    switch (kind) {
        case NotificationKind::attention:
            if (session.attention == AttentionKind::input) {
                content.title = name + " needs your input";
                content.body = label;
                content.body += emDash;
                content.body += "waiting for your response.";
            } else {
                content.title = name + " needs permission";
                content.body = label;
                content.body += emDash;
                content.body += "waiting for approval";
                if (event.detail.toolName) {
                    content.body += " to use ";
                    content.body += *event.detail.toolName;
                }
                content.body += ".";
            }
            break;
        case NotificationKind::completion:
            content.title = name + " finished";
            content.body = label;
            content.body += emDash;
            content.body += "turn completed.";
            break;
        case NotificationKind::failure:
            content.title = name + " turn failed";
            content.body = label;
            content.body += emDash;
            content.body += event.detail.errorType.value_or("error reported");
            content.body += ".";
            break;
        case NotificationKind::reminder:
            content.title = name + " is still waiting";
            content.body = label + ".";
            break;
    }
    if (event.origin == EventOrigin::test) content.title.insert(0, "Test: ");
    content.sessionStorageID = session.key.storageID();
    content.eventID = event.id;
    content.dedupeKey = content.sessionStorageID;
    content.dedupeKey.push_back('|');
    content.dedupeKey.append(rawValue(kind));
    content.playSound = playSound;
    return content;
}

NotificationDecision decide(const AgentEvent& event, const ReductionResult& result,
                            const NotificationPreferences& preferences, Date now, const Calendar& calendar,
                            const LastDeliveredLookup& lastDelivered) {
    if (result.effect != EventEffect::applied || !result.statusChanged() || !result.current) {
        return NotificationDecision::notApplicable();
    }
    auto kind = kindFor(event.category, result.current->status);
    if (!kind) return NotificationDecision::notApplicable();

    NotificationContent content = makeContent(*kind, *result.current, event, preferences.playSound);
    using S = NotificationSuppression;
    if (!preferences.enabled) return NotificationDecision::suppressed(S::disabled, std::move(content));
    if (preferences.paused) return NotificationDecision::suppressed(S::paused, std::move(content));
    if (!kindSwitchedOn(*kind, preferences)) {
        return NotificationDecision::suppressed(S::kindDisabled, std::move(content));
    }
    // A backlog drained after a long gap is history, not news.
    if (secondsBetween(event.observedAt, now) > preferences.maxEventAge) {
        return NotificationDecision::suppressed(S::staleBacklog, std::move(content));
    }
    if (preferences.quietHours.contains(now, calendar)) {
        return NotificationDecision::suppressed(S::quietHours, std::move(content));
    }
    if (lastDelivered) {
        if (auto last = lastDelivered(content.dedupeKey);
            last && secondsBetween(*last, now) < preferences.dedupeInterval) {
            return NotificationDecision::suppressed(S::duplicate, std::move(content));
        }
    }
    return NotificationDecision::deliver(std::move(content));
}

}  // namespace NotificationPolicy
}  // namespace harkwell
