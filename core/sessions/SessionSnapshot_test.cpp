/*
 * Checks the status tables, the storage key and its hashing, the first-event snapshot, project
 * labels, the stale rule and the JSON form of a snapshot. Times come from at(seconds) and events
 * from makeEvent in the test support, so every time here is an offset in seconds from one base.
 * The coding tests go through both the object API and the text form. They round-trip a full and a
 * minimal snapshot, pin the exact member set, and run a table of spoiled objects that must each
 * throw DecodingError.
 */
#include "core/sessions/SessionSnapshot.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
using nlohmann::json;

// Rows are listed in declared order, so row i can also be checked against allCases()[i].
// enumFromRaw must invert rawValue, and a display name must not parse as a raw value.
TEST(SessionStatus, NamesRanksAndRawValues) {
    struct Row {
        SessionStatus status;
        const char* raw;
        const char* display;
        int rank;
    };
    const Row rows[] = {
        {SessionStatus::working, "working", "Working", 2},
        {SessionStatus::needsAttention, "needsAttention", "Needs Attention", 0},
        {SessionStatus::completed, "completed", "Completed", 6},
        {SessionStatus::failed, "failed", "Failed", 1},
        {SessionStatus::interrupted, "interrupted", "Interrupted", 4},
        {SessionStatus::stale, "stale", "Stale", 3},
        {SessionStatus::unknown, "unknown", "Unknown", 5},
    };
    auto cases = allCases<SessionStatus>();
    ASSERT_EQ(cases.size(), std::size(rows));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(cases[i], rows[i].status);  // declared order is allCases order
        EXPECT_EQ(rawValue(rows[i].status), rows[i].raw);
        EXPECT_EQ(displayName(rows[i].status), rows[i].display);
        EXPECT_EQ(sortRank(rows[i].status), rows[i].rank);
        EXPECT_EQ(enumFromRaw<SessionStatus>(rows[i].raw), rows[i].status);
    }
    EXPECT_EQ(enumFromRaw<SessionStatus>("Working"), std::nullopt);
}

// storageID is also checked on an id containing '|': the same id under two providers still gives
// two different strings. The map part uses the std::hash specialization together with operator==,
// and the same id under two providers must make two entries.
TEST(SessionKey, StorageIDAndIdentity) {
    EXPECT_EQ(SessionKey(Provider::codexCLI, "abc").storageID(), "codexCLI|abc");
    EXPECT_EQ(SessionKey(Provider::claudeCode, "abc").storageID(), "claudeCode|abc");

    // An id containing "|" still names exactly its own session.
    SessionKey piped(Provider::claudeCode, "a|b");
    EXPECT_EQ(piped.storageID(), "claudeCode|a|b");
    EXPECT_NE(piped.storageID(), SessionKey(Provider::codexCLI, "a|b").storageID());

    std::unordered_map<SessionKey, int> map;
    map[SessionKey(Provider::claudeCode, "x")] = 1;
    map[SessionKey(Provider::codexCLI, "x")] = 2;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(SessionKey(Provider::codexCLI, "x")), 2);
}

// The event sits at offset 5 and has a tool name in its detail. This lets the test see that
// origin, cwd, tty and detail are copied, while status, the counts and every optional member stay
// empty. The expected event type is the one makeEvent gives for the promptSubmitted category.
TEST(SessionSnapshot, FirstEventInitialValues) {
    AgentEvent event = makeEvent(EventCategory::promptSubmitted, 5);
    event.origin = EventOrigin::demo;
    event.cwd = "/work/shop";
    event.tty = "ttys003";
    event.detail.toolName = "Bash";
    SessionSnapshot s(SessionKey(Provider::claudeCode, "s1"), event);
    EXPECT_EQ(s.id(), "claudeCode|s1");
    EXPECT_EQ(s.origin, EventOrigin::demo);
    EXPECT_EQ(s.status, SessionStatus::unknown);
    EXPECT_EQ(s.attention, std::nullopt);
    EXPECT_EQ(s.statusEventType, "UserPromptSubmit");
    EXPECT_EQ(s.statusCategory, EventCategory::promptSubmitted);
    EXPECT_EQ(s.statusDetail, event.detail);
    EXPECT_EQ(s.statusSince, at(5));
    EXPECT_EQ(s.firstSeenAt, at(5));
    EXPECT_EQ(s.lastSeenAt, at(5));
    EXPECT_EQ(s.lastAppliedAt, distantPast());
    EXPECT_EQ(s.lastEventType, "UserPromptSubmit");
    EXPECT_EQ(s.cwd, "/work/shop");
    EXPECT_EQ(s.tty, "ttys003");
    EXPECT_FALSE(s.sessionEnded);
    EXPECT_EQ(s.promptCount, 0);
    EXPECT_EQ(s.eventCount, 0);
    EXPECT_FALSE(s.lastSignature || s.lastSignatureAt || s.lastCompletedTurnID || s.endedAt || s.endReason);
}

