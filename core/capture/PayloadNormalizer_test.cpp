#include "core/capture/PayloadNormalizer.h"

#include <gtest/gtest.h>

#include "core/capture/EventCoding.h"

using namespace harkwell;
using nlohmann::json;

namespace {

const Uuid kID = *Uuid::parse("6A8D2C4E-91B3-4F57-8E20-3C7B5D9A1F64");
const Date kAt = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");

AgentEvent normalizeJSON(const json& payload, PayloadSource source = PayloadSource::claudeCodeHook) {
    return PayloadNormalizer::normalize(payload.dump(), source, EventOrigin::live, kAt, kID);
}

std::optional<NormalizationError> errorOf(std::string_view payload) {
    try {
        PayloadNormalizer::normalize(payload, PayloadSource::codexHook, EventOrigin::live, kAt, kID);
    } catch (const NormalizationError& error) {
        return error;
    }
    return std::nullopt;
}

// A JSON object text of exactly `size` bytes: {"k":"xxxx..."}.
std::string objectOfSize(size_t size) {
    std::string text = R"({"k":"")";
    text.insert(text.size() - 1, std::string(size - 8, 'x'));
    text.push_back('}');
    return text;
}

EventDetail D(std::optional<std::string> EventDetail::*field, const char* value) {
    EventDetail detail;
    detail.*field = value;
    return detail;
}

}  // namespace

TEST(PayloadSource, RawValuesProvidersAndChannels) {
    struct Row { PayloadSource source; const char* raw; Provider provider; EventChannel channel; };
    const Row rows[] = {
        {PayloadSource::claudeCodeHook, "claude-code", Provider::claudeCode, EventChannel::hook},
        {PayloadSource::codexHook, "codex", Provider::codexCLI, EventChannel::hook},
        {PayloadSource::codexNotify, "codex-notify", Provider::codexCLI, EventChannel::notify},
    };
    ASSERT_EQ(allCases<PayloadSource>().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allCases<PayloadSource>()[i], row.source);
        EXPECT_EQ(rawValue(row.source), row.raw);
        EXPECT_EQ(enumFromRaw<PayloadSource>(row.raw), row.source);
        EXPECT_EQ(provider(row.source), row.provider);
        EXPECT_EQ(channel(row.source), row.channel);
    }
    for (const char* other : {"Claude-Code", "claude", "codex ", "", "codexNotify"}) {
        EXPECT_EQ(enumFromRaw<PayloadSource>(other), std::nullopt) << other;
    }
}

TEST(PayloadNormalizer, EveryBadPayloadEndsInItsTypedErrorAndCode) {
    EXPECT_EQ(objectOfSize(1048576).size(), 1048576u);
    struct Row { std::string payload; std::optional<std::string> code; };
    const Row rows[] = {
        {"", "empty-payload"},
        {objectOfSize(1048576), std::nullopt},
        {objectOfSize(1048577), "payload-too-large(1048577)"},
        {std::string(1048577, ' '), "payload-too-large(1048577)"},  // never parsed
        {"{", "invalid-json"},
        {"{\"a\":1}{", "invalid-json"},
        {"\xff\xfe", "invalid-json"},
        {"{\"a\":\"\xc3\x28\"}", "invalid-json"},
        {std::string("{\"a\":1}\0", 8), "invalid-json"},
        {std::string("{\"a\":1}\0garbage", 15), "invalid-json"},
        {"   ", "invalid-json"},
        {"[]", "not-an-object"},
        {"42", "not-an-object"},
        {"\"text\"", "not-an-object"},
        {"null", "not-an-object"},
        {"true", "not-an-object"},
        {" {} ", std::nullopt},
        // Deep nesting must not exhaust the stack while parsing or freeing.
        {std::string(524288, '[') + std::string(524288, ']'), "not-an-object"},
        {"{\"a\":" + std::string(524284, '[') + std::string(524284, ']') + "}", std::nullopt},
        {std::string(1048576, '['), "invalid-json"},
    };
    for (const Row& row : rows) {
        auto error = errorOf(row.payload);
        std::string label = row.payload.substr(0, 20);
        if (!row.code) {
            EXPECT_FALSE(error) << label << " -> " << error->diagnosticCode();
            continue;
        }
        ASSERT_TRUE(error) << label;
        EXPECT_EQ(error->diagnosticCode(), *row.code) << label;
        EXPECT_STREQ(error->what(), row.code->c_str());
    }
}

TEST(PayloadNormalizer, ErrorsCompareByKindAndByteCount) {
    EXPECT_EQ(NormalizationError::payloadTooLarge(5), NormalizationError::payloadTooLarge(5));
    EXPECT_FALSE(NormalizationError::payloadTooLarge(5) == NormalizationError::payloadTooLarge(6));
    EXPECT_FALSE(NormalizationError::emptyPayload() == NormalizationError::invalidJSON());
    EXPECT_EQ(NormalizationError::payloadTooLarge(1048577).bytes(), 1048577);
    EXPECT_EQ(NormalizationError::notAnObject().kind(), NormalizationError::Kind::notAnObject);
}

