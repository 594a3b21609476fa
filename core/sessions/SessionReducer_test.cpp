/*
 * Drives SessionReducer through the cases the session state machine must handle. These are missing
 * session ids, signature contents, the duplicate window and turn repeats, the category and order
 * checks, each row of the transition table, and the bookkeeping done by touch(). The Session
 * helper keeps one snapshot and feeds each result's current back in, checking on every call that
 * previous is what it passed. Events come from makeEvent() and attentionEvent(), with times in
 * seconds through at(). The last test sends one sequence through the three reduce() overloads and
 * requires equal results at each step.
 */
#include "core/sessions/SessionReducer.h"

#include <gtest/gtest.h>

#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
using C = EventCategory;
using St = SessionStatus;
using Fx = EventEffect;

// Feeds events to one session the way the ingestion engine does.
struct Session {
    // A 2 s window, the same as the reducer's default.
    SessionReducer reducer{2.0};
    std::optional<SessionSnapshot> snapshot;

    // reduce() runs first and the snapshot is replaced afterwards. Callers must keep this order,
    // or the next event is folded into a stale snapshot.
    ReductionResult feed(const AgentEvent& event) {
        ReductionResult result = reducer.reduce(snapshot, event);
        EXPECT_EQ(result.previous, snapshot) << "previous must be the snapshot passed in";
        snapshot = result.current;
        return result;
    }
    Fx effect(const AgentEvent& event) { return feed(event).effect; }
    // Valid only after at least one event with a session id has been fed.
    const SessionSnapshot& now() const { return *snapshot; }
};

// Without a session id nothing is counted, with or without a snapshot: current equals previous.
TEST(SessionReducer, EventWithoutSessionBelongsToNoSession) {
    SessionReducer reducer(2.0);
    AgentEvent orphan = makeEvent(C::promptSubmitted, 0);
    orphan.sessionID.reset();

    ReductionResult none = reducer.reduce(std::nullopt, orphan);
    EXPECT_EQ(none.effect, Fx::noSession);
    EXPECT_FALSE(none.previous || none.current);
    EXPECT_FALSE(none.statusChanged());

    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));
    ReductionResult held = reducer.reduce(s.snapshot, orphan);
    EXPECT_EQ(held.effect, Fx::noSession);
    EXPECT_EQ(held.current, s.snapshot);  // nothing counted
    EXPECT_EQ(held.previous, s.snapshot);
}

// Absent optional parts leave empty slots between bars. The first signature has empty turn-id and
// notification slots before Bash and three empty detail slots after it.
TEST(SessionReducer, SignatureHasTenPartsInOrder) {
    AgentEvent e = makeEvent(C::attentionRequested, 0);
    e.attention = AttentionKind::permission;
    e.detail.toolName = "Bash";
    EXPECT_EQ(SessionReducer::signature(e), "hook|PermissionRequest|attentionRequested|permission|||Bash|||");
    e.channel = EventChannel::notify;
    e.turnID = "t1";
    // The expected text shows the detail order: notificationType, toolName, sessionSource,
    // endReason, errorType.
    e.detail = EventDetail{"n", "t", "s", "r", "e"};
    EXPECT_EQ(SessionReducer::signature(e), "notify|PermissionRequest|attentionRequested|permission|t1|n|t|s|r|e");
    // Identity, time, place and origin never tell two events apart.
    AgentEvent other = e;
    other.id = Uuid::random();
    other.observedAt = at(99);
    other.cwd = "/elsewhere";
    other.tty = "ttys009";
    other.origin = EventOrigin::demo;
    other.sessionID = "other";
    EXPECT_EQ(SessionReducer::signature(other), SessionReducer::signature(e));
}

