/*
 * Tests EventCoding against one golden line: the encoder must reproduce it byte for byte and the
 * decoder must rebuild the same event. Further cases cover the keys left out when optional fields
 * are empty, timestamp parsing and formatting, string escaping, which altered lines still decode
 * and which throw DecodingError, and the raw names and order of the enumerations.
 */
#include "core/capture/EventCoding.h"

#include <gtest/gtest.h>

using namespace harkwell;

namespace {

// One encoded event without its newline; the keys stand in alphabetical order, so the encoder's
// key order is pinned down by this text.
const char* kGolden =
    R"({"adapterVersion":"0.1.0","attention":"permission","category":"attentionRequested","channel":"hook",)"
    R"("cwd":"/Users/dev/shop","detail":{"notificationType":"permission_prompt"},"eventType":"Notification",)"
    R"("id":"6A8D2C4E-91B3-4F57-8E20-3C7B5D9A1F64","observedAt":"2026-01-02T03:04:05.678Z","origin":"live",)"
    R"("provider":"claudeCode","schema":1,"sessionID":"0b7c1e9a-52d4-4a8f-b6e3-9d2f71c40a85","tty":"ttys003"})";

// The event kGolden describes, built field by field; every test starts from it and changes only
// what it checks.
AgentEvent goldenEvent() {
    AgentEvent e;
    e.schema = 1;
    e.id = *Uuid::parse("6A8D2C4E-91B3-4F57-8E20-3C7B5D9A1F64");
    e.provider = Provider::claudeCode;
    e.channel = EventChannel::hook;
    e.origin = EventOrigin::live;
    e.eventType = "Notification";
    e.category = EventCategory::attentionRequested;
    e.attention = AttentionKind::permission;
    e.sessionID = "0b7c1e9a-52d4-4a8f-b6e3-9d2f71c40a85";
    e.observedAt = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");
    e.cwd = "/Users/dev/shop";
    e.tty = "ttys003";
    e.detail.notificationType = "permission_prompt";
    e.adapterVersion = "0.1.0";
    return e;
}

}  // namespace

TEST(EventCoding, WorkedExampleIsTheGoldenLineAndRoundTrips) {
    std::string line = EventCoding::encodeLine(goldenEvent());
    // encodeLine ends the line with "\n", while decodeLine is given the text without it.
    EXPECT_EQ(line, std::string(kGolden) + "\n");
    EXPECT_EQ(EventCoding::decodeLine(kGolden), goldenEvent());
}

// Ten keys remain once the four optional fields are reset: adapterVersion, category, channel,
// detail, eventType, id, observedAt, origin, provider and schema.
TEST(EventCoding, MinimalEventHasTenKeysAndEmptyDetail) {
    AgentEvent e = goldenEvent();
    e.attention.reset();
    e.sessionID.reset();
    e.cwd.reset();
    e.tty.reset();
    e.detail = {};
    auto json = nlohmann::json::parse(EventCoding::encodeLine(e));
    EXPECT_EQ(json.size(), 10u);
    // An empty detail is still written, as "{}", and never left out like the optional fields.
    EXPECT_EQ(EventCoding::dump(json["detail"]), "{}");
}

TEST(EventCoding, TimestampsAlwaysHaveThreeFractionalDigits) {
    struct Case { std::string text; std::string written; };
    for (const Case& c : std::vector<Case>{
             {"2026-01-02T03:04:05Z", "2026-01-02T03:04:05.000Z"},
             {"2026-01-02T03:04:05.000Z", "2026-01-02T03:04:05.000Z"},
             {"0001-01-01T00:00:00.000Z", "0001-01-01T00:00:00.000Z"},
             {"1999-12-31T23:59:59.999Z", "1999-12-31T23:59:59.999Z"},
         }) {
        auto date = EventCoding::parseTimestamp(c.text);
        ASSERT_TRUE(date) << c.text;
        EXPECT_EQ(EventCoding::formatTimestamp(*date), c.written);
    }
    // distantPast() formats to the same text as the third case, so it survives a write and a read.
    EXPECT_EQ(EventCoding::formatTimestamp(distantPast()), "0001-01-01T00:00:00.000Z");
    // Rejected in turn: a space for "T", no "Z", month 13, two fractional digits, empty text and
    // junk.
    for (const char* bad : {"2026-01-02 03:04:05", "2026-01-02T03:04:05", "2026-13-02T03:04:05Z",
                            "2026-01-02T03:04:05.67Z", "", "x"}) {
        EXPECT_FALSE(EventCoding::parseTimestamp(bad)) << bad;
    }
}

