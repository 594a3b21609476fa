/*
 * Declares the shape of a normalized agent event and the enumerations it is built from, with the
 * helpers that turn those enumerations to and from text. Each enumeration with raw values gets an
 * EnumCases specialisation listing its cases in declared order; allCases returns that list, and
 * enumFromRaw walks it, comparing each case's rawValue with the input. AgentEvent holds the event
 * itself, with its free-form extras in EventDetail; both compare field by field. The same
 * case-list macro is used by other headers, such as the welcome checklist's StepStatus.
 */
#pragma once
// One normalized hook event and the enumerations it is made of.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/capture/Date.h"
#include "core/capture/Uuid.h"

namespace harkwell {

enum class Provider { claudeCode, codexCLI };
enum class EventChannel { hook, notify };
enum class EventOrigin { live, test, demo };
enum class EventCategory {
    sessionStarted,
    promptSubmitted,
    attentionRequested,
    activity,
    turnCompleted,
    turnFailed,
    turnInterrupted,
    sessionEnded,
    informational,
    unrecognized,
};
enum class AttentionKind { permission, input };

// Every case of an enumeration, in its declared order. Specialised below for
// each enumeration that has raw values, so `enumFromRaw` works for all of them.
template <class E> struct EnumCases;

// Expands to an explicit specialisation, so it must be used at harkwell namespace scope, after the
// enumeration is declared; the values become a std::array in argument order, which is the order
// enumFromRaw tries them.
#define HARKWELL_ENUM_CASES(E, ...)                                        \
    template <> struct EnumCases<E> {                                      \
        static constexpr auto values = std::to_array<E>({__VA_ARGS__});   \
    }

HARKWELL_ENUM_CASES(Provider, Provider::claudeCode, Provider::codexCLI);
HARKWELL_ENUM_CASES(EventChannel, EventChannel::hook, EventChannel::notify);
HARKWELL_ENUM_CASES(EventOrigin, EventOrigin::live, EventOrigin::test, EventOrigin::demo);
HARKWELL_ENUM_CASES(EventCategory, EventCategory::sessionStarted, EventCategory::promptSubmitted,
                    EventCategory::attentionRequested, EventCategory::activity,
                    EventCategory::turnCompleted, EventCategory::turnFailed,
                    EventCategory::turnInterrupted, EventCategory::sessionEnded,
                    EventCategory::informational, EventCategory::unrecognized);
HARKWELL_ENUM_CASES(AttentionKind, AttentionKind::permission, AttentionKind::input);

// Returns a copy of the array; calling it for an enumeration without a specialisation fails to
// compile, since EnumCases is only declared.
template <class E> constexpr auto allCases() { return EnumCases<E>::values; }

std::string_view rawValue(Provider value);
std::string_view rawValue(EventChannel value);
std::string_view rawValue(EventOrigin value);
std::string_view rawValue(EventCategory value);
std::string_view rawValue(AttentionKind value);

// The case whose raw value is exactly `text`, or nothing.
template <class E> std::optional<E> enumFromRaw(std::string_view text) {
    // A linear scan: the first case whose raw value equals `text` exactly wins, so "codexCLI"
    // yields Provider::codexCLI while "Codex CLI" or "codexcli" yields nothing. rawValue is found
    // by argument-dependent lookup when the template is instantiated.
    for (E value : allCases<E>()) {
        if (rawValue(value) == text) return value;
    }
    return std::nullopt;
}

std::string_view displayName(Provider provider);

struct EventDetail {
    std::optional<std::string> notificationType;
    std::optional<std::string> toolName;
    std::optional<std::string> sessionSource;
    std::optional<std::string> endReason;
    std::optional<std::string> errorType;

    bool operator==(const EventDetail&) const = default;
};

struct AgentEvent {
    // The schema number written into each new event; `schema` starts at it.
    static constexpr int64_t currentSchema = 1;

    int64_t schema = currentSchema;
    Uuid id;
    Provider provider = Provider::claudeCode;
    EventChannel channel = EventChannel::hook;
    EventOrigin origin = EventOrigin::live;
    std::string eventType;
    // Starts as unrecognized until a category is assigned.
    EventCategory category = EventCategory::unrecognized;
    std::optional<AttentionKind> attention;
    std::optional<std::string> sessionID;
    std::optional<std::string> turnID;
    Date observedAt;
    std::optional<std::string> cwd;
    std::optional<std::string> tty;
    EventDetail detail;
    std::string adapterVersion;

    // Defaulted equality compares every field, including `id` and `observedAt`, so two events with
    // identical content but different ids are unequal.
    bool operator==(const AgentEvent&) const = default;
};

}  // namespace harkwell
