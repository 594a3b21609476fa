// The demo runs the real normalizer and the real reducer, so its expected
// sessions are a golden test of both together.

#include "core/sessions/DemoData.h"

#include <gtest/gtest.h>

#include <set>

#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;

// The same Codex turn ID as the data-pipeline sample's turn.
const std::string T2 = "0199e891-2d4e-7b13-9f6a-0c1d2e3f4a5b";

std::string projectOf(const SessionSnapshot& s) { return s.projectLabel(); }

TEST(DemoData, GoldenSessions) {
    Date now = baseDate();
    auto ago = [&](double seconds) { return addSeconds(now, -seconds); };
    DemoData demo = DemoData::make(now, 900);

    // 8+4+6+4+4+3+5+5 steps across eight samples. None is rejected, and each has its own session.
    ASSERT_EQ(demo.entries.size(), 39u);
    ASSERT_EQ(demo.sessions.size(), 8u);

    struct Row {
        const char* project;
        Provider provider;
        SessionStatus status;
        std::optional<AttentionKind> attention;
    };
    // Ordered by last event: 40, 50, 90, 240, 780, 1440 (900+540), 2280 and 5280 seconds ago.
    const Row rows[] = {
        {"marketing-site", Provider::claudeCode, SessionStatus::working, std::nullopt},
        {"ios-app", Provider::codexCLI, SessionStatus::working, std::nullopt},
        {"design-system", Provider::claudeCode, SessionStatus::needsAttention, AttentionKind::permission},
        {"checkout-api", Provider::claudeCode, SessionStatus::needsAttention, AttentionKind::permission},
        {"docs-site", Provider::claudeCode, SessionStatus::failed, std::nullopt},
        {"infra", Provider::claudeCode, SessionStatus::working, std::nullopt},
        {"data-pipeline", Provider::codexCLI, SessionStatus::completed, std::nullopt},
        {"billing-service", Provider::codexCLI, SessionStatus::completed, std::nullopt},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SessionSnapshot& s = demo.sessions[i];
        SCOPED_TRACE(rows[i].project);
        EXPECT_EQ(projectOf(s), rows[i].project);
        EXPECT_EQ(s.key.provider, rows[i].provider);
        EXPECT_EQ(s.status, rows[i].status);
        EXPECT_EQ(s.attention, rows[i].attention);
        EXPECT_EQ(s.origin, EventOrigin::demo);
        EXPECT_EQ(s.cwd, "/Users/demo/Developer/" + std::string(rows[i].project));
    }

    const SessionSnapshot& marketing = demo.sessions[0];
    // The Write at 480 s moves the session from needs-attention back to working. The Bash at 40 s
    // only confirms working, so statusSince stays at 480.
    EXPECT_EQ(marketing.statusSince, ago(480));  // the activity after the permission request
    EXPECT_EQ(marketing.statusCategory, EventCategory::activity);
    EXPECT_EQ(marketing.lastSeenAt, ago(40));

    const SessionSnapshot& ios = demo.sessions[1];
    // The prompt at 300 s starts working; the later tool events do not move statusSince.
    EXPECT_EQ(ios.statusSince, ago(300));
    EXPECT_EQ(ios.lastSeenAt, ago(50));

    const SessionSnapshot& design = demo.sessions[2];
    EXPECT_EQ(design.statusSince, ago(90));
    EXPECT_EQ(design.statusDetail.toolName, "Write");

    const SessionSnapshot& checkout = demo.sessions[3];
    EXPECT_EQ(checkout.statusSince, ago(240));
    // Two UserPromptSubmit steps, at 1560 s and 420 s ago.
    EXPECT_EQ(checkout.promptCount, 2);
    EXPECT_EQ(checkout.statusDetail.toolName, "Bash");
    EXPECT_EQ(checkout.key.sessionID, "4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30");

    EXPECT_EQ(demo.sessions[4].statusDetail.errorType, "rate_limit");

    const SessionSnapshot& infra = demo.sessions[5];
    // 900 + 540: the threshold plus the sample's last offset.
    EXPECT_EQ(infra.lastSeenAt, ago(1440));
    // The stored status is working, but the display status turns stale because the last event is
    // older than 900 s.
    EXPECT_EQ(infra.displayStatus(now, 900), SessionStatus::stale);

    EXPECT_EQ(demo.sessions[6].lastCompletedTurnID, T2);

    const SessionSnapshot& billing = demo.sessions[7];
    EXPECT_TRUE(billing.sessionEnded);
    EXPECT_EQ(billing.endedAt, ago(5280));
    EXPECT_EQ(billing.endReason, "other");
}