// One snapshot is reused, with cwd overwritten for each row. The rows cover an absent or empty
// cwd, paths made only of slashes, trailing slashes, and a path with no slash at all.
TEST(SessionSnapshot, ProjectLabel) {
    const std::pair<std::optional<std::string>, std::string> rows[] = {
        {std::nullopt, "Project unavailable"},
        {"", "Project unavailable"},
        {"/", "/"},
        {"//", "/"},
        {"/Users/dev/shop", "shop"},
        {"/Users/dev/shop/", "shop"},
        {"/Users/dev/shop///", "shop"},
        {"/shop", "shop"},
        {"relative", "relative"},
    };
    SessionSnapshot s;
    for (const auto& [cwd, label] : rows) {
        s.cwd = cwd;
        EXPECT_EQ(s.projectLabel(), label) << (cwd ? *cwd : "<absent>");
    }
}

// lastSeenAt is at offset 0 and now is at(silence), so silence is the gap in seconds against a
// staleAfter of 900. The rows pin the strict boundary (900 stays working, 900.5 turns stale) and a
// negative gap. They also check that statuses other than working never change however long the
// silence, and that a stored stale stays stale.
TEST(SessionSnapshot, DisplayStatusTurnsStaleOnlyWhenWorkingAndSilentTooLong) {
    SessionSnapshot s;
    s.lastSeenAt = at(0);
    struct Row {
        SessionStatus stored;
        double silence;
        SessionStatus shown;
    };
    const Row rows[] = {
        {SessionStatus::working, 900, SessionStatus::working},
        {SessionStatus::working, 900.5, SessionStatus::stale},
        {SessionStatus::working, 0.001 + 900, SessionStatus::stale},
        {SessionStatus::working, -60, SessionStatus::working},
        {SessionStatus::completed, 5 * 86400, SessionStatus::completed},
        {SessionStatus::needsAttention, 5 * 86400, SessionStatus::needsAttention},
        {SessionStatus::stale, 0, SessionStatus::stale},
    };
    for (const Row& row : rows) {
        s.status = row.stored;
        EXPECT_EQ(s.displayStatus(at(row.silence), 900), row.shown)
            << rawValue(row.stored) << " silent " << row.silence;
    }
}

// Every member is set, including all eight optionals and a non-empty detail, so a round-trip
// compares each field. Fractional offsets such as 100.25 and 120.5 check that milliseconds survive
// the text form.
SessionSnapshot fullSnapshot() {
    SessionSnapshot s;
    s.key = SessionKey(Provider::claudeCode, "0199e8a3-0c5d");
    s.origin = EventOrigin::live;
    s.status = SessionStatus::needsAttention;
    s.attention = AttentionKind::permission;
    s.statusEventType = "PermissionRequest";
    s.statusCategory = EventCategory::attentionRequested;
    s.statusDetail.toolName = "Bash";
    s.statusSince = at(100.25);
    s.firstSeenAt = at(0);
    s.lastSeenAt = at(120.5);
    s.lastAppliedAt = at(100.25);
    s.lastEventType = "PermissionRequest";
    s.cwd = "/Users/dev/shop";
    s.tty = "ttys001";
    s.sessionEnded = true;
    s.endedAt = at(130);
    s.endReason = "other";
    s.promptCount = 1;
    s.lastCompletedTurnID = "turn-1";
    s.lastSignature = "hook|PermissionRequest|attentionRequested|permission|||Bash|||";
    s.lastSignatureAt = at(100.25);
    s.eventCount = 9;
    return s;
}

// The count of 22 is the 14 required members plus the 8 optionals, all of which fullSnapshot sets.
// The counts must come back as JSON integers, not floats.
TEST(SessionSnapshotCoding, EveryFieldRoundTrips) {
    SessionSnapshot s = fullSnapshot();
    std::string text = EventCoding::encodeSnapshotText(s);
    EXPECT_EQ(EventCoding::decodeSnapshotText(text), s);
    json object = json::parse(text);
    EXPECT_EQ(object.size(), 22u);
    EXPECT_EQ(object["key"], json::parse(R"({"provider":"claudeCode","sessionID":"0199e8a3-0c5d"})"));
    EXPECT_EQ(object["statusDetail"], json::parse(R"({"toolName":"Bash"})"));
    EXPECT_EQ(object["statusSince"], "2026-01-02T12:01:40.250Z");
    EXPECT_EQ(object["attention"], "permission");
    EXPECT_EQ(object["promptCount"], 1);
    EXPECT_TRUE(object["promptCount"].is_number_integer());
    EXPECT_EQ(object["sessionEnded"], true);
    // The dialect writes keys in byte order, compact, "/" unescaped.
    EXPECT_EQ(text.substr(0, 40), R"({"attention":"permission","cwd":"/Users/)");
}