// Both ends of the window are inclusive, so 2.0 s either way is a duplicate. Past the window the
// event is reduced: 2.001 s later is a second prompt that keeps working (confirmed), and 2.001 s
// earlier lies before the accepted prompt (outOfOrder).
TEST(SessionReducer, DuplicateWindowIsInclusiveInBothDirections) {
    struct Row {
        double offset;
        Fx second;
    };
    // A prompt at 0, then the same prompt at `offset`.
    const Row rows[] = {
        {2.0, Fx::duplicate},
        {2.001, Fx::confirmed},   // reduced normally; working is held
        {-2.0, Fx::duplicate},
        {-2.001, Fx::outOfOrder},  // reduced normally; lies before the accepted prompt
        {0.0, Fx::duplicate},
    };
    for (const Row& row : rows) {
        Session s;
        ASSERT_EQ(s.effect(makeEvent(C::promptSubmitted, 0)), Fx::applied);
        EXPECT_EQ(s.effect(makeEvent(C::promptSubmitted, row.offset)), row.second) << "offset " << row.offset;
    }
}

// The window starts at the last event that was not a duplicate. 11.5 is within 2 s of 10. 13.0 is
// 3 s from 10, so it is reduced and becomes the new start. 15.0 is then exactly 2 s later and
// 15.001 is past the window.
TEST(SessionReducer, RunOfRepeatsIsMeasuredFromItsFirstEvent) {
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));
    EXPECT_EQ(s.effect(makeEvent(C::activity, 10)), Fx::confirmed);
    EXPECT_EQ(s.effect(makeEvent(C::activity, 11.5)), Fx::duplicate);
    EXPECT_EQ(s.effect(makeEvent(C::activity, 13.0)), Fx::confirmed);  // 3.0 s from the first
    EXPECT_EQ(s.now().lastSignatureAt, at(13.0));                       // the new window start
    EXPECT_EQ(s.effect(makeEvent(C::activity, 15.0)), Fx::duplicate);
    EXPECT_EQ(s.effect(makeEvent(C::activity, 15.001)), Fx::confirmed);
}

// A duplicate still goes through touch(), so the count, last-seen time, tty and origin move; the
// test-origin prompt becomes live through the repeat. cwd, promptCount and the signature and
// applied times stay, because the duplicate path returns before they are set.
TEST(SessionReducer, DuplicateCountsButKeepsSignatureAndAppliedTime) {
    Session s;
    AgentEvent first = makeEvent(C::promptSubmitted, 0);
    first.origin = EventOrigin::test;
    s.feed(first);
    SessionSnapshot before = s.now();

    AgentEvent repeat = makeEvent(C::promptSubmitted, 1.5);
    repeat.tty = "ttys004";
    repeat.cwd = "/new/place";
    ReductionResult r = s.feed(repeat);
    ASSERT_EQ(r.effect, Fx::duplicate);
    EXPECT_EQ(s.now().eventCount, before.eventCount + 1);
    EXPECT_EQ(s.now().lastSeenAt, at(1.5));
    EXPECT_EQ(s.now().tty, "ttys004");
    EXPECT_EQ(s.now().origin, EventOrigin::live);
    EXPECT_EQ(s.now().lastSignature, before.lastSignature);
    EXPECT_EQ(s.now().lastSignatureAt, before.lastSignatureAt);
    EXPECT_EQ(s.now().lastAppliedAt, before.lastAppliedAt);
    EXPECT_EQ(s.now().cwd, before.cwd);
    EXPECT_EQ(s.now().promptCount, 1);
    EXPECT_FALSE(r.statusChanged());
}

// Turn ids are compared with no time limit. The same id three hours later is a duplicate even
// after a new prompt, and the status stays working.
TEST(SessionReducer, TurnCompletionWithSameTurnIDIsDuplicateHoursLater) {
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));
    AgentEvent stop = makeEvent(C::turnCompleted, 10);
    stop.turnID = "T1";
    EXPECT_EQ(s.effect(stop), Fx::applied);
    EXPECT_EQ(s.now().lastCompletedTurnID, "T1");

    s.feed(makeEvent(C::promptSubmitted, 20));
    AgentEvent again = makeEvent(C::turnCompleted, 3 * 3600);
    again.turnID = "T1";
    EXPECT_EQ(s.effect(again), Fx::duplicate);
    EXPECT_EQ(s.now().status, St::working);

    // No turn id: never a turn duplicate, and the stored id stays.
    AgentEvent plain = makeEvent(C::turnCompleted, 4 * 3600);
    EXPECT_EQ(s.effect(plain), Fx::applied);
    EXPECT_EQ(s.now().status, St::completed);
    EXPECT_EQ(s.now().lastCompletedTurnID, "T1");

    // Another turn id is a new completion.
    s.feed(makeEvent(C::promptSubmitted, 5 * 3600));
    AgentEvent next = makeEvent(C::turnCompleted, 5 * 3600 + 10);
    next.turnID = "T2";
    EXPECT_EQ(s.effect(next), Fx::applied);
    EXPECT_EQ(s.now().lastCompletedTurnID, "T2");
}

