#pragma once
// Whether a reduced event deserves a notification now, and its texts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/capture/AgentEvent.h"
#include "core/capture/Uuid.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionReducer.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

enum class NotificationKind { attention, failure, completion, reminder };
enum class NotificationSuppression { disabled, paused, kindDisabled, staleBacklog, quietHours, duplicate };

HARKWELL_ENUM_CASES(NotificationKind, NotificationKind::attention, NotificationKind::failure,
                    NotificationKind::completion, NotificationKind::reminder);
HARKWELL_ENUM_CASES(NotificationSuppression, NotificationSuppression::disabled,
                    NotificationSuppression::paused, NotificationSuppression::kindDisabled,
                    NotificationSuppression::staleBacklog, NotificationSuppression::quietHours,
                    NotificationSuppression::duplicate);

std::string_view rawValue(NotificationKind value);
std::string_view rawValue(NotificationSuppression value);

struct NotificationContent {
    NotificationKind kind = NotificationKind::attention;
    std::string title;
    std::string body;
    std::string sessionStorageID;  // SessionKey::storageID(): thread and click target
    Uuid eventID;                  // the notification's identifier
    std::string dedupeKey;         // storageID + "|" + kind
    bool playSound = true;

    bool operator==(const NotificationContent&) const = default;
};

struct NotificationDecision {
    enum class Kind { suppressed, deliver, notApplicable };

    Kind kind = Kind::notApplicable;
    // Present exactly when kind is suppressed.
    std::optional<NotificationSuppression> suppression;
    // Present for suppressed (for logging) and deliver.
    std::optional<NotificationContent> content;

    static NotificationDecision suppressed(NotificationSuppression reason, NotificationContent content) {
        return {Kind::suppressed, reason, std::move(content)};
    }
    static NotificationDecision deliver(NotificationContent content) {
        return {Kind::deliver, std::nullopt, std::move(content)};
    }
    static NotificationDecision notApplicable() { return {}; }

    bool operator==(const NotificationDecision&) const = default;
};

// The time of the last delivery recorded under a de-duplication key, or nothing.
using LastDeliveredLookup = std::function<std::optional<Date>(const std::string& dedupeKey)>;

namespace NotificationPolicy {

// Applicability first (applied, status changed, and attention/completion/
// failure reached), then the vetoes in order: disabled, paused, kind switch,
// event age, quiet hours at `now`, last delivery under the same key.
// Records nothing: the caller logs a delivery under its dedupeKey at `now`.
NotificationDecision decide(const AgentEvent& event, const ReductionResult& result,
                            const NotificationPreferences& preferences, Date now,
                            const Calendar& calendar, const LastDeliveredLookup& lastDelivered);

// Title, body and keys for `kind`, from the session after the event and the event.
NotificationContent makeContent(NotificationKind kind, const SessionSnapshot& session,
                                const AgentEvent& event, bool playSound);

}  // namespace NotificationPolicy
}  // namespace harkwell