// A snapshot built straight from a sessionStarted event, with cwd cleared, has every optional
// absent. Iterating the parsed object must therefore yield exactly the 14 required keys in sorted
// order.
TEST(SessionSnapshotCoding, AbsentOptionalsLeaveExactlyTheRequiredMembers) {
    SessionSnapshot s(SessionKey(Provider::codexCLI, "abc"), makeEvent(EventCategory::sessionStarted, 0));
    s.cwd.reset();
    std::string text = EventCoding::encodeSnapshotText(s);
    json object = json::parse(text);
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> required = {
        "eventCount",   "firstSeenAt",    "key",          "lastAppliedAt", "lastEventType",
        "lastSeenAt",   "origin",         "promptCount",  "sessionEnded",  "status",
        "statusCategory", "statusDetail", "statusEventType", "statusSince"};
    EXPECT_EQ(keys, required);
    EXPECT_EQ(object["statusDetail"], json::object());
    // The distant past survives its text form.
    EXPECT_EQ(object["lastAppliedAt"], "0001-01-01T00:00:00.000Z");
    SessionSnapshot back = EventCoding::decodeSnapshotText(text);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.lastAppliedAt, distantPast());

    // Null optionals and unknown members read as absent / ignored.
    object["attention"] = nullptr;
    object["tty"] = nullptr;
    object["somethingNew"] = 42;
    EXPECT_EQ(EventCoding::decodeSnapshot(object), s);
}

// stale is a valid raw status, so a stored stale is read back as stale rather than rejected or
// mapped to another status.
TEST(SessionSnapshotCoding, StoredStaleStatusIsKept) {
    json object = EventCoding::encode(fullSnapshot());
    object["status"] = "stale";
    EXPECT_EQ(EventCoding::decodeSnapshot(object).status, SessionStatus::stale);
}

// Each row spoils one member of a valid encoded snapshot, and every row must make decodeSnapshot
// throw. The rows cover missing and null required members, unknown raw values, and wrong types,
// including 1 for a Boolean and 1.5 for an integer. They also cover bad dates in required and
// optional members, and a bad type inside statusDetail.
TEST(SessionSnapshotCoding, BadMembersFailTheWholeSnapshot) {
    const json good = EventCoding::encode(fullSnapshot());
    struct Row {
        const char* name;
        std::function<void(json&)> spoil;
    };
    const Row rows[] = {
        {"missing key", [](json& o) { o.erase("key"); }},
        {"null status", [](json& o) { o["status"] = nullptr; }},
        {"missing eventCount", [](json& o) { o.erase("eventCount"); }},
        {"missing statusDetail", [](json& o) { o.erase("statusDetail"); }},
        {"unknown status", [](json& o) { o["status"] = "sleeping"; }},
        {"unknown attention", [](json& o) { o["attention"] = "coffee"; }},
        {"unknown provider", [](json& o) { o["key"]["provider"] = "gemini"; }},
        {"missing sessionID", [](json& o) { o["key"].erase("sessionID"); }},
        {"key not an object", [](json& o) { o["key"] = "claudeCode|x"; }},
        {"sessionEnded as number", [](json& o) { o["sessionEnded"] = 1; }},
        {"promptCount as text", [](json& o) { o["promptCount"] = "1"; }},
        {"promptCount fractional", [](json& o) { o["promptCount"] = 1.5; }},
        {"unreadable date", [](json& o) { o["statusSince"] = "yesterday"; }},
        {"unreadable optional date", [](json& o) { o["endedAt"] = "2026-13-01T00:00:00Z"; }},
        {"cwd as number", [](json& o) { o["cwd"] = 7; }},
        {"detail member wrong type", [](json& o) { o["statusDetail"]["toolName"] = true; }},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh copy of good, so the spoils never pile up and each throw is
        // caused by one member alone.
        json spoiled = good;
        row.spoil(spoiled);
        EXPECT_THROW(EventCoding::decodeSnapshot(spoiled), DecodingError) << row.name;
    }
    // Text that is not JSON fails in the parse step; "[]" parses but fails the object check in
    // decodeSnapshot.
    EXPECT_THROW(EventCoding::decodeSnapshotText("{not json"), DecodingError);
    EXPECT_THROW(EventCoding::decodeSnapshotText("[]"), DecodingError);
}

// Stored dates must also be readable without milliseconds; this whole-second text must equal
// offset 0.
TEST(SessionSnapshotCoding, DatesWithoutFractionAreRead) {
    json object = EventCoding::encode(fullSnapshot());
    object["firstSeenAt"] = "2026-01-02T12:00:00Z";
    EXPECT_EQ(EventCoding::decodeSnapshot(object).firstSeenAt, at(0));
}

}  // namespace
}  // namespace harkwell
