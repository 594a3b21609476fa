/*
 * Checks the reminder rules: the constants offered to settings, the capped count that earned()
 * gives for ordinary and extreme inputs, and the content, gates and timing of due().
 * ReminderFixture holds default preferences, a UTC calendar and a session waiting for permission
 * since at(0). dueAt() calls due() with now set to at(waited), so each test changes only the wait,
 * the sent count or the interval. The last test plays the caller, raising its count only when a
 * reminder comes back.
 */
#include "core/sessions/ReminderPolicy.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;

TEST(ReminderPolicy, Constants) {
    EXPECT_EQ(ReminderPolicy::maxReminders, 3);
    EXPECT_EQ(ReminderPolicy::intervalChoices, (std::array<int64_t, 4>{5, 10, 15, 30}));
}

// The rows trace the cap and the not-positive cases. 899/300 truncates to 2 and 900/300 reaches 3,
// and any larger quotient stays at 3, including infinite ones from 1e300/1e-300 or from the tiny
// interval 1e-320. NaN in either slot gives 0. An infinite interval gives quotient 0, and zero or
// negative values also give 0.
TEST(ReminderPolicy, Earned) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double waited, interval;
        int64_t earned;
    };
    const Row rows[] = {
        {299, 300, 0},   {300, 300, 1},     {899, 300, 2},     {900, 300, 3},     {100000, 300, 3},
        {600, 0, 0},     {600, -300, 0},    {0, 300, 0},       {-600, 300, 0},    {1e300, 1e-300, 3},
        {inf, 300, 3},   {300, inf, 0},     {nan, 300, 0},     {300, nan, 0},     {1e19, 1, 3},
        {299.999, 300, 0}, {1, 1e-320, 3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ReminderPolicy::earned(row.waited, row.interval), row.earned)
            << row.waited << " / " << row.interval;
    }
}

struct ReminderFixture : ::testing::Test {
    NotificationPreferences preferences = NotificationPreferences::defaults();
    FixedOffsetCalendar calendar;
    SessionSnapshot session;

    ReminderFixture() {
        session.key = SessionKey(Provider::claudeCode, "s1");
        session.status = SessionStatus::needsAttention;
        session.attention = AttentionKind::permission;
        session.statusSince = at(0);
        session.cwd = "/Users/dev/shop";
    }
    // The default interval of 300 s earns one reminder per five minutes of waiting.
    std::optional<NotificationContent> dueAt(double waited, int64_t sent, double interval = 300) {
        return ReminderPolicy::due(session, sent, interval, preferences, at(waited), calendar);
    }
};

TEST_F(ReminderFixture, BuildsTheReminder) {
    // A wait of 760 s earns 2 reminders and 1 has been sent, so one is due. The body shows 12
    // because 12 min 40 s truncates.
    auto r = dueAt(12 * 60 + 40, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, NotificationKind::reminder);
    EXPECT_EQ(r->title, "Claude Code is still waiting for permission");
    EXPECT_EQ(r->body, "shop \u2014 waiting for 12 min.");
    EXPECT_EQ(r->sessionStorageID, "claudeCode|s1");
    EXPECT_EQ(r->dedupeKey, "claudeCode|s1|reminder");
    EXPECT_TRUE(r->playSound);
    // Every reminder gets its own identifier.
    EXPECT_NE(dueAt(12 * 60 + 40, 1)->eventID, r->eventID);

    // Input attention changes the title's ending. Only the test origin adds the prefix, and the
    // sound follows playSound.
    session.attention = AttentionKind::input;
    session.key.provider = Provider::codexCLI;
    session.origin = EventOrigin::test;
    preferences.playSound = false;
    r = dueAt(12 * 60 + 40, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "Test: Codex CLI is still waiting for your input");
    EXPECT_FALSE(r->playSound);

    // With no attention kind the title says permission, and the demo origin adds no prefix.
    session.attention.reset();
    session.origin = EventOrigin::demo;
    EXPECT_EQ(dueAt(12 * 60 + 40, 1)->title, "Codex CLI is still waiting for permission");

    // A folder name is outside text: its controls cannot reorder the body.
    session.cwd = "/Users/dev/\u202Bshop\u202C";
    // The expected body keeps the last path component with the embedding characters gone.
    EXPECT_EQ(dueAt(12 * 60 + 40, 1)->body, "shop \u2014 waiting for 12 min.");
}

