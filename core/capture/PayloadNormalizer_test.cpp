/*
 * Exercises the path from raw hook payload text to an AgentEvent. A size limit and a JSON check
 * fail with typed NormalizationError codes, and a per-source mapping fills event type, category,
 * attention, detail and identity fields. Table-driven tests cover each PayloadSource, the
 * FieldSanitizer token and path rules that decide which strings survive, and a round trip through
 * EventCoding lines. A fixed id and timestamp go into every normalize call, so whole events
 * compare with ==. One table checks each payload against both nlohmann::json and the normalizer,
 * so the two must give the same verdict.
 */
#include "core/capture/PayloadNormalizer.h"

#include <gtest/gtest.h>

#include "core/capture/EventCoding.h"

using namespace harkwell;
using nlohmann::json;

namespace {

// Every normalize call below receives this id and time, so an expected AgentEvent can be built
// field by field and compared whole.
const Uuid kID = *Uuid::parse("6A8D2C4E-91B3-4F57-8E20-3C7B5D9A1F64");
const Date kAt = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");

// Serializes the payload with dump so the normalizer gets text, as a hook would deliver it; the
// source defaults to the Claude Code hook and the origin is always live.
AgentEvent normalizeJSON(const json& payload, PayloadSource source = PayloadSource::claudeCodeHook) {
    return PayloadNormalizer::normalize(payload.dump(), source, EventOrigin::live, kAt, kID);
}

// Returns the NormalizationError that normalize throws for the payload, or nullopt when it returns
// an event, which is dropped. The Codex hook source is used, and any other exception escapes and
// fails the test.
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
    // The fixed part, {"k":"" plus the closing brace, is 8 bytes, so size must be at least 8; the
    // run of x is inserted before the last quote. Example: size 10 gives {"k":"xx"}.
    std::string text = R"({"k":"")";
    text.insert(text.size() - 1, std::string(size - 8, 'x'));
    text.push_back('}');
    return text;
}

// Builds the expected detail for one table row: only the field named by the pointer to member is
// set and every other field keeps its default, so rows need not spell out the whole struct.
EventDetail D(std::optional<std::string> EventDetail::*field, const char* value) {
    EventDetail detail;
    detail.*field = value;
    return detail;
}

}  // namespace

// Pins the order of allCases, the raw string of each source, its round trip through enumFromRaw,
// and the provider and channel each maps to; both Codex sources share one provider but differ in
// channel.
TEST(PayloadSource, RawValuesProvidersAndChannels) {
    struct Row { PayloadSource source; const char* raw; Provider provider; EventChannel channel; };
    const Row rows[] = {
        {PayloadSource::claudeCodeHook, "claude-code", Provider::claudeCode, EventChannel::hook},
        {PayloadSource::codexHook, "codex", Provider::codexCLI, EventChannel::hook},
        {PayloadSource::codexNotify, "codex-notify", Provider::codexCLI, EventChannel::notify},
    };
    // Asserted rather than expected, since the loop indexes allCases at fixed positions 0 to 2 and
    // must not run when the count differs.
    ASSERT_EQ(allCases<PayloadSource>().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allCases<PayloadSource>()[i], row.source);
        EXPECT_EQ(rawValue(row.source), row.raw);
        EXPECT_EQ(enumFromRaw<PayloadSource>(row.raw), row.source);
        EXPECT_EQ(provider(row.source), row.provider);
        EXPECT_EQ(channel(row.source), row.channel);
    }
    // enumFromRaw matches raw values exactly: a case change, a prefix, a trailing space, the empty
    // string and the case name spelled as in code all fail.
    for (const char* other : {"Claude-Code", "claude", "codex ", "", "codexNotify"}) {
        EXPECT_EQ(enumFromRaw<PayloadSource>(other), std::nullopt) << other;
    }
}

