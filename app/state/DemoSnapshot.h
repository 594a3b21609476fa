#pragma once
// The sample sessions and their timeline shown while demo mode runs, in the
// shapes the views already draw: snapshots, and stored events newest first.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/sessions/DemoData.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/EventStore.h"

namespace harkwell {

struct DemoSnapshot {
    std::vector<SessionSnapshot> sessions;
    std::vector<StoredEvent> events;  // newest first

    // The samples as the views draw stored data: each entry becomes a stored
    // event numbered from 1 in reduction order, "ingested" when it was
    // observed, and the list is turned newest first like a store query.
    static DemoSnapshot from(const DemoData& data) {
        DemoSnapshot snapshot;
        snapshot.sessions = data.sessions;
        snapshot.events.reserve(data.entries.size());
        int64_t seq = 0;
        for (const DemoData::Entry& entry : data.entries)
            snapshot.events.emplace_back(++seq, entry.event, entry.effect, entry.statusAfter, entry.event.observedAt);
        std::reverse(snapshot.events.begin(), snapshot.events.end());
        return snapshot;
    }

    // The events of one demo session, newest first; events without a session
    // identifier belong to none.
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
