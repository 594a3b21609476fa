/*
 * Checks that demo samples become stored events, numbered in reduction order and listed newest
 * first. It also checks that a session's events are picked by both agent and identifier.
 */
#include "app/state/DemoSnapshot.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

// Builds a demo-origin event with a fresh identifier, so that only the provider, session
// identifier and time differ between entries.
AgentEvent event(Provider provider, std::optional<std::string> sessionID, Date at) {
    AgentEvent e;
    e.id = Uuid::random();
    e.provider = provider;
    e.origin = EventOrigin::demo;
    e.sessionID = std::move(sessionID);
    e.observedAt = at;
    return e;
}

TEST(DemoSnapshot, EntriesBecomeStoredEventsNewestFirst) {
    const Date t = currentDate();
    DemoData data;
    data.entries = {{event(Provider::claudeCode, "a", t), EventEffect::applied, SessionStatus::working},
                    {event(Provider::codexCLI, "a", t + std::chrono::seconds(1)), EventEffect::ignored, std::nullopt},
                    {event(Provider::claudeCode, std::nullopt, t + std::chrono::seconds(2)), EventEffect::noSession,
                     std::nullopt}};
    const DemoSnapshot snapshot = DemoSnapshot::from(data);
    ASSERT_EQ(snapshot.events.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The list is reversed, so position i holds entry 2 - i with sequence 3 - i. For example,
        // position 0 holds the third entry, numbered 3.
        const DemoData::Entry& entry = data.entries[2 - i];
        const StoredEvent& stored = snapshot.events[i];
        EXPECT_EQ(stored.seq, static_cast<int64_t>(3 - i));
        EXPECT_EQ(stored.event, entry.event);
        EXPECT_EQ(stored.effect, entry.effect);
        EXPECT_EQ(stored.statusAfter, entry.statusAfter);
        EXPECT_EQ(stored.ingestedAt, entry.event.observedAt);
    }
    // The right identifier of the other agent, or no identifier at all, is not the session's.
    const auto claude = snapshot.eventsFor(SessionKey(Provider::claudeCode, "a"));
    // Only the first entry matches: the second shares the identifier "a" but comes from the other
    // agent, and the third has no identifier.
    ASSERT_EQ(claude.size(), 1u);
    EXPECT_EQ(claude[0].seq, 1);
    EXPECT_TRUE(snapshot.eventsFor(SessionKey(Provider::codexCLI, "b")).empty());

    // The real samples keep their sessions unchanged.
    const DemoData samples = DemoData::make(t, 900);
    EXPECT_EQ(DemoSnapshot::from(samples).sessions, samples.sessions);
    EXPECT_EQ(DemoSnapshot::from(samples).events.size(), samples.entries.size());
}

}  // namespace
}  // namespace harkwell
