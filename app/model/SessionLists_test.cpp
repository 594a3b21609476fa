/*
 * Checks SessionLists' free functions over a Fixture of sessions and activity whose clock stands
 * at t0. The tests cover how a shown status is derived from the stored one and the silence
 * threshold. They also cover how status filter, agent filter, search and the test switch pick
 * visible rows, and how those rows sort and break ties. Further cases show the attention list
 * ignoring filters, counts ignoring the agent filter and search, and completed-today judged by a
 * calendar against a separate "today". The last ones cover a demo standing in for the stored data
 * and which clock ticks change the lists.
 */
#include "app/state/SessionLists.h"

#include <gtest/gtest.h>

#include "app/model/QtTextFolding.h"
#include "app/model/SessionListsTestSupport.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;

using testing::session;
using testing::t0;

// Identifiers only, so a failure prints a readable order.
std::vector<std::string> ids(const std::vector<SessionSnapshot>& list) {
    std::vector<std::string> result;
    for (const auto& s : list) result.push_back(s.key.sessionID);
    return result;
}

// inputs() points at these vectors rather than copying them. Sessions assigned after inputs() was
// called, as the clock test does, are what SessionLists then reads.
struct Fixture {
    std::vector<SessionSnapshot> sessions;
    std::vector<StoredEvent> activity;
    SessionListInputs inputs() const {
        SessionListInputs in;
        in.sessions = &sessions;
        in.activity = &activity;
        in.now = t0;
        return in;
    }
};

// No sessions and no activity: every list is empty and every status counts zero.
TEST(SessionListsTest, EmptyModelHasEmptyListsAndZeroCounts) {
    Fixture f;
    auto in = f.inputs();
    EXPECT_TRUE(SessionLists::visibleSessions(in, qtTextFolding()).empty());
    EXPECT_TRUE(SessionLists::attentionSessions(in).empty());
    EXPECT_TRUE(SessionLists::shownActivity(in).empty());
    for (SessionStatus status : allCases<SessionStatus>()) EXPECT_EQ(SessionLists::count(in, status), 0);
    EXPECT_EQ(SessionLists::completedTodayCount(in, t0, FixedOffsetCalendar()), 0);
}

// With a 15-minute threshold, 900s of silence still shows working and 1ms more shows stale, so
// only silence strictly beyond the threshold turns a session stale. Each case also counts the
// shown status, so count() uses the shown status, not the stored one.
TEST(SessionListsTest, StaleBoundaryIsStrictlyAfterTheThreshold) {
    struct Case {
        std::chrono::milliseconds silence;
        SessionStatus stored;
        SessionStatus shown;
    };
    const Case cases[] = {
        {900s, SessionStatus::working, SessionStatus::working},        // exactly 15 min: still working
        {900s + 1ms, SessionStatus::working, SessionStatus::stale},
        {901s, SessionStatus::working, SessionStatus::stale},
        {-5s, SessionStatus::working, SessionStatus::working},         // seen "in the future"
        {10h, SessionStatus::needsAttention, SessionStatus::needsAttention},  // only working goes stale
        {10h, SessionStatus::completed, SessionStatus::completed},
        {10h, SessionStatus::unknown, SessionStatus::unknown},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.sessions = {session("s", c.stored, t0 - c.silence)};
        auto in = f.inputs();
        in.staleThresholdMinutes = 15;
        SCOPED_TRACE(c.silence.count());
        EXPECT_EQ(SessionLists::displayStatus(f.sessions[0], in), c.shown);
        EXPECT_EQ(SessionLists::count(in, c.shown), 1);
    }
}

// INT64_MAX minutes cannot be expressed in milliseconds. The test requires that such a threshold
// leaves even a century-silent session working.
TEST(SessionListsTest, HugeThresholdNeverTurnsStale) {
    Fixture f;
    f.sessions = {session("s", SessionStatus::working, t0 - 24h * 365 * 100)};
    auto in = f.inputs();
    in.staleThresholdMinutes = INT64_MAX;
    EXPECT_EQ(SessionLists::displayStatus(f.sessions[0], in), SessionStatus::working);
}

