#include "core/capture/PayloadNormalizer.h"

#include "core/capture/PayloadScanner.h"
#include "core/capture/TerminalName.h"

namespace harkwell {

using nlohmann::json;

std::string_view rawValue(PayloadSource value) {
    switch (value) {
        case PayloadSource::claudeCodeHook: return "claude-code";
        case PayloadSource::codexHook: return "codex";
        case PayloadSource::codexNotify: return "codex-notify";
    }
    return "";
}

Provider provider(PayloadSource value) {
    return value == PayloadSource::claudeCodeHook ? Provider::claudeCode : Provider::codexCLI;
}

EventChannel channel(PayloadSource value) {
    return value == PayloadSource::codexNotify ? EventChannel::notify : EventChannel::hook;
}

// ---- NormalizationError

NormalizationError::NormalizationError(Kind kind, int64_t bytes) : kind_(kind), bytes_(bytes) {
    switch (kind) {
        case Kind::payloadTooLarge: code_ = "payload-too-large(" + std::to_string(bytes) + ")"; break;
        case Kind::emptyPayload: code_ = "empty-payload"; break;
        case Kind::invalidJSON: code_ = "invalid-json"; break;
        case Kind::notAnObject: code_ = "not-an-object"; break;
    }
}

NormalizationError NormalizationError::payloadTooLarge(int64_t bytes) { return {Kind::payloadTooLarge, bytes}; }
NormalizationError NormalizationError::emptyPayload() { return {Kind::emptyPayload, 0}; }
NormalizationError NormalizationError::invalidJSON() { return {Kind::invalidJSON, 0}; }
NormalizationError NormalizationError::notAnObject() { return {Kind::notAnObject, 0}; }

// ---- FieldSanitizer

namespace FieldSanitizer {

namespace {

bool isTokenByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == ':' || c == '_';
}

const std::string* stringValue(const json* value) {
    return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

}  // namespace

bool isToken(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    // Every allowed character is ASCII, so checking bytes checks scalars: any
    // byte of a multi-byte sequence is outside the set.
    for (unsigned char c : text) {
        if (!isTokenByte(c)) return false;
    }
    return true;
}

std::optional<std::string> pathText(std::string_view text, size_t maxLength) {
    if (text.empty() || text.front() != '/' || text.size() > maxLength) return std::nullopt;
    // Bytes below 0x20 and 0x7F never occur inside a multi-byte UTF-8 sequence,
    // so a byte check equals the scalar check.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    }
    // The text is all ASCII up to its last byte when it ends in "/", so byte
    // length and character count agree for the "at least two" rule.
    size_t end = text.size();
    while (end >= 2 && text[end - 1] == '/') --end;
    return std::string(text.substr(0, end));
}

std::optional<std::string> token(const json* value, size_t maxLength) {
    const std::string* text = stringValue(value);
    if (text == nullptr || !isToken(*text, maxLength)) return std::nullopt;
    return *text;
}

std::optional<std::string> identifier(const json* value, size_t maxLength) {
    return token(value, maxLength);
}

std::optional<std::string> path(const json* value, size_t maxLength) {
    const std::string* text = stringValue(value);
    if (text == nullptr) return std::nullopt;
    return pathText(*text, maxLength);
}

}  // namespace FieldSanitizer

// ---- PayloadNormalizer

namespace PayloadNormalizer {

namespace {

const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> tokenAt(const json& payload, const char* key, size_t maxLength) {
    return FieldSanitizer::token(member(payload, key), maxLength);
}

std::optional<std::string> identifierAt(const json& payload, const char* key) {
    return FieldSanitizer::identifier(member(payload, key), identifierMaxLength);
}

std::optional<std::string> pathAt(const json& payload, const char* key) {
    return FieldSanitizer::path(member(payload, key), pathMaxLength);
}

// Reads the event name; when there is one, stores it and returns it.
std::optional<std::string> takeEventName(const json& payload, const char* key, AgentEvent& event) {
    auto name = tokenAt(payload, key, nameMaxLength);
    if (name) event.eventType = *name;
    return name;
}

}  // namespace

namespace {

// One row of a source's event table: the category an event name means, the
// attention it asks for, and the one detail field it carries, if any.
struct MappingRow {
    std::string_view name;
    EventCategory category;
    std::optional<AttentionKind> attention;
    std::optional<std::string> EventDetail::*detailField = nullptr;
    const char* detailKey = nullptr;
    size_t detailMaxLength = 0;
};

const MappingRow sessionStartRow{"SessionStart", EventCategory::sessionStarted, std::nullopt,
                                 &EventDetail::sessionSource, "source", nameMaxLength};
const MappingRow promptSubmitRow{"UserPromptSubmit", EventCategory::promptSubmitted, std::nullopt};
const MappingRow permissionRequestRow{"PermissionRequest", EventCategory::attentionRequested,
                                      AttentionKind::permission, &EventDetail::toolName, "tool_name",
                                      identifierMaxLength};
const MappingRow postToolUseRow{"PostToolUse", EventCategory::activity, std::nullopt, &EventDetail::toolName,
                                "tool_name", identifierMaxLength};
const MappingRow stopRow{"Stop", EventCategory::turnCompleted, std::nullopt};
const MappingRow sessionEndRow{"SessionEnd", EventCategory::sessionEnded, std::nullopt, &EventDetail::endReason,
                               "reason", nameMaxLength};

const MappingRow claudeCodeRows[] = {
    sessionStartRow,
    promptSubmitRow,
    permissionRequestRow,
    postToolUseRow,
    stopRow,
    {"StopFailure", EventCategory::turnFailed, std::nullopt, &EventDetail::errorType, "error", nameMaxLength},
    sessionEndRow,
};

const MappingRow codexHookRows[] = {
    sessionStartRow, promptSubmitRow, permissionRequestRow, postToolUseRow, stopRow,
    {"Interrupt", EventCategory::turnInterrupted, std::nullopt},
    sessionEndRow,
};

const MappingRow codexNotifyRows[] = {
    {"agent-turn-complete", EventCategory::turnCompleted, std::nullopt},
};

// A name in the table sets its row's fields and nothing else; any other name
// is unrecognized.
template <size_t N>
void applyRow(const MappingRow (&rows)[N], std::string_view name, const json& payload, AgentEvent& event) {
    for (const MappingRow& row : rows) {
        if (row.name != name) continue;
        event.category = row.category;
        if (row.attention) event.attention = row.attention;
        if (row.detailField) event.detail.*row.detailField = tokenAt(payload, row.detailKey, row.detailMaxLength);
        return;
    }
    event.category = EventCategory::unrecognized;
}

}  // namespace

void mapClaudeCode(const json& payload, AgentEvent& event) {
    event.sessionID = identifierAt(payload, "session_id");
    event.cwd = pathAt(payload, "cwd");
    auto name = takeEventName(payload, "hook_event_name", event);
    if (!name) return;

    if (*name != "Notification") return applyRow(claudeCodeRows, *name, payload, event);
    // A notification asks for attention only for the types that mean the
    // agent is waiting; its type is kept either way.
    event.detail.notificationType = tokenAt(payload, "notification_type", nameMaxLength);
    const auto& type = event.detail.notificationType;
    if (type == "permission_prompt") {
        event.category = EventCategory::attentionRequested;
        event.attention = AttentionKind::permission;
    } else if (type == "elicitation_dialog" || type == "elicitation_url_dialog") {
        event.category = EventCategory::attentionRequested;
        event.attention = AttentionKind::input;
    } else {
        event.category = EventCategory::informational;
    }
}

void mapCodexHook(const json& payload, AgentEvent& event) {
    event.sessionID = identifierAt(payload, "session_id");
    event.turnID = identifierAt(payload, "turn_id");
    event.cwd = pathAt(payload, "cwd");
    auto name = takeEventName(payload, "hook_event_name", event);
    if (name) applyRow(codexHookRows, *name, payload, event);
}

void mapCodexNotify(const json& payload, AgentEvent& event) {
    event.sessionID = identifierAt(payload, "thread-id");
    event.turnID = identifierAt(payload, "turn-id");
    event.cwd = pathAt(payload, "cwd");
    auto name = takeEventName(payload, "type", event);
    if (name) applyRow(codexNotifyRows, *name, payload, event);
}

AgentEvent normalize(std::string_view payload, PayloadSource source, EventOrigin origin, Date observedAt,
                     const Uuid& id) {
    if (payload.empty()) throw NormalizationError::emptyPayload();
    // The bound is checked on the byte count, so an oversized payload is never parsed.
    if (payload.size() > maxPayloadBytes) {
        throw NormalizationError::payloadTooLarge(static_cast<int64_t>(payload.size()));
    }

    // Only top-level members are ever read, so the payload is validated in
    // full but only those members are kept; nested tool input and output
    // (nearly all of a large payload) are checked and dropped.
    json object;
    switch (PayloadScanner::scan(payload, object)) {
        case PayloadScanner::Shape::object: break;
        case PayloadScanner::Shape::otherValue: throw NormalizationError::notAnObject();
        case PayloadScanner::Shape::invalid: throw NormalizationError::invalidJSON();
    }

    return mapped(source, object, baseEvent(source, origin, observedAt, id));
}

bool withinBounds(const AgentEvent& event) {
    using FieldSanitizer::isToken;
    auto optionalToken = [](const std::optional<std::string>& value, size_t maxLength) {
        return !value || isToken(*value, maxLength);
    };
    // A path passes when the sanitizer would give it back unchanged.
    auto optionalPath = [](const std::optional<std::string>& value) {
        return !value || FieldSanitizer::pathText(*value, pathMaxLength) == value;
    };
    const EventDetail& detail = event.detail;
    return isToken(event.eventType, nameMaxLength) && isToken(event.adapterVersion, nameMaxLength) &&
           optionalToken(event.sessionID, identifierMaxLength) && optionalToken(event.turnID, identifierMaxLength) &&
           optionalPath(event.cwd) && (!event.tty || ControllingTerminal::isValidName(*event.tty)) &&
           optionalToken(detail.notificationType, nameMaxLength) &&
           optionalToken(detail.toolName, identifierMaxLength) &&
           optionalToken(detail.sessionSource, nameMaxLength) && optionalToken(detail.endReason, nameMaxLength) &&
           optionalToken(detail.errorType, nameMaxLength);
}

AgentEvent baseEvent(PayloadSource source, EventOrigin origin, Date observedAt, const Uuid& id) {
    AgentEvent event;
    event.schema = AgentEvent::currentSchema;
    event.id = id;
    event.provider = provider(source);
    event.channel = channel(source);
    event.origin = origin;
    event.eventType = "Unknown";
    event.category = EventCategory::unrecognized;
    event.observedAt = observedAt;
    event.adapterVersion = std::string(adapterVersion);
    return event;
}

AgentEvent mapped(PayloadSource source, const json& payload, AgentEvent event) {
    switch (source) {
        case PayloadSource::claudeCodeHook: mapClaudeCode(payload, event); break;
        case PayloadSource::codexHook: mapCodexHook(payload, event); break;
        case PayloadSource::codexNotify: mapCodexNotify(payload, event); break;
    }
    return event;
}

}  // namespace PayloadNormalizer
}  // namespace harkwell
