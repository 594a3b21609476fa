#pragma once
// The session state machine: folds one normalized event into its session's
// snapshot and says what the event did.

#include <optional>
#include <string>
#include <string_view>

#include "core/capture/AgentEvent.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

enum class EventEffect { applied, confirmed, ignored, duplicate, outOfOrder, noSession };

HARKWELL_ENUM_CASES(EventEffect, EventEffect::applied, EventEffect::confirmed, EventEffect::ignored,
                    EventEffect::duplicate, EventEffect::outOfOrder, EventEffect::noSession);

std::string_view rawValue(EventEffect value);

struct ReductionResult {
    EventEffect effect = EventEffect::noSession;
    // The snapshot that was passed in, unchanged.
    std::optional<SessionSnapshot> previous;
    // The snapshot after the event; absent only for noSession without a previous one.
    std::optional<SessionSnapshot> current;

    // False without `current`, true without `previous`, else whether status or
    // attention differ (the ended flag does not count here).
    bool statusChanged() const;

    bool operator==(const ReductionResult&) const = default;
};

struct SessionReducer {
    // Equal events at most this many seconds apart (either way) are one event.
    double duplicateWindow = 2.0;

    explicit SessionReducer(double duplicateWindow) : duplicateWindow(duplicateWindow) {}

    // `previous` is the snapshot held under the event's SessionKey, or nothing
    // for a session not seen yet. The key is not checked against the event.
    ReductionResult reduce(const std::optional<SessionSnapshot>& previous, const AgentEvent& event) const;
    // The same for callers that hold snapshots in a map: null means no snapshot.
    ReductionResult reduce(const SessionSnapshot* previous, const AgentEvent& event) const;
    // The same for a caller that hands its snapshot over (it comes back as
    // `previous`; the argument is left moved-from): saves one snapshot copy per event.
    ReductionResult reduce(std::optional<SessionSnapshot>&& previous, const AgentEvent& event) const;

    // The ten-part text that tells repeated events apart (channel, type,
    // category, attention, turn id and the five detail fields).
    static std::string signature(const AgentEvent& event);
};

}  // namespace harkwell