TEST(EventCoding, StringsKeepSlashesAndEscapeQuotes) {
    AgentEvent e = goldenEvent();
    e.cwd = "/tmp/a \"quoted\" \\ dir/é";
    std::string line = EventCoding::encodeLine(e);
    // Quotes and the backslash are escaped, "/" is not written as "\/", and the non-ASCII letter
    // stays as raw bytes.
    EXPECT_NE(line.find(R"("cwd":"/tmp/a \"quoted\" \\ dir/é")"), std::string::npos) << line;
    EXPECT_EQ(EventCoding::decodeLine(line.substr(0, line.size() - 1)), e);
}

TEST(EventCoding, DecodingRules) {
    std::string golden = kGolden;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = golden;
        // Changes only the first place `from` occurs.
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Readable variants.
    EXPECT_EQ(EventCoding::decodeLine(replaced("\"tty\":\"ttys003\"", "\"tty\":null")).tty, std::nullopt);
    // An unknown key is ignored and yields the golden event; the schema number after it is read as
    // it stands, with no check of the value.
    EXPECT_EQ(EventCoding::decodeLine(replaced("\"schema\":1", "\"schema\":1,\"extra\":[1]")), goldenEvent());
    EXPECT_EQ(EventCoding::decodeLine(replaced("\"schema\":1", "\"schema\":2")).schema, 2);
    // Fractional seconds are optional when decoding, so "05Z" reads as ".000".
    EXPECT_EQ(EventCoding::decodeLine(replaced("05.678Z", "05Z")).observedAt,
              *EventCoding::parseTimestamp("2026-01-02T03:04:05.000Z"));
    // Unreadable variants.
    for (const std::string& bad : {
             // A missing detail object throws, unlike a missing optional field; the later cases
             // are an unknown category, a number as the timestamp, a space in the timestamp, a bad
             // UUID, a string schema, an unknown attention kind, a non-object, broken JSON and an
             // empty line.
             replaced(",\"detail\":{\"notificationType\":\"permission_prompt\"}", ""),
             replaced("\"attentionRequested\"", "\"waiting\""),
             replaced("\"2026-01-02T03:04:05.678Z\"", "12345"),
             replaced("2026-01-02T03:04:05.678Z", "2026-01-02 03:04:05"),
             replaced("6A8D2C4E-91B3-4F57-8E20-3C7B5D9A1F64", "not-a-uuid"),
             replaced("\"schema\":1", "\"schema\":\"1\""),
             replaced("\"attention\":\"permission\"", "\"attention\":\"other\""),
             std::string("[1,2]"), std::string("{"), std::string(""),
         }) {
        EXPECT_THROW(EventCoding::decodeLine(bad), DecodingError) << bad;
    }
}

TEST(EventCoding, EnumerationsAndProviders) {
    EXPECT_EQ(allCases<Provider>()[0], Provider::claudeCode);
    EXPECT_EQ(allCases<Provider>()[1], Provider::codexCLI);
    EXPECT_EQ(displayName(Provider::codexCLI), "Codex CLI");
    // Raw names must match their case exactly: "TurnFailed" finds nothing.
    EXPECT_EQ(enumFromRaw<EventCategory>("turnFailed"), EventCategory::turnFailed);
    EXPECT_EQ(enumFromRaw<EventCategory>("TurnFailed"), std::nullopt);
    EXPECT_EQ(allCases<EventCategory>().size(), 10u);
}
