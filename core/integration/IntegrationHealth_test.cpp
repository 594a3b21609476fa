/*
 * Tests the health decision, the record updates and the JSON form of integration health, mostly
 * through tables of cases. Each table row holds a record, the inputs and the expected result, and
 * the loop labels any failure with the row's name. Dates come from ISO timestamps parsed by at, so
 * the expected JSON numbers can be checked as seconds since 2001.
 */
#include "core/integration/IntegrationHealth.h"

#include <gtest/gtest.h>

#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

// Dereferences the parse result without a check, so only valid timestamps may be passed.
Date at(const char* iso) { return *EventCoding::parseTimestamp(iso); }

constexpr double grace = IntegrationHealth::gracePeriod;

TEST(IntegrationHealth, HealthFollowsSetUpEventsAndGracePeriod) {
    const Date setUp = at("2026-01-02T10:00:00.000Z");
    struct Case {
        const char* name;
        IntegrationHealthRecord record;
        bool ready;
        Date now;
        IntegrationHealth expected;
    };
    // The boundary rows pin that elapsed time is compared with a strict less-than: 899.999 s is
    // still waiting and exactly 900 s is silent.
    const Case cases[] = {
        {"899 s after set-up", {setUp, std::nullopt}, true, addSeconds(setUp, 899), IntegrationHealth::waiting(setUp)},
        {"899.999 s after set-up", {setUp, std::nullopt}, true, addSeconds(setUp, 899.999),
         IntegrationHealth::waiting(setUp)},
        {"exactly 900 s", {setUp, std::nullopt}, true, addSeconds(setUp, 900), IntegrationHealth::silent(setUp)},
        {"event before set-up, early", {setUp, at("2026-01-02T09:00:00.000Z")}, true, addSeconds(setUp, 60),
         IntegrationHealth::waiting(setUp)},
        {"event before set-up, late", {setUp, at("2026-01-02T09:00:00.000Z")}, true, addSeconds(setUp, 3600),
         IntegrationHealth::silent(setUp)},
        {"event at set-up", {setUp, setUp}, true, addSeconds(setUp, 3600), IntegrationHealth::receiving(setUp)},
        {"event after set-up", {setUp, addSeconds(setUp, 5)}, true, addSeconds(setUp, 3600),
         IntegrationHealth::receiving(addSeconds(setUp, 5))},
        {"only an event", {std::nullopt, setUp}, true, setUp, IntegrationHealth::receiving(setUp)},
        {"nothing", {}, true, setUp, IntegrationHealth::notApplicable()},
        {"not ready", {setUp, addSeconds(setUp, 5)}, false, addSeconds(setUp, 3600),
         IntegrationHealth::notApplicable()},
        {"not ready, set-up only", {setUp, std::nullopt}, false, addSeconds(setUp, 3600),
         IntegrationHealth::notApplicable()},
        {"clock before set-up", {setUp, std::nullopt}, true, addSeconds(setUp, -30), IntegrationHealth::waiting(setUp)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.record.health(c.ready, c.now, grace), c.expected) << c.name;
    }
    // Pins the constant itself, so a change to the grace period fails here as well as in the
    // boundary rows.
    EXPECT_EQ(grace, 900);
}

TEST(IntegrationHealth, HealthValuesCompareByCaseAndDate) {
    const Date d = at("2026-01-02T10:00:00.000Z");
    EXPECT_EQ(IntegrationHealth::waiting(d), IntegrationHealth::waiting(d));
    EXPECT_NE(IntegrationHealth::waiting(d), IntegrationHealth::silent(d));
    // One millisecond apart is enough to make two values differ, since dates keep millisecond
    // precision.
    EXPECT_NE(IntegrationHealth::receiving(d), IntegrationHealth::receiving(addSeconds(d, 0.001)));
    // A default-constructed value equals notApplicable, whose date is the epoch.
    EXPECT_EQ(IntegrationHealth::notApplicable(), IntegrationHealth());
}

TEST(IntegrationHealth, DiagnosticDescriptions) {
    const Date d = at("2026-01-02T03:04:05.678Z");
    EXPECT_EQ(IntegrationHealth::waiting(d).diagnosticDescription(),
              "waiting for the first event since setup at 2026-01-02T03:04:05.678Z");
    EXPECT_EQ(IntegrationHealth::silent(d).diagnosticDescription(), "no event since setup at 2026-01-02T03:04:05.678Z");
    EXPECT_EQ(IntegrationHealth::receiving(d).diagnosticDescription(), "last live event 2026-01-02T03:04:05.678Z");
    EXPECT_EQ(IntegrationHealth::notApplicable().diagnosticDescription(), std::nullopt);
}

TEST(IntegrationHealthRecord, NotingOnlyMovesTheLiveEventForward) {
    const Date d = at("2026-01-02T10:00:00.000Z");
    IntegrationHealthRecord record;
    record.noteLiveEvent(d);
    // An earlier event is ignored, and noting the same date again leaves it unchanged.
    record.noteLiveEvent(addSeconds(d, -1));
    EXPECT_EQ(record.lastLiveEventAt, d);
    record.noteLiveEvent(d);
    record.noteLiveEvent(addSeconds(d, 1));
    EXPECT_EQ(record.lastLiveEventAt, addSeconds(d, 1));

    record.noteSetUp(addSeconds(d, 10));
    record.noteSetUp(addSeconds(d, 5));  // a set-up always replaces the old time
    EXPECT_EQ(record.setUpAt, addSeconds(d, 5));
}