// An ignored first event still creates the snapshot, with status unknown and the event's cwd.
// lastAppliedAt keeps its initial value because nothing was accepted. statusChanged() is true
// because there is no previous snapshot.
TEST(SessionReducer, FirstEventInformationalCreatesUnknownSession) {
    Session s;
    AgentEvent info = makeEvent(C::informational, 0);
    info.cwd = "/p";
    ReductionResult r = s.feed(info);
    EXPECT_EQ(r.effect, Fx::ignored);
    ASSERT_TRUE(r.current);
    EXPECT_TRUE(r.statusChanged());  // a new session
    EXPECT_EQ(s.now().status, St::unknown);
    EXPECT_EQ(s.now().eventCount, 1);
    EXPECT_EQ(s.now().lastAppliedAt, distantPast());
    EXPECT_EQ(s.now().cwd, "/p");
    EXPECT_EQ(s.now().lastSignatureAt, at(0));
}

TEST(SessionReducer, FirstEventPromptIsApplied) {
    Session s;
    ReductionResult r = s.feed(makeEvent(C::promptSubmitted, 7));
    EXPECT_EQ(r.effect, Fx::applied);
    const SessionSnapshot& n = s.now();
    EXPECT_EQ(n.status, St::working);
    EXPECT_EQ(n.promptCount, 1);
    EXPECT_EQ(n.eventCount, 1);
    // All four times come from the one event that created and was applied to the snapshot.
    for (Date d : {n.statusSince, n.firstSeenAt, n.lastSeenAt, n.lastAppliedAt}) EXPECT_EQ(d, at(7));
}

// Events at 50 lie before the prompt at 100, yet they are reported as ignored, not outOfOrder,
// because the category check runs first.
TEST(SessionReducer, CategoryTestComesBeforeOrderTest) {
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 100));
    EXPECT_EQ(s.effect(makeEvent(C::informational, 50)), Fx::ignored);
    EXPECT_EQ(s.effect(makeEvent(C::unrecognized, 50)), Fx::ignored);
}

// Order is judged against lastAppliedAt, and an equal time is allowed. The event at 99.999 is out
// of order: it is counted and moves lastSignatureAt but keeps cwd and lastEventType. An event at
// exactly 100 is applied.
TEST(SessionReducer, EventAtLastAppliedTimeIsReducedButEarlierIsOutOfOrder) {
    Session s;
    AgentEvent prompt = makeEvent(C::promptSubmitted, 100);
    prompt.cwd = "/a";
    s.feed(prompt);

    AgentEvent early = makeEvent(C::activity, 99.999);
    early.cwd = "/b";
    ReductionResult r = s.feed(early);
    EXPECT_EQ(r.effect, Fx::outOfOrder);
    EXPECT_EQ(s.now().cwd, "/a");
    EXPECT_EQ(s.now().lastEventType, "UserPromptSubmit");
    EXPECT_EQ(s.now().eventCount, 2);
    EXPECT_EQ(s.now().lastSignatureAt, at(99.999));  // counted, so a later repeat compares against it
    EXPECT_EQ(s.now().lastAppliedAt, at(100));

    AgentEvent same = makeEvent(C::attentionRequested, 100);
    same.attention = AttentionKind::permission;
    same.cwd = "/c";
    EXPECT_EQ(s.effect(same), Fx::applied);
    EXPECT_EQ(s.now().status, St::needsAttention);
    EXPECT_EQ(s.now().cwd, "/c");
    EXPECT_EQ(s.now().lastEventType, "PermissionRequest");
}

