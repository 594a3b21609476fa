#pragma once
// Example sessions for exploring the app before any agent is set up. They are
// scripted as real hook payloads and run through the real normalizer and
// reducer, so the demo shows exactly what the pipeline makes of them.

#include <optional>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/sessions/SessionReducer.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

struct DemoData {
    struct Entry {
        AgentEvent event;
        EventEffect effect = EventEffect::ignored;
        std::optional<SessionStatus> statusAfter;

        bool operator==(const Entry&) const = default;
    };

    // Newest lastSeenAt first.
    std::vector<SessionSnapshot> sessions;
    // In the order the events were reduced (oldest observation first).
    std::vector<Entry> entries;

    // `staleAfter` (seconds) is the app's stale threshold: one sample's last
    // event lies staleAfter + 540 s back, so it shows as stale.
    static DemoData make(Date now, double staleAfter);

    bool operator==(const DemoData&) const = default;
};

}  // namespace harkwell