// A reminder is due only while sent is below min(3, floor(waited / 300)). At 900 s it is due with
// 2 sent but not with 3 sent, and with 3 sent it is never due however long the wait. A zero or
// negative wait earns nothing.
TEST_F(ReminderFixture, EarnedAgainstSentAndCap) {
    struct Row {
        double waited;
        int64_t sent;
        bool due;
    };
    const Row rows[] = {
        {299, 0, false}, {300, 0, true},  {600, 2, false}, {900, 2, true},
        {899, 2, false}, {900, 3, false}, {1e7, 3, false}, {1e7, 2, true},
        {0, 0, false},   {-60, 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dueAt(row.waited, row.sent).has_value(), row.due) << row.waited << " sent " << row.sent;
    }
}

// A 30 s interval means even a 59 s wait has earned a reminder. The body's minutes are truncated
// but never drop below 1.
TEST_F(ReminderFixture, MinutesInTheBody) {
    const std::pair<double, const char*> rows[] = {
        {59, "shop \u2014 waiting for 1 min."},
        {119, "shop \u2014 waiting for 1 min."},
        {120, "shop \u2014 waiting for 2 min."},
    };
    for (const auto& [waited, body] : rows) {
        auto r = dueAt(waited, 0, 30);
        ASSERT_TRUE(r) << waited;
        EXPECT_EQ(r->body, body);
    }
    // A waiting period that began in the distant past does not overflow the minutes.
    session.statusSince = distantPast();
    auto r = dueAt(0, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "shop \u2014 waiting for 1065049200 min.");
}

// Each row starts from copies that pass at 900 s (12:15 UTC) and breaks one condition. Stale
// counts as not waiting, since only needsAttention passes. The 12:00-13:00 quiet window covers
// 12:15.
TEST_F(ReminderFixture, Gates) {
    struct Row {
        const char* name;
        std::function<void(SessionSnapshot&, NotificationPreferences&)> change;
    };
    const Row rows[] = {
        {"not waiting", [](SessionSnapshot& s, NotificationPreferences&) { s.status = SessionStatus::working; }},
        {"stale is not waiting", [](SessionSnapshot& s, NotificationPreferences&) { s.status = SessionStatus::stale; }},
        {"ended", [](SessionSnapshot& s, NotificationPreferences&) { s.sessionEnded = true; }},
        {"disabled", [](SessionSnapshot&, NotificationPreferences& p) { p.enabled = false; }},
        {"paused", [](SessionSnapshot&, NotificationPreferences& p) { p.paused = true; }},
        {"attention off", [](SessionSnapshot&, NotificationPreferences& p) {
             p.notifyOnAttention = false;
             p.notifyOnCompletion = true;
         }},
        {"quiet hours", [](SessionSnapshot&, NotificationPreferences& p) { p.quietHours = QuietHours(true, 720, 780); }},
    };
    ASSERT_TRUE(dueAt(900, 0));  // 12:15 UTC
    for (const Row& row : rows) {
        SessionSnapshot s = session;
        NotificationPreferences p = preferences;
        row.change(s, p);
        EXPECT_FALSE(ReminderPolicy::due(s, 0, 300, p, at(900), calendar)) << row.name;
    }
    // A zero or negative interval is refused before earned() is reached.
    EXPECT_FALSE(dueAt(900, 0, 0));
    EXPECT_FALSE(dueAt(900, 0, -5));
    // No age or de-duplication gates, and the other switches play no part.
    preferences.maxEventAge = 1;
    preferences.dedupeInterval = 1e9;
    preferences.notifyOnCompletion = false;
    preferences.notifyOnFailure = false;
    EXPECT_TRUE(dueAt(900, 0));
}

// Quiet hours block a reminder without using it up. At 300 s and 330 s (12:05 and 12:05:30) the
// 12:00-12:06 window holds it and sent stays 0. At 360 s the exclusive end is reached, and the one
// earned reminder goes out.
TEST_F(ReminderFixture, QuietHoursHoldTheCountSoTheReminderComesAfter) {
    // The caller only bumps its count when a reminder comes back.
    preferences.quietHours = QuietHours(true, 720, 726);  // 12:00-12:06 UTC
    int64_t sent = 0;
    for (double waited : {300.0, 330.0, 360.0}) {
        if (dueAt(waited, sent)) ++sent;
    }
    EXPECT_EQ(sent, 1);  // held at 12:05 and 12:05:30, sent at 12:06 when the window closes
}

}  // namespace
}  // namespace harkwell