// Order is judged against the last event that was accepted, not the last one
// seen: an ignored event seen later must not turn an earlier, in-between one
// away.
TEST(SessionReducer, OrderIsJudgedAgainstTheLastAcceptedEventNotTheLastSeen) {
    struct Row {
        const char* name;
        AgentEvent later;  // seen after the accepted prompt at 100, at 110
    };
    // These ignored events move lastSeenAt to 110 but leave lastAppliedAt at 100, so the attention
    // event at 105 is still accepted.
    AgentEvent notification = makeEvent(C::informational, 110);
    AgentEvent unknown = makeEvent(C::unrecognized, 110);
    // Used only after the row loop, once a completed turn makes apply() refuse it.
    AgentEvent refused = makeEvent(C::activity, 110);  // refused while completed
    const Row rows[] = {{"informational", notification}, {"unrecognized", unknown}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Session s;
        s.feed(makeEvent(C::promptSubmitted, 100));
        EXPECT_EQ(s.effect(row.later), Fx::ignored);
        EXPECT_EQ(s.now().lastSeenAt, at(110));
        EXPECT_EQ(s.now().lastAppliedAt, at(100));

        AgentEvent between = makeEvent(C::attentionRequested, 105);
        between.attention = AttentionKind::permission;
        EXPECT_EQ(s.effect(between), Fx::applied);
        EXPECT_EQ(s.now().status, St::needsAttention);
        EXPECT_EQ(s.now().lastAppliedAt, at(105));
    }

    // The same with an event the transition rules refuse.
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 100));
    s.feed(makeEvent(C::turnCompleted, 101));
    EXPECT_EQ(s.effect(refused), Fx::ignored);
    EXPECT_EQ(s.now().lastSeenAt, at(110));
    EXPECT_EQ(s.effect(makeEvent(C::promptSubmitted, 105)), Fx::applied);
    EXPECT_EQ(s.now().status, St::working);
}

// Activity after a completion is refused, but lastEventType still changes because it is set before
// apply(). Activity turns needsAttention into working, clearing attention and restarting
// statusSince.
TEST(SessionReducer, ActivityMeaningDependsOnStatus) {
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));
    s.feed(makeEvent(C::turnCompleted, 10));
    EXPECT_EQ(s.effect(makeEvent(C::activity, 20)), Fx::ignored);
    EXPECT_EQ(s.now().status, St::completed);
    EXPECT_EQ(s.now().lastEventType, "PostToolUse");  // passed category and order tests

    s.feed(makeEvent(C::promptSubmitted, 30));
    s.feed(attentionEvent(AttentionKind::permission, 40));
    ReductionResult r = s.feed(makeEvent(C::activity, 50));
    EXPECT_EQ(r.effect, Fx::applied);
    EXPECT_TRUE(r.statusChanged());
    EXPECT_EQ(s.now().status, St::working);
    EXPECT_EQ(s.now().attention, std::nullopt);
    EXPECT_EQ(s.now().statusSince, at(50));
    EXPECT_EQ(s.now().statusCategory, C::activity);

    // Activity while working confirms and keeps statusSince.
    EXPECT_EQ(s.effect(makeEvent(C::activity, 60)), Fx::confirmed);
    EXPECT_EQ(s.now().statusSince, at(50));
}

// Each change of kind restarts statusSince. The same kind 10 s later, well outside the 2 s window,
// is confirmed and moves only lastAppliedAt.
TEST(SessionReducer, AttentionKindsAndWaitingTime) {
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));

    // Without a kind the agent is waiting for input.
    ReductionResult r = s.feed(attentionEvent(std::nullopt, 10));
    EXPECT_EQ(r.effect, Fx::applied);
    EXPECT_EQ(s.now().attention, AttentionKind::input);
    EXPECT_EQ(s.now().statusSince, at(10));

    // Permission then input: both applied, the waiting time restarts each time.
    EXPECT_EQ(s.effect(attentionEvent(AttentionKind::permission, 20)), Fx::applied);
    EXPECT_EQ(s.now().attention, AttentionKind::permission);
    EXPECT_EQ(s.now().statusSince, at(20));
    r = s.feed(attentionEvent(AttentionKind::input, 30));
    EXPECT_EQ(r.effect, Fx::applied);
    EXPECT_TRUE(r.statusChanged());
    EXPECT_EQ(s.now().attention, AttentionKind::input);
    EXPECT_EQ(s.now().statusSince, at(30));

    // The same kind again (outside the duplicate window): confirmed, clock keeps running.
    r = s.feed(attentionEvent(AttentionKind::input, 40));
    EXPECT_EQ(r.effect, Fx::confirmed);
    EXPECT_FALSE(r.statusChanged());
    EXPECT_EQ(s.now().statusSince, at(30));
    EXPECT_EQ(s.now().lastAppliedAt, at(40));
}