TEST(PayloadNormalizer, EmptyObjectYieldsTheBaseEvent) {
    for (PayloadSource source : allCases<PayloadSource>()) {
        AgentEvent e = PayloadNormalizer::normalize("{}", source, EventOrigin::test, kAt, kID);
        AgentEvent expected;
        expected.schema = 1;
        expected.id = kID;
        expected.provider = provider(source);
        expected.channel = channel(source);
        expected.origin = EventOrigin::test;
        expected.eventType = "Unknown";
        expected.category = EventCategory::unrecognized;
        expected.observedAt = kAt;
        expected.adapterVersion = "0.1.0";
        EXPECT_EQ(e, expected) << rawValue(source);
    }
}

TEST(PayloadNormalizer, ClaudeCodeTable) {
    struct Row {
        json payload;
        std::string eventType;
        EventCategory category;
        std::optional<AttentionKind> attention;
        EventDetail detail;
    };
    using C = EventCategory;
    using A = AttentionKind;
    const Row rows[] = {
        {{{"hook_event_name", "SessionStart"}, {"source", "resume"}}, "SessionStart", C::sessionStarted, {}, D(&EventDetail::sessionSource, "resume")},
        {{{"hook_event_name", "UserPromptSubmit"}, {"prompt", "secret"}}, "UserPromptSubmit", C::promptSubmitted, {}, {}},
        {{{"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"}}, "PermissionRequest", C::attentionRequested, A::permission, D(&EventDetail::toolName, "Bash")},
        {{{"hook_event_name", "Notification"}, {"notification_type", "permission_prompt"}}, "Notification", C::attentionRequested, A::permission, D(&EventDetail::notificationType, "permission_prompt")},
        {{{"hook_event_name", "Notification"}, {"notification_type", "elicitation_dialog"}}, "Notification", C::attentionRequested, A::input, D(&EventDetail::notificationType, "elicitation_dialog")},
        {{{"hook_event_name", "Notification"}, {"notification_type", "elicitation_url_dialog"}}, "Notification", C::attentionRequested, A::input, D(&EventDetail::notificationType, "elicitation_url_dialog")},
        {{{"hook_event_name", "Notification"}, {"notification_type", "idle_prompt"}}, "Notification", C::informational, {}, D(&EventDetail::notificationType, "idle_prompt")},
        {{{"hook_event_name", "Notification"}}, "Notification", C::informational, {}, {}},
        {{{"hook_event_name", "Notification"}, {"notification_type", "Permission_Prompt"}}, "Notification", C::informational, {}, D(&EventDetail::notificationType, "Permission_Prompt")},
        {{{"hook_event_name", "Notification"}, {"notification_type", "permission prompt"}}, "Notification", C::informational, {}, {}},
        {{{"hook_event_name", "PostToolUse"}, {"tool_name", "mcp__srv__do"}, {"tool_response", "x"}}, "PostToolUse", C::activity, {}, D(&EventDetail::toolName, "mcp__srv__do")},
        {{{"hook_event_name", "Stop"}}, "Stop", C::turnCompleted, {}, {}},
        {{{"hook_event_name", "StopFailure"}, {"error", "rate_limit"}}, "StopFailure", C::turnFailed, {}, D(&EventDetail::errorType, "rate_limit")},
        {{{"hook_event_name", "SessionEnd"}, {"reason", "logout"}}, "SessionEnd", C::sessionEnded, {}, D(&EventDetail::endReason, "logout")},
        {{{"hook_event_name", "PostToolUseFailure"}, {"tool_name", "Bash"}}, "PostToolUseFailure", C::unrecognized, {}, {}},
        {{{"hook_event_name", "Interrupt"}}, "Interrupt", C::unrecognized, {}, {}},
        {{{"hook_event_name", "stop"}}, "stop", C::unrecognized, {}, {}},
        // Detail keys of other rows are not read.
        {{{"hook_event_name", "Stop"}, {"tool_name", "Bash"}, {"reason", "x"}}, "Stop", C::turnCompleted, {}, {}},
        // No usable name: the base event's values stay.
        {{{"hook_event_name", std::string(65, 'A')}}, "Unknown", C::unrecognized, {}, {}},
        {{{"hook_event_name", 7}}, "Unknown", C::unrecognized, {}, {}},
        {{{"hook_event_name", "Stop now"}}, "Unknown", C::unrecognized, {}, {}},
        {{{"hook_event_name", std::string(64, 'A')}}, std::string(64, 'A'), C::unrecognized, {}, {}},
    };
    for (const Row& row : rows) {
        AgentEvent e = normalizeJSON(row.payload);
        std::string label = row.payload.dump();
        EXPECT_EQ(e.eventType, row.eventType) << label;
        EXPECT_EQ(e.category, row.category) << label;
        EXPECT_EQ(e.attention, row.attention) << label;
        EXPECT_EQ(e.detail, row.detail) << label;
        EXPECT_EQ(e.turnID, std::nullopt) << label;
        EXPECT_EQ(e.tty, std::nullopt) << label;
    }
}

