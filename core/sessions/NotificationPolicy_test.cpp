/*
 * Tests decide() and makeContent() against a real SessionReducer. A Fixture reduces events,
 * threading the snapshot from one call to the next, and feed() records deliveries the way a caller
 * must. Table tests cover applicability, the order of the vetoes and their boundaries, quiet hours
 * at decision time in the calendar's zone, key sharing between attention requests, and exact
 * content texts. The last test pins the raw enum strings.
 */
#include "core/sessions/NotificationPolicy.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
using namespace std::chrono_literals;
using C = EventCategory;
using S = NotificationSuppression;
using Kind = NotificationDecision::Kind;

// A store-like delivery log: decide() never writes it, the caller does.
struct DeliveryLog {
    // Maps a dedupeKey to its last delivery time. Only feed() and the tests write it.
    std::map<std::string, Date> last;
    // The returned function captures `this` and reads the live map, so entries added later are
    // seen; it must not outlive the log.
    LastDeliveredLookup lookup() {
        return [this](const std::string& key) -> std::optional<Date> {
            auto it = last.find(key);
            if (it == last.end()) return std::nullopt;
            return it->second;
        };
    }
};

struct Fixture {
    SessionReducer reducer{2.0};
    std::optional<SessionSnapshot> snapshot;
    NotificationPreferences preferences = NotificationPreferences::defaults();
    FixedOffsetCalendar calendar;  // UTC
    DeliveryLog log;

    // Storing result.current lets the next event be reduced against the state this one left.
    ReductionResult reduce(const AgentEvent& event) {
        ReductionResult result = reducer.reduce(snapshot, event);
        snapshot = result.current;
        return result;
    }
    // Reduces and decides at `now`, recording deliveries the way the engine does.
    NotificationDecision feed(const AgentEvent& event, Date now) {
        ReductionResult result = reduce(event);
        NotificationDecision decision =
            NotificationPolicy::decide(event, result, preferences, now, calendar, log.lookup());
        // Only deliveries are recorded, at the decision time, so a suppressed decision does not
        // extend the duplicate window.
        if (decision.kind == Kind::deliver) log.last[decision.content->dedupeKey] = now;
        return decision;
    }
};

// The project label in the texts comes from this path, so the default gives "shop".
AgentEvent withCwd(AgentEvent event, const char* cwd = "/Users/dev/shop") {
    event.cwd = cwd;
    return event;
}

TEST(NotificationPolicy, ApplicabilityTable) {
    struct Row {
        const char* name;
        std::vector<AgentEvent> before;
        AgentEvent event;
        std::optional<NotificationKind> kind;  // nothing = notApplicable
    };
    AgentEvent permission = attentionEvent(AttentionKind::permission, 20);
    // Rows with no kind cover events that change no status ("confirmed attention", "completion
    // again", "duplicate failure") and statuses that have no notification kind, such as
    // interrupted, ended and active sessions.
    const Row rows[] = {
        {"attention", {makeEvent(C::promptSubmitted, 0)}, permission, NotificationKind::attention},
        {"attention as first event", {}, permission, NotificationKind::attention},
        {"confirmed attention", {makeEvent(C::promptSubmitted, 0), attentionEvent(AttentionKind::permission, 10)},
         permission, std::nullopt},
        {"completion", {makeEvent(C::promptSubmitted, 0)}, makeEvent(C::turnCompleted, 20), NotificationKind::completion},
        {"completion again", {makeEvent(C::promptSubmitted, 0), makeEvent(C::turnCompleted, 10)},
         makeEvent(C::turnCompleted, 20), std::nullopt},
        {"failure", {makeEvent(C::promptSubmitted, 0)}, makeEvent(C::turnFailed, 20), NotificationKind::failure},
        {"interrupted", {makeEvent(C::promptSubmitted, 0)}, makeEvent(C::turnInterrupted, 20), std::nullopt},
        {"prompt", {}, makeEvent(C::promptSubmitted, 20), std::nullopt},
        {"session end", {makeEvent(C::promptSubmitted, 0)}, makeEvent(C::sessionEnded, 20), std::nullopt},
        {"activity", {makeEvent(C::promptSubmitted, 0), permission}, makeEvent(C::activity, 30), std::nullopt},
        {"attention when ended", {makeEvent(C::promptSubmitted, 0), makeEvent(C::sessionEnded, 10)}, permission,
         std::nullopt},
        {"duplicate failure", {makeEvent(C::promptSubmitted, 0), makeEvent(C::turnFailed, 19)},
         makeEvent(C::turnFailed, 20), std::nullopt},
    };
    for (const Row& row : rows) {
        Fixture f;
        for (const AgentEvent& e : row.before) f.reduce(e);
        // Deciding at the event's own time gives age zero. With a fresh fixture, an empty log and
        // default preferences, only applicability can decide the outcome.
        NotificationDecision d = f.feed(row.event, row.event.observedAt);
        if (!row.kind) {
            EXPECT_EQ(d, NotificationDecision::notApplicable()) << row.name;
        } else {
            // ASSERT stops the row before content is dereferenced when nothing was delivered.
            ASSERT_EQ(d.kind, Kind::deliver) << row.name;
            EXPECT_EQ(d.content->kind, *row.kind) << row.name;
        }
    }
    // Without a session nothing applies.
    Fixture f;
    AgentEvent orphan = makeEvent(C::turnFailed, 0);
    // Removing the session ID leaves an event with no session; the expected outcome is
    // notApplicable.
    orphan.sessionID.reset();
    EXPECT_EQ(f.feed(orphan, at(0)), NotificationDecision::notApplicable());
}

