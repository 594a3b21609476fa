/*
 * Builds the demo's events and sessions from scripted hook payloads. Each step of each sample
 * becomes a JSON payload with its session ID and working folder added, then goes through
 * PayloadNormalizer at `now` minus the step's offset. The events are stable-sorted by observation
 * time and fed one at a time to a SessionReducer, keyed by provider and session ID. Each step is
 * recorded as an Entry, and the surviving snapshots are returned newest first.
 */
#include "core/sessions/DemoData.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/capture/EventCoding.h"
#include "core/capture/PayloadNormalizer.h"

namespace harkwell {

namespace {

using Payload = std::map<std::string, std::string>;

// One hook call of a sample, placed a number of seconds before `now`.
struct Step {
    double offset;  // seconds before now
    Payload payload;
};

// One scripted session: its hook source, session ID, project folder name and steps.
struct Sample {
    PayloadSource source;
    std::string sessionID;
    std::string project;
    std::vector<Step> steps;
};

// Codex turn IDs, shared by the prompt, tool and stop steps of one turn.
constexpr const char* turn1 = "0199e8a3-0c5d-7f21-8b4e-5a6c7d8e9f01";
constexpr const char* turn2 = "0199e891-2d4e-7b13-9f6a-0c1d2e3f4a5b";
constexpr const char* turn3 = "0199e86d-9a3b-7e42-a5c6-2e4f6a8b0c1d";

// Sets the event name on top of the given members, overriding any "hook_event_name" already among
// them.
Payload hook(const char* name, Payload members = {}) {
    members["hook_event_name"] = name;
    return members;
}

// Only the "infra" sample depends on `staleAfter`; every other offset is fixed.
std::vector<Sample> samples(double staleAfter) {
    const PayloadSource claude = PayloadSource::claudeCodeHook;
    const PayloadSource codex = PayloadSource::codexHook;
    const double s = staleAfter;
    return {
        {claude, "4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30", "checkout-api",
         {{1620, hook("SessionStart", {{"source", "startup"}})},
          {1560, hook("UserPromptSubmit")},
          {1500, hook("PostToolUse", {{"tool_name", "Read"}})},
          {1320, hook("PostToolUse", {{"tool_name", "Edit"}})},
          {1140, hook("Stop")},
          {420, hook("UserPromptSubmit")},
          {360, hook("PostToolUse", {{"tool_name", "Grep"}})},
          {240, hook("PermissionRequest", {{"tool_name", "Bash"}})}}},
        {claude, "9e2d7c41-3a5b-4e8f-a1c6-7b0d5e2f8a14", "design-system",
         {{540, hook("SessionStart", {{"source", "startup"}})},
          {510, hook("UserPromptSubmit")},
          {420, hook("PostToolUse", {{"tool_name", "Read"}})},
          {90, hook("PermissionRequest", {{"tool_name", "Write"}})}}},
        {claude, "a71c3e52-6d4f-4b2a-8e9c-0f5b1d3a7c68", "marketing-site",
         {{840, hook("SessionStart", {{"source", "startup"}})},
          {780, hook("UserPromptSubmit")},
          {720, hook("PostToolUse", {{"tool_name", "Read"}})},
          {600, hook("PermissionRequest", {{"tool_name", "Write"}})},
          {480, hook("PostToolUse", {{"tool_name", "Write"}})},
          {40, hook("PostToolUse", {{"tool_name", "Bash"}})}}},
        {codex, "0199e8a2-41c7-7d35-9a6e-3f1b8c2d5e70", "ios-app",
         {{360, hook("SessionStart", {{"source", "startup"}})},
          {300, hook("UserPromptSubmit", {{"turn_id", turn1}})},
          {180, hook("PostToolUse", {{"tool_name", "Bash"}, {"turn_id", turn1}})},
          {50, hook("PostToolUse", {{"tool_name", "Bash"}, {"turn_id", turn1}})}}},
        {claude, "2c8e5b17-f3a9-4d6c-b0e2-8a4f7c1d9e53", "docs-site",
         {{1020, hook("SessionStart", {{"source", "startup"}})},
          {960, hook("UserPromptSubmit")},
          {900, hook("PostToolUse", {{"tool_name", "WebFetch"}})},
          {780, hook("StopFailure", {{"error", "rate_limit"}})}}},
        // Its last event lies just past the stale threshold, so it shows as stale.
        {claude, "e5a94d28-1b7c-4f0e-9d3a-6c2b8e5f1a07", "infra",
         {{s + 720, hook("SessionStart", {{"source", "startup"}})},
          {s + 660, hook("UserPromptSubmit")},
          {s + 540, hook("PostToolUse", {{"tool_name", "Bash"}})}}},
        {codex, "0199e891-0b3f-7a42-8c5d-6e2f9a1b4c83", "data-pipeline",
         {{3000, hook("SessionStart", {{"source", "startup"}})},
          {2940, hook("UserPromptSubmit", {{"turn_id", turn2}})},
          {2760, hook("PostToolUse", {{"tool_name", "Bash"}, {"turn_id", turn2}})},
          {2460, hook("PostToolUse", {{"tool_name", "Bash"}, {"turn_id", turn2}})},
          {2280, hook("Stop", {{"turn_id", turn2}})}}},
        {codex, "0199e86d-7e15-7c08-b4a9-1d3e5f7a2b96", "billing-service",
         {{6000, hook("SessionStart", {{"source", "startup"}})},
          {5940, hook("UserPromptSubmit", {{"turn_id", turn3}})},
          {5700, hook("PostToolUse", {{"tool_name", "Bash"}, {"turn_id", turn3}})},
          {5400, hook("Stop", {{"turn_id", turn3}})},
          {5280, hook("SessionEnd", {{"reason", "other"}})}}},
    };
}

}  // namespace

DemoData DemoData::make(Date now, double staleAfter) {
    std::vector<AgentEvent> events;
    for (const Sample& sample : samples(staleAfter)) {
        for (const Step& step : sample.steps) {
            Payload payload = step.payload;
            // Session ID and working folder are written last, so they override any same-named
            // member of a step.
            payload["session_id"] = sample.sessionID;
            payload["cwd"] = "/Users/demo/Developer/" + sample.project;
            // A step that fails to encode or normalise is left out; the rest of the demo is still
            // built.
            try {
                // A JSON object keeps its keys sorted.
                std::string text = EventCoding::dump(nlohmann::json(payload));
                // A fresh random ID per event means two calls give equal times but different IDs.
                events.push_back(PayloadNormalizer::normalize(text, sample.source, EventOrigin::demo,
                                                              addSeconds(now, -step.offset), Uuid::random()));
            } catch (const NormalizationError&) {
                // A step the pipeline would reject is simply not part of the demo.
            } catch (const nlohmann::json::exception&) {
            }
        }
    }
    // Stable, so events at the same time keep sample order. At 420 s ago, checkout-api's prompt
    // stays ahead of design-system's Read.
    std::stable_sort(events.begin(), events.end(),
                     [](const AgentEvent& a, const AgentEvent& b) { return a.observedAt < b.observedAt; });

    SessionReducer reducer(2.0);
    std::unordered_map<SessionKey, SessionSnapshot> sessions;
    DemoData demo;
    demo.entries.reserve(events.size());
    for (AgentEvent& event : events) {
        // Events without a session ID get no Entry at all.
        if (!event.sessionID) continue;
        SessionKey key(event.provider, *event.sessionID);
        auto it = sessions.find(key);
        // A null snapshot tells the reducer this is the session's first event.
        ReductionResult result = reducer.reduce(it == sessions.end() ? nullptr : &it->second, event);
        std::optional<SessionStatus> statusAfter;
        // When the reducer returns no snapshot, the session is dropped and the Entry's statusAfter
        // stays empty.
        if (result.current) {
            statusAfter = result.current->status;
            sessions.insert_or_assign(std::move(key), std::move(*result.current));
        } else if (it != sessions.end()) {
            sessions.erase(it);
        }
        demo.entries.push_back(Entry{std::move(event), result.effect, statusAfter});
    }

    demo.sessions.reserve(sessions.size());
    // Moves the snapshots out of the map, which is not used again.
    for (auto& [key, snapshot] : sessions) demo.sessions.push_back(std::move(snapshot));
    // Newest first; the storage id breaks ties so the order never depends on hashing.
    std::sort(demo.sessions.begin(), demo.sessions.end(), [](const SessionSnapshot& a, const SessionSnapshot& b) {
        if (a.lastSeenAt != b.lastSeenAt) return a.lastSeenAt > b.lastSeenAt;
        // Equal lastSeenAt values fall back to the storage ID, so the order is the same on every
        // run.
        return a.key.storageID() < b.key.storageID();
    });
    return demo;
}

}  // namespace harkwell