TEST(IntegrationHealthRecord, Reconcile) {
    const Date now = at("2026-01-02T10:00:00.000Z");
    const Date earlier = addSeconds(now, -600);
    const Date older = addSeconds(now, -3600);
    struct Case {
        const char* name;
        IntegrationHealthRecord before;
        bool configured, ready;
        std::optional<Date> stored;
        IntegrationHealthRecord after;
    };
    // Each row applies reconcile at now to before and expects after; older is 3600 s and earlier
    // 600 s before now, so earlier is the newer date in the stored-event rows.
    const Case cases[] = {
        {"ready, empty record", {}, true, true, std::nullopt, {now, std::nullopt}},
        {"ready, event only", {std::nullopt, earlier}, true, true, std::nullopt, {std::nullopt, earlier}},
        {"ready, stored event adopted first", {}, true, true, earlier, {std::nullopt, earlier}},
        {"ready, set-up kept", {older, std::nullopt}, true, true, std::nullopt, {older, std::nullopt}},
        {"configured, not ready", {}, true, false, std::nullopt, {}},
        {"not configured clears set-up", {older, earlier}, false, true, std::nullopt, {std::nullopt, earlier}},
        {"not configured adopts newer stored", {older, older}, false, false, earlier, {std::nullopt, earlier}},
        {"older stored ignored", {older, earlier}, true, true, older, {older, earlier}},
    };
    for (const auto& c : cases) {
        auto record = c.before;
        record.reconcile(c.configured, c.ready, c.stored, now);
        EXPECT_EQ(record, c.after) << c.name;
    }
}

TEST(IntegrationHealthRecord, JSONStoresSecondsSince2001) {
    EXPECT_EQ(IntegrationHealthRecord{}.toJSON().dump(), "{}");
    EXPECT_EQ(IntegrationHealthRecord::fromJSON(nlohmann::json::parse("{}")), IntegrationHealthRecord{});
    EXPECT_EQ(IntegrationHealthRecord::fromJSON(
                  nlohmann::json::parse(R"({"setUpAt":null,"lastLiveEventAt":null,"other":"x"})")),
              IntegrationHealthRecord{});

    // 2001-01-01T00:00:00Z is 0; 2026-01-02T03:04:05.678Z is 789015845.678.
    IntegrationHealthRecord record{at("2001-01-01T00:00:00.000Z"), at("2026-01-02T03:04:05.678Z")};
    // Keys come out sorted, and 0 is written as 0.0 because the value is a double.
    EXPECT_EQ(record.toJSON().dump(), R"({"lastLiveEventAt":789015845.678,"setUpAt":0.0})");
    EXPECT_EQ(IntegrationHealthRecord::fromJSON(record.toJSON()), record);

    // Integers, negative values (before 2001) and values written with more precision are read.
    auto read = IntegrationHealthRecord::fromJSON(
        nlohmann::json::parse(R"({"setUpAt":789015845,"lastLiveEventAt":-31622400.25})"));
    // An integer number of seconds reads as a whole-second date.
    EXPECT_EQ(read.setUpAt, at("2026-01-02T03:04:05.000Z"));
    // -31622400.25 s is 366 days, the length of the year 2000, plus a quarter second before the
    // reference date.
    EXPECT_EQ(read.lastLiveEventAt, at("2000-01-01T00:00:00.000Z") - std::chrono::milliseconds(250));
    // Digits beyond the millisecond are rounded, not truncated, so .6779999 becomes .678.
    EXPECT_EQ(IntegrationHealthRecord::fromJSON(nlohmann::json::parse(R"({"setUpAt":789015845.6779999})")).setUpAt,
              at("2026-01-02T03:04:05.678Z"));

    // A string date, a boolean, a non-object and an out-of-range number must each throw
    // DecodingError rather than yield a record.
    for (const char* bad : {R"({"setUpAt":"2026-01-02T03:04:05Z"})", R"({"lastLiveEventAt":true})", "[]",
                            R"({"setUpAt":1e300})"}) {
        EXPECT_THROW(IntegrationHealthRecord::fromJSON(nlohmann::json::parse(bad)), DecodingError) << bad;
    }
}

TEST(IntegrationHealthRecord, StoredMapIsKeyedByProviderRawValue) {
    const Date d = at("2026-01-02T03:04:05.678Z");
    std::map<Provider, IntegrationHealthRecord> records{{Provider::claudeCode, {d, std::nullopt}},
                                                        {Provider::codexCLI, {}}};
    auto json = encodeHealthRecords(records);
    // An empty record still gets its key with an empty object, so every provider in the map
    // round-trips.
    EXPECT_EQ(json.dump(), R"({"claudeCode":{"setUpAt":789015845.678},"codexCLI":{}})");
    EXPECT_EQ(decodeHealthRecords(json), records);
    // geminiCLI does not decode as a provider, so only the codexCLI entry survives.
    auto withUnknown = nlohmann::json::parse(R"({"geminiCLI":{"setUpAt":1},"codexCLI":{"setUpAt":0}})");
    auto decoded = decodeHealthRecords(withUnknown);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[Provider::codexCLI].setUpAt, at("2001-01-01T00:00:00.000Z"));
}

}  // namespace
}  // namespace harkwell
