#pragma once
// The sample sessions and their timeline shown while demo mode runs, in the
// shapes the views already draw: snapshots, and stored events newest first.

#include <vector>

#include "core/sessions/SessionSnapshot.h"
#include "store/EventStore.h"

namespace harkwell {

struct DemoSnapshot {
    std::vector<SessionSnapshot> sessions;
    std::vector<StoredEvent> events;  // newest first

    // The events of one demo session, newest first.
    std::vector<StoredEvent> eventsFor(const SessionKey& key) const {
        std::vector<StoredEvent> result;
        for (const StoredEvent& stored : events) {
            if (stored.event.provider == key.provider && stored.event.sessionID == key.sessionID)
                result.push_back(stored);
        }
        return result;
    }

    bool operator==(const DemoSnapshot&) const = default;
};

}  // namespace harkwell
