// Fills a data folder's store for the app benchmarks: sessions with their
// events spread over the last three weeks (inside the 30-day retention),
// reduced as ingestion would: about one in ten left waiting, two in ten
// working, the rest completed.
// Usage: app_seed_store <data folder> [sessions=1000] [events=1000000]
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/capture/HarkwellPaths.h"
#include "core/sessions/SessionReducer.h"
#include "store/EventStore.h"

using namespace harkwell;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_seed_store <data folder> [sessions] [events]\n");
        return 2;
    }
    const HarkwellPaths paths(argv[1]);
    const int64_t sessions = argc > 2 ? std::atoll(argv[2]) : 1000;
    const int64_t events = argc > 3 ? std::atoll(argv[3]) : 1'000'000;
    // Rejects a non-positive session count, or fewer events than sessions, with the usage exit
    // code, so every session gets at least one event.
    if (sessions <= 0 || events < sessions) return 2;
    // Integer division drops the remainder: 1,000 sessions and 1,000,500 events give 1,000 events
    // each, and 1,000,000 are written.
    const int64_t perSession = events / sessions;

    EventStore store(paths.databaseFile());
    const SessionReducer reducer(2.0);
    const Date now = currentDate();
    const Date start = now - std::chrono::hours(24 * 21);
    // Twenty-one days in milliseconds: 1,814,400,000.
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    int64_t written = 0;

    for (int64_t s = 0; s < sessions; ++s) {
        // One transaction per session, so its events and its final snapshot commit together.
        store.transaction([&] {
            std::optional<SessionSnapshot> snapshot;
            const int kind = static_cast<int>(s % 10);  // 0 waiting, 1-2 working, else completed
            // Each session lives in its own slice of the three weeks; the
            // newest sessions end in the last minutes.
            const int64_t sliceStart = span * s / sessions;
            // With the defaults each session gets 1,814,400 ms, about half an hour; slice s starts
            // at span * s / sessions, multiplied before dividing.
            const int64_t slice = span / sessions;
            for (int64_t e = 0; e < perSession; ++e) {
                AgentEvent event;
                event.id = Uuid::random();
                event.provider = s % 3 == 0 ? Provider::codexCLI : Provider::claudeCode;
                event.sessionID = "bench-session-" + std::to_string(s);
                event.cwd = "/home/dev/projects/project-" + std::to_string(s);
                event.tty = "pts/" + std::to_string(s % 40);
                event.adapterVersion = "0.1.0";
                // Events are spread evenly across the slice; the last one lands one step short of
                // the slice's end.
                event.observedAt = start + std::chrono::milliseconds(sliceStart + slice * e / perSession);
                const bool last = e == perSession - 1;
                // The first event is always a start, so with one event per session the kind never
                // shows.
                if (e == 0) {
                    event.category = EventCategory::sessionStarted;
                    event.eventType = "SessionStart";
                } else if (last && kind == 0) {
                    event.category = EventCategory::attentionRequested;
                    event.eventType = "Notification";
                    event.attention = AttentionKind::permission;
                    event.detail.toolName = "Bash";
                } else if (last && kind >= 3) {
                    event.category = EventCategory::turnCompleted;
                    event.eventType = "Stop";
                } else if (e % 50 == 1) {
                    event.category = EventCategory::promptSubmitted;
                    event.eventType = "UserPromptSubmit";
                } else {
                    event.category = EventCategory::activity;
                    event.eventType = "PostToolUse";
                    event.detail.toolName = "Edit";
                }
                // The running snapshot goes into the reducer and is replaced by its result; the
                // status after the event is stored with the event, or none if the reducer leaves
                // no session.
                ReductionResult result = reducer.reduce(std::move(snapshot), event);
                std::optional<SessionStatus> after;
                if (result.current) after = result.current->status;
                store.insert(event, result.effect, after, event.observedAt);
                snapshot = std::move(result.current);
                ++written;
            }
            if (snapshot) store.upsert(*snapshot);
        });
    }
    // Reports the events actually written, which the remainder above can make fewer than asked
    // for.
    std::printf("seeded %lld sessions and %lld events into %s\n", static_cast<long long>(sessions),
                static_cast<long long>(written), paths.databaseFile().c_str());
    return 0;
}