TEST(NotificationPolicy, VetoOrder) {
    // Each row switches on one more veto than the next; the earliest one wins.
    struct Row {
        const char* name;
        std::function<void(NotificationPreferences&)> prefs;
        double age;       // seconds between the event and the decision
        // Seconds since the last delivery under the key; negative when it was
        // recorded by a clock since set back. Absent: none.
        std::optional<double> sinceLast;
        std::optional<S> expected;
    };
    // Turns on every veto that a preference controls. The stale-backlog veto comes from each row's
    // age instead.
    auto all = [](NotificationPreferences& p) {
        p.enabled = false;
        p.paused = true;
        p.notifyOnFailure = false;
        p.quietHours = QuietHours(true, 0, 1439);
    };
    // Each row clears one more veto than the one before. An age of 601 against the default 600 s
    // limit is stale, while 600 passes. A sinceLast of 1 s would be a duplicate, but earlier
    // vetoes take precedence.
    const Row rows[] = {
        {"disabled beats paused", all, 601, 1, S::disabled},
        {"paused", [&](NotificationPreferences& p) { all(p); p.enabled = true; }, 601, 1, S::paused},
        {"kind switch before age",
         [&](NotificationPreferences& p) { all(p); p.enabled = true; p.paused = false; }, 601, 1, S::kindDisabled},
        {"age before quiet hours",
         [&](NotificationPreferences& p) { all(p); p.enabled = true; p.paused = false; p.notifyOnFailure = true; },
         601, 1, S::staleBacklog},
        {"exactly max age passes to quiet hours",
         [&](NotificationPreferences& p) { all(p); p.enabled = true; p.paused = false; p.notifyOnFailure = true; },
         600, 1, S::quietHours},
        {"quiet before duplicate",
         [&](NotificationPreferences& p) { all(p); p.enabled = true; p.paused = false; p.notifyOnFailure = true; },
         0, 1, S::quietHours},
        {"duplicate at 29.9 s", [](NotificationPreferences&) {}, 0, 29.9, S::duplicate},
        {"delivered at 30 s", [](NotificationPreferences&) {}, 0, 30, std::nullopt},
        {"never delivered", [](NotificationPreferences&) {}, 0, std::nullopt, std::nullopt},
        {"delivered 10 s ahead of a clock set back", [](NotificationPreferences&) {}, 0, -10, S::duplicate},
        {"delivered 29.9 s ahead of a clock set back", [](NotificationPreferences&) {}, 0, -29.9, S::duplicate},
        {"delivered 600 s ahead of a clock set back", [](NotificationPreferences&) {}, 0, -600, std::nullopt},
        {"event from the future passes", [](NotificationPreferences&) {}, -3600, std::nullopt, std::nullopt},
        {"other switches do not matter",
         [](NotificationPreferences& p) { p.notifyOnAttention = false; p.notifyOnCompletion = false; }, 0, std::nullopt,
         std::nullopt},
    };
    for (const Row& row : rows) {
        Fixture f;
        row.prefs(f.preferences);
        f.reduce(makeEvent(C::promptSubmitted, 0));
        AgentEvent failed = withCwd(makeEvent(C::turnFailed, 10));
        // A negative age puts `now` before the event. For example, -3600 makes the event an hour
        // in the future, and it is still delivered.
        Date now = addSeconds(failed.observedAt, row.age);
        // The key must equal the dedupeKey that makeContent builds for this session and the
        // failure kind. A negative sinceLast places the recorded delivery after `now`.
        if (row.sinceLast) f.log.last["claudeCode|s1|failure"] = addSeconds(now, -*row.sinceLast);
        NotificationDecision d = f.feed(failed, now);
        // Every row is applicable, so content is present whether the decision is suppressed or
        // delivered.
        ASSERT_TRUE(d.content) << row.name;
        EXPECT_EQ(d.content->title, "Claude Code turn failed") << row.name;
        if (row.expected) {
            EXPECT_EQ(d.kind, Kind::suppressed) << row.name;
            EXPECT_EQ(d.suppression, row.expected) << row.name;
        } else {
            EXPECT_EQ(d.kind, Kind::deliver) << row.name;
            EXPECT_EQ(d.suppression, std::nullopt) << row.name;
        }
    }
}