TEST(PayloadNormalizer, CodexHookTable) {
    struct Row {
        json payload;
        EventCategory category;
        std::optional<AttentionKind> attention;
        EventDetail detail;
    };
    using C = EventCategory;
    const Row rows[] = {
        {{{"hook_event_name", "SessionStart"}, {"source", "startup"}}, C::sessionStarted, {}, D(&EventDetail::sessionSource, "startup")},
        {{{"hook_event_name", "UserPromptSubmit"}}, C::promptSubmitted, {}, {}},
        {{{"hook_event_name", "PermissionRequest"}, {"tool_name", "shell"}}, C::attentionRequested, AttentionKind::permission, D(&EventDetail::toolName, "shell")},
        {{{"hook_event_name", "PostToolUse"}, {"tool_name", "apply_patch"}}, C::activity, {}, D(&EventDetail::toolName, "apply_patch")},
        {{{"hook_event_name", "Stop"}}, C::turnCompleted, {}, {}},
        {{{"hook_event_name", "Interrupt"}}, C::turnInterrupted, {}, {}},
        {{{"hook_event_name", "SessionEnd"}, {"reason", "exit"}}, C::sessionEnded, {}, D(&EventDetail::endReason, "exit")},
        {{{"hook_event_name", "Notification"}, {"notification_type", "permission_prompt"}}, C::unrecognized, {}, {}},
        {{{"hook_event_name", "StopFailure"}, {"error", "x"}}, C::unrecognized, {}, {}},
    };
    for (const Row& row : rows) {
        json payload = row.payload;
        payload["session_id"] = "s-1";
        payload["turn_id"] = "t-9";
        payload["cwd"] = "/work/x/";
        AgentEvent e = normalizeJSON(payload, PayloadSource::codexHook);
        std::string label = row.payload.dump();
        EXPECT_EQ(e.eventType, row.payload["hook_event_name"].get<std::string>()) << label;
        EXPECT_EQ(e.category, row.category) << label;
        EXPECT_EQ(e.attention, row.attention) << label;
        EXPECT_EQ(e.detail, row.detail) << label;
        EXPECT_EQ(e.provider, Provider::codexCLI);
        EXPECT_EQ(e.sessionID, "s-1");
        EXPECT_EQ(e.turnID, "t-9");
        EXPECT_EQ(e.cwd, "/work/x");
    }
}

TEST(PayloadNormalizer, CodexNotifyTable) {
    struct Row { json payload; std::string eventType; EventCategory category; };
    const Row rows[] = {
        {{{"type", "agent-turn-complete"}, {"thread-id", "th1"}, {"turn-id", "tu2"}, {"cwd", "/p"}}, "agent-turn-complete", EventCategory::turnCompleted},
        {{{"type", "agent-turn-started"}, {"thread-id", "th1"}, {"turn-id", "tu2"}, {"cwd", "/p"}}, "agent-turn-started", EventCategory::unrecognized},
        {{{"hook_event_name", "Stop"}, {"thread-id", "th1"}, {"turn-id", "tu2"}, {"cwd", "/p"}}, "Unknown", EventCategory::unrecognized},
    };
    for (const Row& row : rows) {
        AgentEvent e = normalizeJSON(row.payload, PayloadSource::codexNotify);
        EXPECT_EQ(e.eventType, row.eventType);
        EXPECT_EQ(e.category, row.category);
        EXPECT_EQ(e.channel, EventChannel::notify);
        EXPECT_EQ(e.provider, Provider::codexCLI);
        EXPECT_EQ(e.sessionID, "th1");
        EXPECT_EQ(e.turnID, "tu2");
        EXPECT_EQ(e.cwd, "/p");
    }
    // Hook-style keys are not the notify keys.
    AgentEvent e = normalizeJSON({{"type", "agent-turn-complete"}, {"session_id", "s"}, {"turn_id", "t"}},
                                 PayloadSource::codexNotify);
    EXPECT_EQ(e.sessionID, std::nullopt);
    EXPECT_EQ(e.turnID, std::nullopt);
}

