// Throughput of the session reducer and the notification decision over a
// realistic mixed stream: 50 interleaved sessions of both agents, turns with
// tool activity, permission and input waits, repeats within the duplicate
// window, informational events, failures and session ends.

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "core/capture/EventCoding.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPolicy.h"
#include "core/sessions/SessionReducer.h"

namespace harkwell {
namespace {

// Session indices are drawn from [0, 50). The same count sizes each map's reserve, so no pass has
// to rehash.
constexpr int sessionCount = 50;
// makeStream keeps generating until exactly this many events exist, and every timed pass reduces
// all of them.
constexpr int eventCount = 20000;

// The generator is seeded with a fixed value, so session picks, delays and branch choices repeat
// from run to run; only the Uuid::random ids differ. Each session walks a 14-step cycle: 0 prompt,
// 5 and 6 the same permission request, 9 input, 11 informational, 12 completion or failure, 13 end
// or activity, and activity in every other step.
std::vector<AgentEvent> makeStream() {
    std::mt19937 random(42);
    Date clock = *EventCoding::parseTimestamp("2026-01-02T09:00:00.000Z");
    const char* tools[] = {"Read", "Edit", "Bash", "Grep", "Write", "WebFetch"};
    std::vector<int> step(sessionCount, 0);
    std::vector<AgentEvent> events;
    events.reserve(eventCount);
    while (static_cast<int>(events.size()) < eventCount) {
        // The session is picked by modulo, so the sessions interleave in random order.
        int s = static_cast<int>(random() % sessionCount);
        AgentEvent e;
        e.id = Uuid::random();
        e.provider = s % 3 == 0 ? Provider::codexCLI : Provider::claudeCode;
        e.origin = EventOrigin::live;
        // Adding s to a 12-digit base gives each of the 50 sessions a distinct suffix of the same
        // width. For example, s = 7 ends in 100000000007.
        e.sessionID = "0199e8a3-0c5d-7f21-8b4e-" + std::to_string(100000000000 + s);
        e.cwd = "/home/dev/Developer/project-" + std::to_string(s);
        e.adapterVersion = "0.1.0";
        if (s % 5 == 0) e.tty = "pts/" + std::to_string(s);
        // The clock advances 50 + (0..399) ms per event across all sessions. observedAt therefore
        // rises strictly through the whole stream, by 50 to 449 ms a step.
        clock += std::chrono::milliseconds(50 + random() % 400);
        e.observedAt = clock;
        // The post-increment makes a session's first event phase 0, a prompt. Its 15th event (old
        // step 14) is phase 0 again and starts the next turn.
        int phase = step[s]++ % 14;
        switch (phase) {
            case 0: e.category = EventCategory::promptSubmitted; e.eventType = "UserPromptSubmit"; break;
            case 5:
                e.category = EventCategory::attentionRequested;
                e.eventType = "PermissionRequest";
                e.attention = AttentionKind::permission;
                e.detail.toolName = "Bash";
                break;
            case 6:  // the same request repeated within the window
                e.category = EventCategory::attentionRequested;
                e.eventType = "PermissionRequest";
                e.attention = AttentionKind::permission;
                e.detail.toolName = "Bash";
                break;
            case 9:
                e.category = EventCategory::attentionRequested;
                e.eventType = "Notification";
                e.attention = AttentionKind::input;
                e.detail.notificationType = "idle_prompt";
                break;
            case 11: e.category = EventCategory::informational; e.eventType = "PreCompact"; break;
            case 12:
                // About one in four phase-12 events is a failure instead of a completion.
                if (random() % 4 == 0) {
                    e.category = EventCategory::turnFailed;
                    e.eventType = "StopFailure";
                    e.detail.errorType = "rate_limit";
                } else {
                    e.category = EventCategory::turnCompleted;
                    e.eventType = "Stop";
                }
                break;
            case 13:
                // About one in six phase-13 events ends the session. That session's later events
                // keep cycling through the phases.
                if (random() % 6 == 0) {
                    e.category = EventCategory::sessionEnded;
                    e.eventType = "SessionEnd";
                    e.detail.endReason = "other";
                } else {
                    e.category = EventCategory::activity;  // refused after a finished turn
                    e.eventType = "PostToolUse";
                    e.detail.toolName = tools[random() % 6];
                }
                break;
            default:
                e.category = EventCategory::activity;
                e.eventType = "PostToolUse";
                e.detail.toolName = tools[random() % 6];
                break;
        }
        // Computed after the increment. In the first cycle, phases 0–12 see step 1–13 and get
        // "turn-0", while phase 13 sees step 14 and gets "turn-1".
        if (e.provider == Provider::codexCLI) e.turnID = "turn-" + std::to_string(step[s] / 14);
        events.push_back(std::move(e));
    }
    return events;
}

// A function-local static, so the stream is built once on first use, outside every timed loop, and
// shared by all benchmarks. The Decided records keep pointers into it.
const std::vector<AgentEvent>& stream() {
    static const std::vector<AgentEvent> events = makeStream();
    return events;
}

// One pass as the ingestion engine runs it: look the session up, reduce, keep `current`.
void BM_ReduceStream(benchmark::State& state) {
    const auto& events = stream();
    SessionReducer reducer(2.0);
    for (auto _ : state) {
        // The map is recreated inside the loop so each iteration starts with no sessions.
        std::unordered_map<SessionKey, SessionSnapshot> sessions;
        sessions.reserve(sessionCount);
        for (const AgentEvent& event : events) {
            SessionKey key(event.provider, *event.sessionID);
            auto it = sessions.find(key);
            // The first event of a session passes nullptr. result.current is dereferenced without
            // a check, so every reduction must yield a snapshot.
            ReductionResult result = reducer.reduce(it == sessions.end() ? nullptr : &it->second, event);
            if (it == sessions.end()) {
                // A new session moves both key and snapshot in; a known one is overwritten in
                // place. Neither path copies the snapshot.
                sessions.emplace(std::move(key), std::move(*result.current));
            } else {
                it->second = std::move(*result.current);
            }
        }
        // Keeps the map observable so the reduction loop cannot be optimised away.
        benchmark::DoNotOptimize(sessions);
    }
    // Items are iterations × 20000 events, so the reported rate is events per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.size()));
    // What the stream is made of, for reading the figure.
    std::unordered_map<SessionKey, SessionSnapshot> sessions;
    // One untimed extra pass after the timed loop. It counts how many events got each effect,
    // keyed by rawValue of the effect, to show the stream's mix next to the timing.
    for (const AgentEvent& event : events) {
        SessionKey key(event.provider, *event.sessionID);
        auto it = sessions.find(key);
        ReductionResult result = reducer.reduce(it == sessions.end() ? nullptr : &it->second, event);
        state.counters[std::string(rawValue(result.effect))] += 1;
        // operator[] default-constructs on first sight and then copies in. This pass is untimed,
        // so the copy does not affect the figure.
        sessions[key] = *result.current;
    }
}
BENCHMARK(BM_ReduceStream)->Unit(benchmark::kMillisecond);

// The same pass handing each snapshot over to the reducer instead of copying it in.
void BM_ReduceStreamHandedOver(benchmark::State& state) {
    const auto& events = stream();
    SessionReducer reducer(2.0);
    for (auto _ : state) {
        // With an optional value, operator[] creates an empty slot for a new session. That slot is
        // moved into reduce and then refilled from result.current.
        std::unordered_map<SessionKey, std::optional<SessionSnapshot>> sessions;
        sessions.reserve(sessionCount);
        for (const AgentEvent& event : events) {
            std::optional<SessionSnapshot>& slot = sessions[SessionKey(event.provider, *event.sessionID)];
            // The reference into the map stays valid here, because unordered_map element
            // references survive insertion and rehashing.
            ReductionResult result = reducer.reduce(std::move(slot), event);
            slot = std::move(result.current);
        }
        benchmark::DoNotOptimize(sessions);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.size()));
}
BENCHMARK(BM_ReduceStreamHandedOver)->Unit(benchmark::kMillisecond);

// Pairs an event, by pointer into the static stream, with the result its reduction produced. The
// pointer stays valid for the whole program.
struct Decided {
    const AgentEvent* event;
    ReductionResult result;
};

// Replays the stream once, untimed, keeping one shared reducer state. With applicableOnly, only
// reductions that were applied, changed the status and came from attention, completion or failure
// events are kept.
std::vector<Decided> reducedStream(bool applicableOnly) {
    SessionReducer reducer(2.0);
    std::unordered_map<SessionKey, SessionSnapshot> sessions;
    std::vector<Decided> out;
    for (const AgentEvent& event : stream()) {
        SessionKey key(event.provider, *event.sessionID);
        auto it = sessions.find(key);
        ReductionResult result = reducer.reduce(it == sessions.end() ? nullptr : &it->second, event);
        sessions[key] = *result.current;
        bool applicable = result.effect == EventEffect::applied && result.statusChanged() &&
                          (event.category == EventCategory::attentionRequested ||
                           event.category == EventCategory::turnCompleted ||
                           event.category == EventCategory::turnFailed);
        if (!applicableOnly || applicable) out.push_back({&event, std::move(result)});
    }
    return out;
}

// Every decision of the stream, as the engine asks after each reduction.
void decideBench(benchmark::State& state, bool applicableOnly) {
    // Reductions are done before timing, so the timed loop measures only
    // NotificationPolicy::decide and the delivery log.
    const std::vector<Decided> decided = reducedStream(applicableOnly);
    NotificationPreferences preferences = NotificationPreferences::defaults();
    preferences.quietHours = QuietHours(true, 1380, 360);  // enabled, not matching at 09:00-11:00 UTC
    preferences.maxEventAge = 1e9;
    SystemCalendar calendar;
    std::unordered_map<std::string, Date> log;
    // Captures the log by reference, so decide sees deliveries made earlier in the same pass. A
    // key never delivered yields nullopt.
    LastDeliveredLookup lookup = [&log](const std::string& key) -> std::optional<Date> {
        auto it = log.find(key);
        if (it == log.end()) return std::nullopt;
        return it->second;
    };
    int64_t delivered = 0;
    for (auto _ : state) {
        for (const Decided& d : decided) {
            // Each decision uses the event's own observedAt as the current time, so time moves
            // forward in stream order.
            Date now = d.event->observedAt;
            NotificationDecision decision =
                NotificationPolicy::decide(*d.event, d.result, preferences, now, calendar, lookup);
            if (decision.kind == NotificationDecision::Kind::deliver) {
                // Records each delivery under its dedupe key, so later decisions with the same key
                // find a previous delivery time.
                log[decision.content->dedupeKey] = now;
                ++delivered;
            }
            benchmark::DoNotOptimize(decision);
        }
        // Clearing the log after each pass makes every pass start with no delivery history.
        log.clear();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(decided.size()));
    state.counters["decisions/pass"] = static_cast<double>(decided.size());
    // delivered accumulates over all iterations, so dividing by the iteration count gives the
    // average per pass.
    state.counters["delivered/pass"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}

// Times decide on every reduced event, including those that could not notify.
void BM_DecideEveryEvent(benchmark::State& state) { decideBench(state, false); }
// Times only the events the applicable filter keeps.
void BM_DecideNotificationMoments(benchmark::State& state) { decideBench(state, true); }
BENCHMARK(BM_DecideEveryEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecideNotificationMoments)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace harkwell

// Defines main, which runs every registered benchmark.
BENCHMARK_MAIN();