// The second request is 2.5 s later, just past the window, so it is reduced and confirmed rather
// than treated as a duplicate. The wait is still measured from 0.
TEST(SessionReducer, EqualPermissionRequestsApartAreConfirmed) {
    Session s;
    s.feed(attentionEvent(AttentionKind::permission, 0));
    EXPECT_EQ(s.now().status, St::needsAttention);
    EXPECT_EQ(s.effect(attentionEvent(AttentionKind::permission, 2.5)), Fx::confirmed);
    EXPECT_EQ(s.now().statusSince, at(0));
}

// Ending a working session sets completed, and after that, attention and activity are refused. A
// prompt reopens the session but keeps the end record. A later end replaces the reason, even with
// none, and moves endedAt. It is applied only when the ended flag flips. A start on an ended
// session clears the record and goes to unknown.
TEST(SessionReducer, EndingAndReopening) {
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));
    AgentEvent end = makeEvent(C::sessionEnded, 10);
    end.detail.endReason = "logout";
    EXPECT_EQ(s.effect(end), Fx::applied);
    EXPECT_TRUE(s.now().sessionEnded);
    EXPECT_EQ(s.now().status, St::completed);
    EXPECT_EQ(s.now().endedAt, at(10));
    EXPECT_EQ(s.now().endReason, "logout");

    // Attention and activity for an ended session are refused.
    EXPECT_EQ(s.effect(attentionEvent(AttentionKind::permission, 20)), Fx::ignored);
    EXPECT_EQ(s.effect(makeEvent(C::activity, 30)), Fx::ignored);
    EXPECT_EQ(s.now().status, St::completed);

    // A prompt reopens it as working, keeping the end record.
    ReductionResult r = s.feed(makeEvent(C::promptSubmitted, 40));
    EXPECT_EQ(r.effect, Fx::applied);
    EXPECT_EQ(s.now().status, St::working);
    EXPECT_FALSE(s.now().sessionEnded);
    EXPECT_EQ(s.now().endedAt, at(10));
    EXPECT_EQ(s.now().endReason, "logout");
    EXPECT_EQ(s.now().promptCount, 2);

    // A second end without a reason replaces the old reason with none.
    EXPECT_EQ(s.effect(makeEvent(C::sessionEnded, 50)), Fx::applied);
    EXPECT_EQ(s.now().endReason, std::nullopt);
    EXPECT_EQ(s.now().endedAt, at(50));

    // A further end is confirmed and moves endedAt.
    EXPECT_EQ(s.effect(makeEvent(C::sessionEnded, 60)), Fx::confirmed);
    EXPECT_EQ(s.now().endedAt, at(60));

    // A session start reopens as unknown and clears the end record.
    AgentEvent start = makeEvent(C::sessionStarted, 70);
    start.detail.sessionSource = "resume";
    EXPECT_EQ(s.effect(start), Fx::applied);
    EXPECT_EQ(s.now().status, St::unknown);
    EXPECT_FALSE(s.now().sessionEnded);
    EXPECT_EQ(s.now().endedAt, std::nullopt);
    EXPECT_EQ(s.now().statusSince, at(70));
    EXPECT_EQ(s.now().statusDetail.sessionSource, "resume");
}