// The expected lists give the rank order: waiting, failed, working, stale, interrupted, unknown,
// completed. "stale" is stored as working but has been silent an hour, past the default 15
// minutes, so the filters judge it as stale.
TEST(SessionListsTest, StatusFilterUsesTheShownStatus) {
    Fixture f;
    f.sessions = {
        session("working", SessionStatus::working, t0),
        session("stale", SessionStatus::working, t0 - 1h),
        session("waiting", SessionStatus::needsAttention, t0 - 2h),
        session("failed", SessionStatus::failed, t0),
        session("interrupted", SessionStatus::interrupted, t0),
        session("done", SessionStatus::completed, t0),
        session("unknown", SessionStatus::unknown, t0),
    };
    struct Case {
        StatusFilter filter;
        std::vector<std::string> expected;  // sorted by rank, then recency
    };
    const Case cases[] = {
        {StatusFilter::all, {"waiting", "failed", "working", "stale", "interrupted", "unknown", "done"}},
        {StatusFilter::needsAttention, {"waiting"}},
        {StatusFilter::working, {"working"}},
        {StatusFilter::completed, {"done"}},
        {StatusFilter::problems, {"failed", "stale", "interrupted"}},
    };
    for (const Case& c : cases) {
        auto in = f.inputs();
        in.statusFilter = c.filter;
        SCOPED_TRACE(std::string(rawValue(c.filter)));
        EXPECT_EQ(ids(SessionLists::visibleSessions(in, qtTextFolding())), c.expected);
    }
}

// The whole query is trimmed of spaces, tabs and Unicode blanks (not line breaks), case-folded,
// and matched as one substring. It is matched against the project label, the working directory and
// the session identifier.
TEST(SessionListsTest, SearchTrimsHorizontalBlanksAndIgnoresCase) {
    Fixture f;
    f.sessions = {
        session("alpha-1", SessionStatus::working, t0, "/home/me/Projects/Backend-API"),
        session("beta-2", SessionStatus::working, t0 - 1s, "/srv/ÄRGER"),
        session("gamma-3", SessionStatus::working, t0 - 2s, std::nullopt),
        session("delta-4", SessionStatus::working, t0 - 3s, "/tmp/web"),
    };
    struct Case {
        std::string query;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {"alpha-1", "beta-2", "gamma-3", "delta-4"}},
        {" \t  ", {"alpha-1", "beta-2", "gamma-3", "delta-4"}},  // blanks only: everything
        {"\xC2\xA0\xE3\x80\x80", {"alpha-1", "beta-2", "gamma-3", "delta-4"}},  // no-break and ideographic space
        {"\n", {}},                                    // a line break is not trimmed and matches nothing
        {"  backend-api\t", {"alpha-1"}},              // project label, trimmed
        {"PROJECTS", {"alpha-1"}},                     // working directory, case folded
        {"ärger", {"beta-2"}},                         // non-ASCII lower-casing both ways
        {"Ärger", {"beta-2"}},
        {"GAMMA", {"gamma-3"}},                        // session identifier
        {"unavailable", {"gamma-3"}},                  // "Project unavailable" label of a missing cwd
        {"/", {"alpha-1", "beta-2", "delta-4"}},       // an absent cwd never matches
        {"api web", {}},                               // no word splitting
        {" a pi", {}},
    };
    for (const Case& c : cases) {
        auto in = f.inputs();
        in.searchText = c.query;
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(SessionLists::visibleSessions(in, qtTextFolding())), c.expected);
    }
}

// w1, w2 and w4 share rank and time, so they keep their input order; reversing the input reverses
// them. w3, five seconds newer, comes first among the working.
TEST(SessionListsTest, SortIsStableForTies) {
    Fixture f;
    f.sessions = {
        session("c", SessionStatus::completed, t0),
        session("w1", SessionStatus::working, t0 - 10s),
        session("a", SessionStatus::needsAttention, t0 - 20s),
        session("w2", SessionStatus::working, t0 - 10s),
        session("w3", SessionStatus::working, t0 - 5s),
        session("w4", SessionStatus::working, t0 - 10s),
    };
    auto in = f.inputs();
    EXPECT_EQ(ids(SessionLists::visibleSessions(in, qtTextFolding())),
              (std::vector<std::string>{"a", "w3", "w1", "w2", "w4", "c"}));
    // Reversing also flips the other sessions, yet "a", w3 and "c" keep their places, because
    // their keys differ.
    std::reverse(f.sessions.begin(), f.sessions.end());
    in = f.inputs();
    EXPECT_EQ(ids(SessionLists::visibleSessions(in, qtTextFolding())),
              (std::vector<std::string>{"a", "w3", "w4", "w2", "w1", "c"}));
}