TEST(PayloadNormalizer, EveryBadPayloadEndsInItsTypedErrorAndCode) {
    // The table puts the limit at 1,048,576 bytes (2^20): a valid object of exactly that size
    // passes and one of 1,048,577 fails with the byte count in its code, so objectOfSize must hit
    // the size exactly.
    EXPECT_EQ(objectOfSize(1048576).size(), 1048576u);
    struct Row { std::string payload; std::optional<std::string> code; };
    // Rows with embedded NUL are built with an explicit length, since a C string would stop at the
    // NUL. The all-space row of 1,048,577 bytes would be invalid JSON, so its too-large code shows
    // the size check runs first. The bare bracket row fills exactly 1,048,576 bytes (524,288 of
    // each), and the nested one is 5 + 1,048,568 + 1 = 1,048,574 bytes, both within the limit.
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
        // Only the first 20 bytes label a failure, so megabyte payloads do not flood the output.
        std::string label = row.payload.substr(0, 20);
        if (!row.code) {
            // The streamed message calls error->diagnosticCode(), which gtest evaluates only when
            // the expectation fails, that is, only when error holds a value.
            EXPECT_FALSE(error) << label << " -> " << error->diagnosticCode();
            continue;
        }
        // ASSERT ends the test when nothing was thrown, so the dereferences below never touch an
        // empty optional.
        ASSERT_TRUE(error) << label;
        EXPECT_EQ(error->diagnosticCode(), *row.code) << label;
        // what() gives the same text as diagnosticCode(), including the byte count for too-large
        // payloads.
        EXPECT_STREQ(error->what(), row.code->c_str());
    }
}

// Equality compares the kind and, for too-large errors, the byte count; errors of different kinds
// are unequal.
TEST(PayloadNormalizer, ErrorsCompareByKindAndByteCount) {
    EXPECT_EQ(NormalizationError::payloadTooLarge(5), NormalizationError::payloadTooLarge(5));
    EXPECT_FALSE(NormalizationError::payloadTooLarge(5) == NormalizationError::payloadTooLarge(6));
    EXPECT_FALSE(NormalizationError::emptyPayload() == NormalizationError::invalidJSON());
    EXPECT_EQ(NormalizationError::payloadTooLarge(1048577).bytes(), 1048577);
    EXPECT_EQ(NormalizationError::notAnObject().kind(), NormalizationError::Kind::notAnObject);
}

// An empty object carries no name or identity keys, so for every source the result is the base
// event. It has schema 1, the given id, time and origin, provider and channel from the source,
// type Unknown, category unrecognized and adapter version 0.1.0, with all other fields at their
// defaults. The test origin shows the origin argument passes through unchanged.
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

// The hook_event_name string picks eventType and category, and only the detail key of that event
// is read. Notification types match exactly: Permission_Prompt stays informational though its
// token is kept, and permission prompt fails the token rule, leaving no detail. Names pass as
// tokens of at most 64 bytes; a 65-byte, numeric or spaced name leaves type Unknown. Unknown names
// such as Interrupt or lowercase stop keep their text but map to unrecognized, PostToolUseFailure
// drops its tool_name, and the prompt text is not copied into detail.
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
        // Claude Code payloads give no turn id or tty in any row.
        EXPECT_EQ(e.turnID, std::nullopt) << label;
        EXPECT_EQ(e.tty, std::nullopt) << label;
    }
}

// Codex hook mapping differs from Claude Code: Interrupt becomes turnInterrupted, while
// Notification and StopFailure are unrecognized and their detail keys are not read. Every row also
// gets session_id, turn_id and cwd, which fill sessionID, turnID and a cwd with its trailing slash
// trimmed.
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
        // Identity keys go on a copy, so the failure label shows only the row's own keys and the
        // const table stays untouched.
        json payload = row.payload;
        payload["session_id"] = "s-1";
        payload["turn_id"] = "t-9";
        payload["cwd"] = "/work/x/";
        AgentEvent e = normalizeJSON(payload, PayloadSource::codexHook);
        std::string label = row.payload.dump();
        // eventType is always the row's hook_event_name, even when the category is unrecognized.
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