// A failed or interrupted status is kept when the session ends. The result is still applied
// because sessionEnded changed, which statusChanged() ignores.
TEST(SessionReducer, FailureOrInterruptionSurvivesSessionEnd) {
    for (C last : {C::turnFailed, C::turnInterrupted}) {
        Session s;
        s.feed(makeEvent(C::promptSubmitted, 0));
        s.feed(makeEvent(last, 10));
        St kept = s.now().status;
        ReductionResult r = s.feed(makeEvent(C::sessionEnded, 20));
        EXPECT_EQ(r.effect, Fx::applied);  // the ended flag changed
        EXPECT_FALSE(r.statusChanged());
        EXPECT_EQ(s.now().status, kept);
        EXPECT_EQ(s.now().statusSince, at(10));
        EXPECT_TRUE(s.now().sessionEnded);
    }
    // A failed turn reported after the end still counts.
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));
    s.feed(makeEvent(C::sessionEnded, 10));
    EXPECT_EQ(s.effect(makeEvent(C::turnFailed, 20)), Fx::applied);
    EXPECT_EQ(s.now().status, St::failed);
    EXPECT_TRUE(s.now().sessionEnded);
}

// The first start is applied to the new snapshot. A later start on the open session is accepted
// without change, yet cwd and lastAppliedAt still update.
TEST(SessionReducer, SessionStartForOpenSessionOnlyCounts) {
    Session s;
    AgentEvent first = makeEvent(C::sessionStarted, 0);
    first.detail.sessionSource = "startup";
    ReductionResult r = s.feed(first);
    EXPECT_EQ(r.effect, Fx::applied);
    EXPECT_EQ(s.now().status, St::unknown);
    EXPECT_EQ(s.now().statusDetail.sessionSource, "startup");
    EXPECT_EQ(s.now().lastAppliedAt, at(0));

    s.feed(makeEvent(C::promptSubmitted, 10));
    AgentEvent again = makeEvent(C::sessionStarted, 20);
    again.cwd = "/moved";
    EXPECT_EQ(s.effect(again), Fx::confirmed);
    EXPECT_EQ(s.now().status, St::working);
    EXPECT_EQ(s.now().statusSince, at(10));
    EXPECT_EQ(s.now().cwd, "/moved");
    EXPECT_EQ(s.now().lastAppliedAt, at(20));
}

// A prompt 5 s after the first is outside the window and holds statusSince at 0. A completion with
// a different event type holds both the time and the statusEventType of the first completion.
TEST(SessionReducer, HoldKeepsStatusSinceOfFirstEventThatReachedIt) {
    Session s;
    s.feed(makeEvent(C::promptSubmitted, 0));
    AgentEvent prompt2 = makeEvent(C::promptSubmitted, 5);
    EXPECT_EQ(s.effect(prompt2), Fx::confirmed);
    EXPECT_EQ(s.now().statusSince, at(0));
    EXPECT_EQ(s.now().promptCount, 2);

    s.feed(makeEvent(C::turnCompleted, 10));
    AgentEvent stop2 = makeEvent(C::turnCompleted, 20);
    stop2.eventType = "agent-turn-complete";
    EXPECT_EQ(s.effect(stop2), Fx::confirmed);
    EXPECT_EQ(s.now().statusSince, at(10));
    EXPECT_EQ(s.now().statusEventType, "Stop");
}

// An older event cannot replace the device and cannot pull lastSeenAt back. An event at the same
// time can replace it, and an absent tty keeps the old one.
TEST(SessionReducer, TerminalDeviceFromNewerOrEqualEventsOnly) {
    Session s;
    AgentEvent first = makeEvent(C::promptSubmitted, 100);
    first.tty = "ttys001";
    s.feed(first);

    AgentEvent older = makeEvent(C::informational, 90);
    older.tty = "ttys002";
    s.feed(older);
    EXPECT_EQ(s.now().tty, "ttys001");
    EXPECT_EQ(s.now().lastSeenAt, at(100));  // never decreases

    AgentEvent equal = makeEvent(C::unrecognized, 100);
    equal.tty = "ttys003";
    s.feed(equal);
    EXPECT_EQ(s.now().tty, "ttys003");

    AgentEvent none = makeEvent(C::activity, 110);
    s.feed(none);
    EXPECT_EQ(s.now().tty, "ttys003");  // absent does not clear
    EXPECT_EQ(s.now().lastSeenAt, at(110));
}