// With the switch on, test sessions count; with it off they leave the visible list and the counts,
// but the attention list still shows all three. Demo-origin sessions are not hidden by the switch.
TEST(SessionListsTest, TestSessionsHiddenFromListAndCountsButStillWaiting) {
    Fixture f;
    f.sessions = {
        session("live", SessionStatus::needsAttention, t0, "/a", EventOrigin::live),
        session("test", SessionStatus::needsAttention, t0, "/a", EventOrigin::test),
        session("demo", SessionStatus::needsAttention, t0, "/a", EventOrigin::demo),
    };
    auto in = f.inputs();
    EXPECT_EQ(SessionLists::count(in, SessionStatus::needsAttention), 3);
    in.showTestSessions = false;
    EXPECT_EQ(ids(SessionLists::visibleSessions(in, qtTextFolding())), (std::vector<std::string>{"live", "demo"}));
    EXPECT_EQ(SessionLists::count(in, SessionStatus::needsAttention), 2);
    EXPECT_EQ(ids(SessionLists::attentionSessions(in)), (std::vector<std::string>{"live", "test", "demo"}));
}

// Ordered by how long each has waited (statusSince), not by last seen: "oldest" was seen at t0 but
// has waited since three hours before. The status filter, agent filter and search, each of which
// would hide most of these, have no effect. "busy" is left out because it does not wait.
TEST(SessionListsTest, AttentionListsLongestWaitingFirstWhateverTheFilters) {
    Fixture f;
    auto waiting = [](std::string id, Date since, Date lastSeen, Provider provider) {
        auto s = session(std::move(id), SessionStatus::needsAttention, lastSeen, "/x", EventOrigin::live, provider);
        s.statusSince = since;
        return s;
    };
    f.sessions = {
        waiting("recent", t0 - 1min, t0 - 1min, Provider::claudeCode),
        waiting("oldest", t0 - 3h, t0, Provider::codexCLI),  // seen just now, waiting longest
        waiting("tieA", t0 - 1h, t0, Provider::claudeCode),
        waiting("tieB", t0 - 1h, t0 - 2h, Provider::claudeCode),
        session("busy", SessionStatus::working, t0),
    };
    auto in = f.inputs();
    in.providerFilter = Provider::claudeCode;
    in.statusFilter = StatusFilter::completed;
    in.searchText = "nothing matches this";
    EXPECT_EQ(ids(SessionLists::attentionSessions(in)), (std::vector<std::string>{"oldest", "tieA", "tieB", "recent"}));
}

// count() ignores the agent filter and the search: working counts c1 and x1. x2, silent an hour,
// counts as stale instead.
TEST(SessionListsTest, ProviderFilterAndCountsIgnoringFilters) {
    Fixture f;
    f.sessions = {
        session("c1", SessionStatus::working, t0, "/a", EventOrigin::live, Provider::claudeCode),
        session("x1", SessionStatus::working, t0, "/a", EventOrigin::live, Provider::codexCLI),
        session("x2", SessionStatus::working, t0 - 1h, "/a", EventOrigin::live, Provider::codexCLI),
    };
    auto in = f.inputs();
    in.providerFilter = Provider::codexCLI;
    in.searchText = "no such thing";
    EXPECT_TRUE(SessionLists::visibleSessions(in, qtTextFolding()).empty());
    in.searchText.clear();
    EXPECT_EQ(ids(SessionLists::visibleSessions(in, qtTextFolding())), (std::vector<std::string>{"x1", "x2"}));
    EXPECT_EQ(SessionLists::count(in, SessionStatus::working), 2);  // provider filter and search do not apply
    EXPECT_EQ(SessionLists::count(in, SessionStatus::stale), 1);
}

// The calendar decides the local day of `today`. Completions whose statusSince falls in that day
// count, from its first hour to its last. A session last seen that day but completed the day
// before does not. The test session counts until the switch hides it: 3, then 2.
TEST(SessionListsTest, CompletedTodayJudgesStatusSinceAgainstTheRealDate) {
    // A zone 5 h east of UTC: 2027-01-15T00:00+05:00 is 2027-01-14T19:00Z.
    FixedOffsetCalendar calendar(std::chrono::hours(5));
    auto localDate = [&](int y, int m, int d, int h) {
        return *calendar.date(DateComponents{y, m, d, h, 0, 0});
    };
    Fixture f;
    auto done = [&](std::string id, Date since, EventOrigin origin = EventOrigin::live) {
        auto s = session(std::move(id), SessionStatus::completed, localDate(2027, 1, 15, 12), "/a", origin);
        s.statusSince = since;
        return s;
    };
    f.sessions = {
        done("today-early", localDate(2027, 1, 15, 0)),
        done("today-late", localDate(2027, 1, 15, 23)),
        done("yesterday-seen-today", localDate(2027, 1, 14, 23)),
        done("test-today", localDate(2027, 1, 15, 9), EventOrigin::test),
        session("working", SessionStatus::working, localDate(2027, 1, 15, 12)),
    };
    auto in = f.inputs();
    // Set far from `today` to show that completedTodayCount() takes its day from its `today`
    // argument, not from the inputs' now.
    in.now = localDate(2027, 1, 10, 0);  // the model clock is not what "today" means
    const Date today = localDate(2027, 1, 15, 18);
    EXPECT_EQ(SessionLists::completedTodayCount(in, today, calendar), 3);
    in.showTestSessions = false;
    EXPECT_EQ(SessionLists::completedTodayCount(in, today, calendar), 2);
}