// Codex notify payloads use other keys: type names the event, and thread-id, turn-id and cwd fill
// sessionID, turnID and cwd. Only agent-turn-complete is recognized. A hook_event_name key is
// ignored and leaves type Unknown, yet the identity keys are still read.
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

// The map functions are called directly on a filled event. Identity fields are rewritten from the
// payload, so a missing session_id or a relative cwd clears the old values. With no
// hook_event_name, the previous eventType and category remain.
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

// token and identifier accept the same strings in every row here: 1 to max bytes of ASCII letters,
// digits, '-', '.', ':' and '_'. Empty strings, spaces, slashes, tabs, non-ASCII bytes and any
// JSON value that is not a string read as absent.
TEST(FieldSanitizer, TokenBoundaries) {
    // Holds both ends of the letter and digit ranges plus each allowed punctuation mark, so the
    // edges of the accepted set are checked.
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
    // A null pointer reads as absent, like a key that is not there.
    EXPECT_EQ(FieldSanitizer::token(nullptr, 128), std::nullopt);
}

// A path must start with '/', be at most 1,024 bytes before trimming, and hold no byte below 0x20
// and no 0x7F. Other bytes, including '..', spaces, quotes and UTF-8, pass untouched. Trailing
// slashes are removed but a lone root stays '/', and inner doubled slashes are kept. Example: '/'
// plus 1,019 a's plus four slashes is 1,024 bytes, so it passes and trims to 1,020; with 1,020 a's
// it is 1,025 bytes and fails.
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

// Identity fields obey the same rules after normalization: session_id must be a token of at most
// 128 bytes, and cwd must be an absolute path, trimmed of trailing slashes.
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
        // Each row also carries a Stop name, so only the session_id varies between rows.
        AgentEvent e = normalizeJSON({{"session_id", row.sessionID}, {"hook_event_name", "Stop"}});
        EXPECT_EQ(e.sessionID, row.expected) << row.sessionID.dump().substr(0, 20);
    }
    EXPECT_EQ(normalizeJSON({{"cwd", "/a/b///"}}).cwd, "/a/b");
    EXPECT_EQ(normalizeJSON({{"cwd", "a/b"}}).cwd, std::nullopt);
}

// An event from the normalizer must survive encodeLine and then decodeLine unchanged; the live
// clock replaces the fixed time so that a real timestamp is encoded.
TEST(PayloadNormalizer, NormalizedEventRoundTripsThroughTheLineDialect) {
    AgentEvent e = normalizeJSON({{"hook_event_name", "Notification"},
                                  {"notification_type", "permission_prompt"},
                                  {"session_id", "abc"},
                                  {"cwd", "/Users/dev/shop"}});
    e.observedAt = currentDate();  // whatever the clock says, it is whole milliseconds
    std::string line = EventCoding::encodeLine(e);
    // decodeLine is given the line without its final byte, and the decoded event must equal the
    // original field for field.
    EXPECT_EQ(EventCoding::decodeLine(std::string_view(line).substr(0, line.size() - 1)), e);
}

namespace {

// How nlohmann::json::parse judges a payload, for checking each row's
// expectation against the parser the hook once used.
std::optional<std::string> parserVerdict(std::string_view payload) {
    // Any NUL byte is judged invalid-json before parsing, matching what the normalizer reports for
    // the rows that embed one.
    if (payload.find('\0') != std::string_view::npos) return "invalid-json";
    // With exceptions off, a parse error yields a discarded value instead of throwing; the null
    // callback keeps every value.
    json parsed = json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return "invalid-json";
    if (!parsed.is_object()) return "not-an-object";
    return std::nullopt;
}

std::string repeat(std::string_view unit, size_t count) {
    std::string text;
    // Reserving the final size keeps the 100,000-fold repeats to a single allocation.
    text.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
}

}  // namespace