TEST(NotificationPolicy, QuietHoursLookAtDecisionTimeInTheCalendarZone) {
    Fixture f;
    // The window runs from minute 1320 to minute 480, which is 22:00 to 08:00 and wraps past
    // midnight.
    f.preferences.quietHours = QuietHours(true, 1320, 480);
    f.reduce(makeEvent(C::promptSubmitted, 0));
    // The event itself happened at 12:00 UTC; the decision is at 22:00 local.
    AgentEvent done = makeEvent(C::turnCompleted, 0.5);
    Date decisionAt = *EventCoding::parseTimestamp("2026-01-02T22:00:00.000Z");
    // Raising the age limit keeps the stale veto out of the way despite the long gap between the
    // event and the decision.
    f.preferences.maxEventAge = 1e9;
    ReductionResult result = f.reduce(done);
    // At 22:00 UTC the minute of the day is 1320, the start of the window, which is included, so
    // the event is suppressed.
    EXPECT_EQ(NotificationPolicy::decide(done, result, f.preferences, decisionAt, f.calendar, f.log.lookup()).suppression,
              S::quietHours);
    // One hour west the same instant is 21:00, minute 1260, which lies outside the wrapped window,
    // so the event is delivered.
    FixedOffsetCalendar westOfUTC(-1h);  // 21:00 there
    EXPECT_EQ(NotificationPolicy::decide(done, result, f.preferences, decisionAt, westOfUTC, f.log.lookup()).kind,
              Kind::deliver);
    // A missing lookup counts as never delivered.
    EXPECT_EQ(NotificationPolicy::decide(done, result, f.preferences, addSeconds(decisionAt, -3600), f.calendar, {}).kind,
              Kind::deliver);
}

TEST(NotificationPolicy, PermissionThenInputShareOneKey) {
    Fixture f;
    f.reduce(makeEvent(C::promptSubmitted, 0));
    AgentEvent permission = withCwd(attentionEvent(AttentionKind::permission, 10));
    permission.detail.toolName = "Bash";
    NotificationDecision first = f.feed(permission, at(10));
    ASSERT_EQ(first.kind, Kind::deliver);
    EXPECT_EQ(first.content->title, "Claude Code needs permission");
    EXPECT_EQ(first.content->body, "shop \u2014 waiting for approval to use Bash.");
    EXPECT_EQ(first.content->dedupeKey, "claudeCode|s1|attention");

    // 10 s after the permission delivery the input request maps to the same attention key, so it
    // is a duplicate even though its texts differ.
    NotificationDecision second = f.feed(withCwd(attentionEvent(AttentionKind::input, 20)), at(20));
    EXPECT_EQ(second.kind, Kind::suppressed);
    EXPECT_EQ(second.suppression, S::duplicate);
    EXPECT_EQ(second.content->title, "Claude Code needs your input");
    EXPECT_EQ(second.content->body, "shop \u2014 waiting for your response.");

    // Suppressions are not recorded: 30 s after the first delivery the next one goes out.
    NotificationDecision third = f.feed(withCwd(attentionEvent(AttentionKind::permission, 40)), at(40));
    EXPECT_EQ(third.kind, Kind::deliver);
}

TEST(NotificationPolicy, CompletionThenSessionEnd) {
    Fixture f;
    f.reduce(makeEvent(C::promptSubmitted, 0));
    EXPECT_EQ(f.feed(makeEvent(C::turnCompleted, 10), at(10)).kind, Kind::deliver);
    // A session end reaches a status with no notification kind, so it is not applicable rather
    // than suppressed.
    EXPECT_EQ(f.feed(makeEvent(C::sessionEnded, 10.5), at(10.5)), NotificationDecision::notApplicable());
}

EventDetail toolDetail(const char* tool) {
    EventDetail detail;
    detail.toolName = tool;
    return detail;
}

EventDetail errorDetail(const char* error) {
    EventDetail detail;
    detail.errorType = error;
    return detail;
}