// A demo replaces the stored sessions and activity in every list. Its sessions appear in their
// given order among the shown ones, and sorted by rank (failed before working) among the visible.
// Nothing waits in the demo, so the attention list is empty and the stored waiting session counts
// zero. Only the demo's event is shown.
TEST(SessionListsTest, DemoReplacesStoredSessionsAndEvents) {
    Fixture f;
    f.sessions = {session("stored", SessionStatus::needsAttention, t0)};
    StoredEvent storedEvent;
    storedEvent.seq = 1;
    f.activity = {storedEvent};
    DemoSnapshot demo;
    demo.sessions = {session("demo-a", SessionStatus::working, t0, "/d", EventOrigin::demo),
                     session("demo-b", SessionStatus::failed, t0, "/d", EventOrigin::demo)};
    StoredEvent demoEvent;
    demoEvent.seq = 7;
    demo.events = {demoEvent};
    auto in = f.inputs();
    in.demo = &demo;
    EXPECT_EQ(ids(SessionLists::shownSessions(in)), (std::vector<std::string>{"demo-a", "demo-b"}));
    EXPECT_EQ(ids(SessionLists::visibleSessions(in, qtTextFolding())), (std::vector<std::string>{"demo-b", "demo-a"}));
    EXPECT_TRUE(SessionLists::attentionSessions(in).empty());
    EXPECT_EQ(SessionLists::count(in, SessionStatus::needsAttention), 0);
    ASSERT_EQ(SessionLists::shownActivity(in).size(), 1u);
    EXPECT_EQ(SessionLists::shownActivity(in)[0].seq, 7);
    in.demo = nullptr;
    EXPECT_EQ(ids(SessionLists::shownSessions(in)), (std::vector<std::string>{"stored"}));
}

// Problems includes stale and working does not; unknown passes only the all filter.
TEST(SessionListsTest, StatusFilterMatchesTable) {
    EXPECT_TRUE(matches(StatusFilter::problems, SessionStatus::stale));
    EXPECT_FALSE(matches(StatusFilter::working, SessionStatus::stale));
    for (StatusFilter filter : allCases<StatusFilter>())
        EXPECT_EQ(matches(filter, SessionStatus::unknown), filter == StatusFilter::all);
}

}  // namespace
}  // namespace harkwell

namespace harkwell {
namespace {

// "w" has been silent 10 minutes against the default 15. Five minutes later it sits exactly at the
// threshold and nothing changes; a millisecond more turns it stale.
TEST(SessionListsTest, ClockChangesListsOnlyWhenAStatusTurnsOrTheDayChanges) {
    Fixture f;
    f.sessions = {session("w", SessionStatus::working, t0 - 10min), session("d", SessionStatus::completed, t0 - 1h)};
    auto in = f.inputs();  // stale after 15 min
    FixedOffsetCalendar utc;
    EXPECT_FALSE(SessionLists::clockChangesLists(in, t0 + 30s, utc));        // a tick that changes nothing
    EXPECT_FALSE(SessionLists::clockChangesLists(in, t0 + 5min, utc));       // exactly at the threshold
    EXPECT_TRUE(SessionLists::clockChangesLists(in, t0 + 5min + 1ms, utc));  // "w" turns stale
    // A new day changes the sessions completed today.
    in.now = dateFromUnixSeconds(1'800'057'570);  // 23:59:30 UTC
    // Replacing the vector's contents is seen through the pointer `in` already holds. "d"
    // completes at 23:59:30 UTC, so 31 seconds later crosses midnight and changes what completed
    // today, while 29 seconds does not.
    f.sessions = {session("d", SessionStatus::completed, in.now)};
    EXPECT_TRUE(SessionLists::clockChangesLists(in, in.now + 31s, utc));
    EXPECT_FALSE(SessionLists::clockChangesLists(in, in.now + 29s, utc));
}

}  // namespace
}  // namespace harkwell