// firstSeenAt is set once, when the snapshot is created. Origin moves to live at the first live
// event and never leaves it. Here that event is the informational one at 50, whose live origin is
// the only source of the change.
TEST(SessionReducer, FirstSeenNeverMovesAndOriginBecomesLive) {
    Session s;
    AgentEvent demo = makeEvent(C::promptSubmitted, 100);
    demo.origin = EventOrigin::demo;
    s.feed(demo);
    EXPECT_EQ(s.now().origin, EventOrigin::demo);
    AgentEvent test = makeEvent(C::activity, 110);
    test.origin = EventOrigin::test;
    s.feed(test);
    EXPECT_EQ(s.now().origin, EventOrigin::demo);
    s.feed(makeEvent(C::informational, 50));
    EXPECT_EQ(s.now().firstSeenAt, at(100));
    EXPECT_EQ(s.now().origin, EventOrigin::live);
    AgentEvent demo2 = makeEvent(C::activity, 120);
    demo2.origin = EventOrigin::demo;
    s.feed(demo2);
    EXPECT_EQ(s.now().origin, EventOrigin::live);  // never goes back
}

// Without current the answer is false, and without previous it is true. Otherwise only status or
// attention count, including attention going from set to absent.
TEST(ReductionResult, StatusChanged) {
    SessionSnapshot a;
    a.status = St::needsAttention;
    a.attention = AttentionKind::permission;
    SessionSnapshot b = a;
    EXPECT_FALSE((ReductionResult{Fx::confirmed, a, std::nullopt}.statusChanged()));
    EXPECT_TRUE((ReductionResult{Fx::applied, std::nullopt, a}.statusChanged()));
    EXPECT_FALSE((ReductionResult{Fx::confirmed, a, b}.statusChanged()));
    b.attention = AttentionKind::input;
    EXPECT_TRUE((ReductionResult{Fx::applied, a, b}.statusChanged()));
    b.attention.reset();
    EXPECT_TRUE((ReductionResult{Fx::applied, a, b}.statusChanged()));
    b = a;
    b.sessionEnded = true;  // the ended flag does not count here
    EXPECT_FALSE((ReductionResult{Fx::applied, a, b}.statusChanged()));
}

// allCases() must list the values in the same order as the raw strings, and enumFromRaw() matches
// case-sensitively.
TEST(EventEffect, RawValues) {
    const char* raws[] = {"applied", "confirmed", "ignored", "duplicate", "outOfOrder", "noSession"};
    auto cases = allCases<EventEffect>();
    ASSERT_EQ(cases.size(), std::size(raws));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), raws[i]);
        EXPECT_EQ(enumFromRaw<EventEffect>(raws[i]), cases[i]);
    }
    EXPECT_EQ(enumFromRaw<EventEffect>("Applied"), std::nullopt);
}

}  // namespace
}  // namespace harkwell

namespace harkwell {
namespace {

// The sequence yields applied, then duplicate (permission at 3 is 1 s after the one at 2), ignored
// (informational) and noSession. Each form keeps its own chain of snapshots.
TEST(SessionReducer, CallingFormsAgree) {
    using namespace harkwell::testing;
    SessionReducer reducer(2.0);
    std::vector<AgentEvent> events = {makeEvent(C::sessionStarted, 0), makeEvent(C::promptSubmitted, 1),
                                      attentionEvent(AttentionKind::permission, 2),
                                      attentionEvent(AttentionKind::permission, 3), makeEvent(C::activity, 4),
                                      makeEvent(C::informational, 0.5), makeEvent(C::turnCompleted, 9)};
    // Without a session id, the last event leaves each chain's snapshot as it was.
    events.back().sessionID.reset();
    std::optional<SessionSnapshot> byRef, handed;
    const SessionSnapshot* byPointer = nullptr;
    // Owns the snapshot that byPointer points to, so the pointer stays valid between iterations.
    std::optional<SessionSnapshot> pointerHolder;
    for (const AgentEvent& e : events) {
        ReductionResult a = reducer.reduce(byRef, e);
        ReductionResult b = reducer.reduce(byPointer, e);
        // handed is left moved-from here and is reassigned from c.current at the end of the loop.
        ReductionResult c = reducer.reduce(std::move(handed), e);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, c);
        byRef = a.current;
        pointerHolder = b.current;
        byPointer = pointerHolder ? &*pointerHolder : nullptr;
        handed = std::move(c.current);
    }
}

}  // namespace
}  // namespace harkwell