// Calls makeContent directly with no reducer, so each row can pair any kind with any snapshot and
// event detail.
TEST(NotificationPolicy, ContentTexts) {
    struct Row {
        NotificationKind kind;
        Provider provider;
        EventOrigin origin;
        std::optional<std::string> cwd;
        std::optional<AttentionKind> attention;
        EventDetail detail;
        std::string title, body;
    };
    // Row notes: the trailing slash in "/x/y/" still yields "y"; a missing cwd gives "Project
    // unavailable"; the demo origin gets no prefix; an input request ignores the tool name.
    const Row rows[] = {
        {NotificationKind::attention, Provider::claudeCode, EventOrigin::live, "/Users/dev/shop",
         AttentionKind::permission, toolDetail("Bash"), "Claude Code needs permission",
         "shop \u2014 waiting for approval to use Bash."},
        {NotificationKind::attention, Provider::claudeCode, EventOrigin::live, "/Users/dev/shop", std::nullopt, {},
         "Claude Code needs permission", "shop \u2014 waiting for approval."},
        {NotificationKind::attention, Provider::codexCLI, EventOrigin::demo, "/x/y/", AttentionKind::input,
         toolDetail("Bash"), "Codex CLI needs your input", "y \u2014 waiting for your response."},
        {NotificationKind::completion, Provider::claudeCode, EventOrigin::test, "/a/b", std::nullopt, {},
         "Test: Claude Code finished", "b \u2014 turn completed."},
        {NotificationKind::failure, Provider::codexCLI, EventOrigin::live, "/Users/dev/api", std::nullopt, {},
         "Codex CLI turn failed", "api \u2014 error reported."},
        {NotificationKind::failure, Provider::claudeCode, EventOrigin::live, std::nullopt, std::nullopt,
         errorDetail("rate_limit"), "Claude Code turn failed", "Project unavailable \u2014 rate_limit."},
        {NotificationKind::reminder, Provider::claudeCode, EventOrigin::test, "/a/b", std::nullopt, {},
         "Test: Claude Code is still waiting", "b."},
        // Outside text cannot reorder the body: an override in a folder name is
        // dropped, a right-to-left name is isolated from the fixed text after it.
        {NotificationKind::completion, Provider::claudeCode, EventOrigin::live, "/work/evil\u202Egnp.exe",
         std::nullopt, {}, "Claude Code finished", "evilgnp.exe \u2014 turn completed."},
        {NotificationKind::attention, Provider::claudeCode, EventOrigin::live, "/work/\u05E9\u05DC\u05D5\u05DD",
         AttentionKind::permission, toolDetail("Bash"), "Claude Code needs permission",
         "\u2068\u05E9\u05DC\u05D5\u05DD\u2069 \u2014 waiting for approval to use Bash."},
        // A paragraph separator would end the isolate early: it is dropped.
        {NotificationKind::attention, Provider::claudeCode, EventOrigin::live,
         "/work/ok\u2029\u05D4\u05E8\u05E9\u05D0\u05D4 rm -rf ~", AttentionKind::permission, toolDetail("Bash"),
         "Claude Code needs permission",
         "\u2068ok\u05D4\u05E8\u05E9\u05D0\u05D4 rm -rf ~\u2069 \u2014 waiting for approval to use Bash."},
    };
    for (const Row& row : rows) {
        SessionSnapshot session;
        session.key = SessionKey(row.provider, "abc");
        session.cwd = row.cwd;
        session.attention = row.attention;
        // Every row uses the same event category because makeContent takes the kind from its
        // argument and does not read the category.
        AgentEvent event = makeEvent(C::attentionRequested, 0, "abc");
        event.origin = row.origin;
        event.detail = row.detail;
        // playSound is passed as false so the test can check that the value reaches the content
        // unchanged.
        NotificationContent c = NotificationPolicy::makeContent(row.kind, session, event, false);
        EXPECT_EQ(c.title, row.title);
        EXPECT_EQ(c.body, row.body);
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_EQ(c.sessionStorageID, session.key.storageID());
        EXPECT_EQ(c.dedupeKey, session.key.storageID() + "|" + std::string(rawValue(row.kind)));
        EXPECT_EQ(c.eventID, event.id);
        EXPECT_FALSE(c.playSound);
    }
}

TEST(NotificationPolicy, EnumRawValues) {
    const char* kinds[] = {"attention", "failure", "completion", "reminder"};
    const char* reasons[] = {"disabled", "paused", "kindDisabled", "staleBacklog", "quietHours", "duplicate"};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        // Raw strings follow the order in which the cases are declared, and each one converts back
        // to its value.
        EXPECT_EQ(rawValue(allCases<NotificationKind>()[i]), kinds[i]);
        EXPECT_EQ(enumFromRaw<NotificationKind>(kinds[i]), allCases<NotificationKind>()[i]);
    }
    for (size_t i = 0; i < std::size(reasons); ++i) {
        EXPECT_EQ(rawValue(allCases<NotificationSuppression>()[i]), reasons[i]);
    }
    // Lookup by raw string is case-sensitive.
    EXPECT_EQ(enumFromRaw<NotificationKind>("Attention"), std::nullopt);
}

}  // namespace
}  // namespace harkwell