TEST(PayloadNormalizer, MappingsOverwriteIdentityButKeepNameWhenNoneGiven) {
    AgentEvent e;
    e.sessionID = "old";
    e.cwd = "/old";
    e.eventType = "Stop";
    e.category = EventCategory::turnCompleted;
    PayloadNormalizer::mapClaudeCode(json{{"cwd", "relative"}}, e);
    EXPECT_EQ(e.sessionID, std::nullopt);
    EXPECT_EQ(e.cwd, std::nullopt);
    EXPECT_EQ(e.eventType, "Stop");
    EXPECT_EQ(e.category, EventCategory::turnCompleted);
    // Not an object: treated as no keys, no failure.
    PayloadNormalizer::mapCodexHook(json::array({1, 2}), e);
    PayloadNormalizer::mapCodexNotify(json("text"), e);
    EXPECT_EQ(e.eventType, "Stop");
}

TEST(FieldSanitizer, TokenBoundaries) {
    std::string allowed = "AZaz09-.:_";
    struct Row { json value; size_t max; std::optional<std::string> expected; };
    const Row rows[] = {
        {std::string(128, 'a'), 128, std::string(128, 'a')},
        {std::string(129, 'a'), 128, std::nullopt},
        {allowed, 64, allowed},
        {"", 128, std::nullopt},
        {"has space", 128, std::nullopt},
        {"a/b", 128, std::nullopt},
        {"tab\t", 128, std::nullopt},
        {"caf\xc3\xa9", 128, std::nullopt},
        {" lead", 128, std::nullopt},
        {42, 128, std::nullopt},
        {json::array({"a"}), 128, std::nullopt},
        {nullptr, 128, std::nullopt},
        {true, 128, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FieldSanitizer::token(&row.value, row.max), row.expected) << row.value.dump();
        EXPECT_EQ(FieldSanitizer::identifier(&row.value, row.max), row.expected) << row.value.dump();
    }
    EXPECT_EQ(FieldSanitizer::token(nullptr, 128), std::nullopt);
}

TEST(FieldSanitizer, PathBoundariesAndTrailingSlashes) {
    struct Row { json value; std::optional<std::string> expected; };
    const Row rows[] = {
        {"/a/b///", "/a/b"},
        {"/a/b/", "/a/b"},
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"/a//b", "/a//b"},
        {"/a/../b c/\"q\"/\xc3\xa9", "/a/../b c/\"q\"/\xc3\xa9"},
        {"/\xc3\xa9/", "/\xc3\xa9"},
        {"a/b", std::nullopt},
        {"", std::nullopt},
        {"~/x", std::nullopt},
        {"/a\tb", std::nullopt},
        {"/a\nb", std::nullopt},
        {"/a\x7f", std::nullopt},
        {"/a\x1f", std::nullopt},
        {"/a\xc2\x85", "/a\xc2\x85"},  // C1 controls are not below 0x20
        {"/" + std::string(1023, 'a'), "/" + std::string(1023, 'a')},
        {"/" + std::string(1024, 'a'), std::nullopt},
        // Measured before trimming: 1,025 bytes fails even though it would shrink.
        {"/" + std::string(1020, 'a') + "////", std::nullopt},
        {"/" + std::string(1019, 'a') + "////", "/" + std::string(1019, 'a')},
        {7, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FieldSanitizer::path(&row.value, 1024), row.expected) << row.value.dump().substr(0, 40);
    }
}

TEST(PayloadNormalizer, IdentityFieldsPassTheirRules) {
    struct Row { json sessionID; std::optional<std::string> expected; };
    const Row rows[] = {
        {std::string(128, 'x'), std::string(128, 'x')},
        {std::string(129, 'x'), std::nullopt},
        {"", std::nullopt},
        {"a b", std::nullopt},
        {"a/b", std::nullopt},
        {12345, std::nullopt},
        {"0b7c1e9a-52d4-4a8f-b6e3-9d2f71c40a85", "0b7c1e9a-52d4-4a8f-b6e3-9d2f71c40a85"},
    };
    for (const Row& row : rows) {
        AgentEvent e = normalizeJSON({{"session_id", row.sessionID}, {"hook_event_name", "Stop"}});
        EXPECT_EQ(e.sessionID, row.expected) << row.sessionID.dump().substr(0, 20);
    }
    EXPECT_EQ(normalizeJSON({{"cwd", "/a/b///"}}).cwd, "/a/b");
    EXPECT_EQ(normalizeJSON({{"cwd", "a/b"}}).cwd, std::nullopt);
}

TEST(PayloadNormalizer, NormalizedEventRoundTripsThroughTheLineDialect) {
    AgentEvent e = normalizeJSON({{"hook_event_name", "Notification"},
                                  {"notification_type", "permission_prompt"},
                                  {"session_id", "abc"},
                                  {"cwd", "/Users/dev/shop"}});
    e.observedAt = currentDate();  // whatever the clock says, it is whole milliseconds
    std::string line = EventCoding::encodeLine(e);
    EXPECT_EQ(EventCoding::decodeLine(std::string_view(line).substr(0, line.size() - 1)), e);
}
