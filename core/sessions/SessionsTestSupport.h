#pragma once
// Small builders shared by the session tests.

#include <string>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/capture/EventCoding.h"

namespace harkwell::testing {

// A fixed reference instant: 2026-01-02T12:00:00.000Z.
inline Date baseDate() {
    return *EventCoding::parseTimestamp("2026-01-02T12:00:00.000Z");
}

// `seconds` after the reference instant (may be negative or fractional).
inline Date at(double seconds) {
    return addSeconds(baseDate(), seconds);
}

inline std::string defaultEventType(EventCategory category) {
    switch (category) {
        case EventCategory::sessionStarted: return "SessionStart";
        case EventCategory::promptSubmitted: return "UserPromptSubmit";
        case EventCategory::attentionRequested: return "PermissionRequest";
        case EventCategory::activity: return "PostToolUse";
        case EventCategory::turnCompleted: return "Stop";
        case EventCategory::turnFailed: return "StopFailure";
        case EventCategory::turnInterrupted: return "TurnAborted";
        case EventCategory::sessionEnded: return "SessionEnd";
        case EventCategory::informational: return "PreCompact";
        case EventCategory::unrecognized: return "Mystery";
    }
    return "Mystery";
}

// A live Claude Code hook event of session "s1" at `seconds` after the reference instant.
inline AgentEvent makeEvent(EventCategory category, double seconds, std::string sessionID = "s1") {
    AgentEvent event;
    event.id = Uuid::random();
    event.provider = Provider::claudeCode;
    event.channel = EventChannel::hook;
    event.origin = EventOrigin::live;
    event.eventType = defaultEventType(category);
    event.category = category;
    event.sessionID = std::move(sessionID);
    event.observedAt = at(seconds);
    event.adapterVersion = "0.1.0";
    return event;
}

inline AgentEvent attentionEvent(std::optional<AttentionKind> kind, double seconds) {
    AgentEvent event = makeEvent(EventCategory::attentionRequested, seconds);
    event.attention = kind;
    if (kind == AttentionKind::input) event.eventType = "Notification";
    return event;
}

}  // namespace harkwell::testing