// Each row's code is checked twice, against nlohmann::json through parserVerdict and against the
// normalizer, so the table states the parser's verdict and holds the normalizer to it. Worked
// numbers: 1 followed by 307 zeros is 10^307 and passes, while 309 zeros gives 10^309 and fails.
// 0.00000001e316 is 10^308, still finite. 18446744073709551616 does not fit 64 bits but is a
// finite double, so it passes.
TEST(PayloadNormalizer, AcceptsExactlyWhatTheJSONParserAccepts) {
    struct Row { std::string payload; std::optional<std::string> code; };
    const std::optional<std::string> ok;
    const std::string bad = "invalid-json";
    const std::string scalar = "not-an-object";
    const Row rows[] = {
        // Escapes.
        {R"({"a":"\"\\\/\b\f\n\r\t"})", ok},
        {R"({"a":"\u0000"})", ok},
        {R"({"a":"\u00e9\u20AC\uFFFF"})", ok},
        {R"({"a":"\x"})", bad},
        {R"({"a":"\'"})", bad},
        {R"({"a":"\U0041"})", bad},
        {R"({"a":"\u12"})", bad},
        {R"({"a":"\u12G4"})", bad},
        {R"({"a":"\)", bad},
        // Surrogate pairs: only a high escape followed by a low escape.
        {R"({"a":"\ud83d\ude00"})", ok},
        {R"({"a":"\uD83D\uDE00"})", ok},
        {R"({"a":"\udbff\udfff"})", ok},
        {R"({"a":"\ud800"})", bad},
        {R"({"a":"\ud800x"})", bad},
        {R"({"a":"\ud800\u0041"})", bad},
        {R"({"a":"\ud800\ud800"})", bad},
        {R"({"a":"\ud800\n"})", bad},
        {R"({"a":"\udc00"})", bad},
        {R"({"a":"\udc00\ud800"})", bad},
        {R"({"a":"\ud83d\ude00\udc00"})", bad},
        // Raw bytes in strings: controls must be escaped; UTF-8 must be strict.
        {"{\"a\":\"\t\"}", bad},
        {"{\"a\":\"\x1f\"}", bad},
        {"{\"a\":\"\x7f\"}", ok},
        {std::string("{\"a\":\"\0\"}", 8), bad},
        {"{\"a\":\"\xc3\xa9\xe2\x82\xac\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\"}", ok},
        {"{\"a\":\"\xc0\x80\"}", bad},          // overlong NUL
        {"{\"a\":\"\xc1\xbf\"}", bad},          // overlong
        {"{\"a\":\"\xe0\x9f\xbf\"}", bad},      // overlong
        {"{\"a\":\"\xf0\x8f\xbf\xbf\"}", bad},  // overlong
        {"{\"a\":\"\xed\xa0\x80\"}", bad},      // encoded surrogate
        {"{\"a\":\"\xed\x9f\xbf\"}", ok},       // U+D7FF
        {"{\"a\":\"\xf4\x90\x80\x80\"}", bad},  // above U+10FFFF
        {"{\"a\":\"\xf5\x80\x80\x80\"}", bad},
        {"{\"a\":\"\x80\"}", bad},
        {"{\"a\":\"\xe2\x82\"}", bad},          // cut short by the quote
        {"{\"a\":\"\xe2\x82", bad},             // cut short by the end
        {"{\"\xff\":1}", bad},                  // in a key
        {"{\"a\":[\"\xc0\xaf\"]}", bad},        // in a nested value
        {"{\"a\":{\"b\\ud800\":1}}", bad},      // nested key escape
        // Numbers: grammar, and only finite values.
        {R"({"a":-0,"b":0,"c":-0.0,"d":1E+2,"e":1e-2,"f":2.5E0})", ok},
        {R"({"a":18446744073709551616,"b":-9223372036854775809})", ok},
        {R"({"a":1e400})", bad},
        {R"({"a":-1e400})", bad},
        {R"({"a":[{"b":1e400}]})", bad},
        {R"({"a":10e308})", bad},
        {R"({"a":1.7976931348623157e308})", ok},
        {R"({"a":1.7976931348623159e308})", bad},
        {R"({"a":0.00000001e316})", ok},
        {R"({"a":1e99999999999999999999})", bad},
        {R"({"a":1e-400,"b":0e99999999999,"c":0.0e400})", ok},
        {"{\"a\":1" + std::string(307, '0') + "}", ok},
        {"{\"a\":1" + std::string(309, '0') + "}", bad},
        {"{\"a\":0." + std::string(400, '0') + "1e400}", ok},
        {R"({"a":01})", bad},
        {R"({"a":-01})", bad},
        {R"({"a":00})", bad},
        {R"({"a":-})", bad},
        {R"({"a":1.})", bad},
        {R"({"a":.5})", bad},
        {R"({"a":+1})", bad},
        {R"({"a":1e})", bad},
        {R"({"a":1e+})", bad},
        {R"({"a":0x10})", bad},
        {R"({"a":NaN})", bad},
        {R"({"a":-Infinity})", bad},
        {"1e400", bad},
        {"-0", scalar},
        // Structure.
        {R"({"":1})", ok},
        {R"({"a":1,})", bad},
        {R"({"a":[1,]})", bad},
        {"[1,]", bad},
        {"{,}", bad},
        {"[,1]", bad},
        {R"({"a" 1})", bad},
        {R"({"a":1 "b":2})", bad},
        {R"({"a":})", bad},
        {R"({1:2})", bad},
        {R"({'a':1})", bad},
        {R"({"a":{"b":1]})", bad},
        {R"({"a":[1}})", bad},
        {R"({"a":[[]]]})", bad},
        {R"({"a":[{"b":[{}]},[],{}],"c":{"d":{"e":[null,true,false]}}})", ok},
        {R"({"a":tru})", bad},
        {R"({"a":True})", bad},
        {R"({"a":nul})", bad},
        {R"({"a":nulll})", bad},
        {"{} // note", bad},
        {"/* note */ {}", bad},
        {"{}}", bad},
        {"{} {}", bad},
        // A byte order mark only as the very first bytes.
        {"\xef\xbb\xbf{}", ok},
        {"\xef\xbb\xbf \n{\"a\":1}", ok},
        {"\xef\xbb\xbf[]", scalar},
        {"\xef\xbb\xbf", bad},
        {" \xef\xbb\xbf{}", bad},
        {"\xef\xbb{}", bad},
        {"\xef\xbb\xbf\xef\xbb\xbf{}", bad},
        {"{}\xef\xbb\xbf", bad},
        {"{\"a\":\"\xef\xbb\xbf\"}", ok},
        // Whitespace is space, tab, line feed and carriage return only.
        {"\t\r\n {\t\"a\"\r:\n1 ,\"b\" : [ 1 , { } ] } \n", ok},
        {"\f{}", bad},
        {"{}\v", bad},
        {"\xc2\xa0{}", bad},
        {"{\"a\":1\x0b}", bad},
        // Any depth, without recursion.
        {std::string(100000, '['), bad},
        {std::string(100000, '[') + std::string(100000, ']'), scalar},
        {std::string(100000, '[') + std::string(99999, ']'), bad},
        {"{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", ok},
        {"{\"a\":" + repeat("{\"b\":", 100000) + "1" + std::string(100000, '}') + "}", ok},
        {"{\"a\":" + repeat("[{\"b\":", 50000) + "1" + repeat("}]", 50000) + ",\"c\":2}", ok},
        {"{\"a\":" + repeat("[{\"b\":", 50000) + "1" + repeat("]}", 50000) + "}", bad},
    };
    for (const Row& row : rows) {
        std::string label = row.payload.substr(0, 60);
        // Checked first, so a failure here points at a wrong row expectation rather than at the
        // normalizer.
        EXPECT_EQ(parserVerdict(row.payload), row.code) << "row expectation: " << label;
        auto error = errorOf(row.payload);
        // A thrown error becomes its code and a success becomes nullopt, so one comparison covers
        // both outcomes.
        EXPECT_EQ(error ? std::optional(error->diagnosticCode()) : std::nullopt, row.code) << label;
    }
}