TEST(DemoData, Entries) {
    Date now = baseDate();
    DemoData demo = DemoData::make(now, 900);
    ASSERT_EQ(demo.entries.size(), 39u);

    std::set<std::string> ids;
    for (size_t i = 0; i < demo.entries.size(); ++i) {
        const DemoData::Entry& entry = demo.entries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.event.origin, EventOrigin::demo);
        EXPECT_EQ(entry.event.adapterVersion, "0.1.0");
        ASSERT_TRUE(entry.event.cwd);
        EXPECT_EQ(entry.event.cwd->rfind("/Users/demo/Developer/", 0), 0u);
        // Every entry has a status, so no reduction in the demo removed its session.
        EXPECT_TRUE(entry.statusAfter);
        EXPECT_NE(entry.effect, EventEffect::duplicate);
        EXPECT_NE(entry.effect, EventEffect::outOfOrder);
        EXPECT_NE(entry.effect, EventEffect::noSession);
        if (i > 0) {
            // Observation times never go backwards, because of the sort in make.
            EXPECT_LE(demo.entries[i - 1].event.observedAt, entry.event.observedAt);
        }
        ids.insert(entry.event.id.string());
    }
    // Thirty-nine distinct IDs, one per entry.
    EXPECT_EQ(ids.size(), 39u);

    EXPECT_EQ(demo.entries.front().event.eventType, "SessionStart");
    EXPECT_EQ(demo.entries.front().event.sessionID, "0199e86d-7e15-7c08-b4a9-1d3e5f7a2b96");
    // billing-service's SessionStart at 6000 s is the oldest step of all.
    EXPECT_EQ(demo.entries.front().event.observedAt, addSeconds(now, -6000));
    EXPECT_EQ(demo.entries.back().event.cwd, "/Users/demo/Developer/marketing-site");
    EXPECT_EQ(demo.entries.back().event.observedAt, addSeconds(now, -40));

    // The checkout-api session, event by event.
    using Fx = EventEffect;
    using St = SessionStatus;
    std::vector<std::pair<Fx, St>> checkout;
    for (const auto& entry : demo.entries) {
        if (entry.event.sessionID == "4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30") {
            checkout.emplace_back(entry.effect, *entry.statusAfter);
        }
    }
    // The prompt starts work and tool uses only confirm it. Stop completes the turn, the second
    // prompt resumes work, and the permission request asks for attention.
    const std::vector<std::pair<Fx, St>> expected = {
        {Fx::applied, St::unknown},   {Fx::applied, St::working},   {Fx::confirmed, St::working},
        {Fx::confirmed, St::working}, {Fx::applied, St::completed}, {Fx::applied, St::working},
        {Fx::confirmed, St::working}, {Fx::applied, St::needsAttention},
    };
    EXPECT_EQ(checkout, expected);

    // billing-service's session end: applied, still completed.
    const DemoData::Entry* end = nullptr;
    for (const auto& entry : demo.entries) {
        // Only billing-service scripts a SessionEnd, so the last match is its event.
        if (entry.event.category == EventCategory::sessionEnded) end = &entry;
    }
    ASSERT_TRUE(end);
    EXPECT_EQ(end->effect, Fx::applied);
    EXPECT_EQ(end->statusAfter, St::completed);
}

// Two builds at the same `now` agree on times and effects but differ in event IDs.
TEST(DemoData, FreshIdentifiersSameTimes) {
    Date now = baseDate();
    DemoData a = DemoData::make(now, 900);
    DemoData b = DemoData::make(now, 900);
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].event.observedAt, b.entries[i].event.observedAt);
        EXPECT_NE(a.entries[i].event.id, b.entries[i].event.id);
        EXPECT_EQ(a.entries[i].effect, b.entries[i].effect);
    }
}

// With a threshold of 1800, infra's last event is 2340 s ago, which is older than data-pipeline's
// 2280. Infra therefore moves down one place.
TEST(DemoData, OrderMovesWithStaleThreshold) {
    Date now = baseDate();
    std::vector<std::string> order;
    for (const auto& s : DemoData::make(now, 1800).sessions) order.push_back(s.projectLabel());
    const std::vector<std::string> expected = {"marketing-site", "ios-app",       "design-system", "checkout-api",
                                               "docs-site",      "data-pipeline", "infra",         "billing-service"};
    EXPECT_EQ(order, expected);
    DemoData demo = DemoData::make(now, 1800);
    EXPECT_EQ(demo.sessions[6].lastSeenAt, addSeconds(now, -2340));
    // Stale, since 2340 s is past the 1800 s threshold.
    EXPECT_EQ(demo.sessions[6].displayStatus(now, 1800), SessionStatus::stale);
}

}  // namespace
}  // namespace harkwell