TEST(PayloadNormalizer, NamedKeysAreReadThroughEscapesDuplicatesAndNestedValues) {
    struct Row { std::string payload; std::optional<std::string> sessionID; std::optional<std::string> cwd; };
    const Row rows[] = {
        {R"({"session_id":"a\u0062c"})", "abc", {}},
        {R"({"session\u005fid":"s1"})", "s1", {}},
        {R"({"cwd":"\/home\/dev\/"})", {}, "/home/dev"},
        {R"({"cwd":"/a\u0000b"})", {}, {}},
        {R"({"cwd":"/caf\u00e9","session_id":"caf\u00e9"})", {}, "/caf\xc3\xa9"},
        {"{\"cwd\":\"/\xf0\x9f\x98\x80\"}", {}, "/\xf0\x9f\x98\x80"},
        {R"({"cwd":"/\ud83d\ude00"})", {}, "/\xf0\x9f\x98\x80"},
        // The last of repeated keys wins, whatever the kinds of the values.
        {R"({"session_id":"a","session_id":"b"})", "b", {}},
        {R"({"session_id":"a","session_id":{"x":"y"}})", {}, {}},
        {R"({"session_id":["a"],"session_id":"a"})", "a", {}},
        {R"({"session_id":"a","session_id":null})", {}, {}},
        // Values of other kinds read as absent.
        {R"({"session_id":{"session_id":"inner"},"cwd":["/x"]})", {}, {}},
        {R"({"session_id":123,"cwd":true})", {}, {}},
        {R"({"session_id":"","cwd":""})", {}, {}},
        // Nested keys with the same names are never read.
        {R"({"tool_input":{"session_id":"x","cwd":"/x"},"session_id":"s","cwd":"/w"})", "s", "/w"},
    };
    for (const Row& row : rows) {
        // Both hook sources read session_id and cwd under the same names, so each row must give
        // the same result for either source.
        for (PayloadSource source : {PayloadSource::claudeCodeHook, PayloadSource::codexHook}) {
            AgentEvent e = PayloadNormalizer::normalize(row.payload, source, EventOrigin::live, kAt, kID);
            EXPECT_EQ(e.sessionID, row.sessionID) << row.payload;
            EXPECT_EQ(e.cwd, row.cwd) << row.payload;
        }
    }

    // The last hook_event_name, an escaped PostToolUse, wins over the earlier object, and the tool
    // name is then read for it as usual.
    AgentEvent e = PayloadNormalizer::normalize(
        R"({"hook_event_name":{"a":1},"hook_event_name":"Post\u0054oolUse","tool_name":"Bash","tool_response":{"stdout":"x"}})",
        PayloadSource::claudeCodeHook, EventOrigin::live, kAt, kID);
    EXPECT_EQ(e.eventType, "PostToolUse");
    EXPECT_EQ(e.category, EventCategory::activity);
    EXPECT_EQ(e.detail.toolName, "Bash");
    // A name that is not a string leaves type Unknown, even with a tool_name present.
    e = PayloadNormalizer::normalize(R"({"hook_event_name":["Stop"],"tool_name":"Bash"})",
                                     PayloadSource::claudeCodeHook, EventOrigin::live, kAt, kID);
    EXPECT_EQ(e.eventType, "Unknown");
}
