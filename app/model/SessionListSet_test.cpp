// The session lists updated for a pass's changed sessions against the same
// lists drawn afresh: rows, order, counts and what views are told.
#include "app/model/SessionListSet.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLocale>

#include <memory>

#include "app/model/ListModelTestSupport.h"
#include "app/model/SessionListsTestSupport.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;

using testing::session;
using testing::t0;

// Returns a copy moved to `status` at `at`, with last seen and status start both set to `at`. The
// event count also rises by one, so even a pass that keeps the status (c1 stays completed, now a
// minute before t0) yields a row that differs from the stored one.
SessionSnapshot changed(SessionSnapshot s, SessionStatus status, Date at) {
    s.status = status;
    s.lastSeenAt = at;
    s.statusSince = at;
    ++s.eventCount;
    return s;
}

// Stored sessions with ties in every sort key, every status, both agents, a
// test session and one the search finds.
std::vector<SessionSnapshot> storedSessions() {
    // session() leaves the attention kind as a new snapshot has it, so the waiting sessions are
    // given one (permission here).
    auto waiting = [](std::string id, Date at) {
        auto s = session(std::move(id), SessionStatus::needsAttention, at);
        s.attention = AttentionKind::permission;
        return s;
    };
    // a1/a2 and c1/c2 tie in status and time, so only their stored order can place them. w2,
    // silent 20 minutes, shows as stale at t0, while w1, silent 1 minute, stays working.
    return {
        waiting("a1", t0 - 5min),
        waiting("a2", t0 - 5min),
        session("w1", SessionStatus::working, t0 - 1min),
        session("w2", SessionStatus::working, t0 - 20min),  // stale after 15 min
        session("c1", SessionStatus::completed, t0 - 2h),
        session("c2", SessionStatus::completed, t0 - 2h),
        session("c3", SessionStatus::completed, t0 - 26h),
        session("f1", SessionStatus::failed, t0 - 10min, "/work/api", EventOrigin::live, Provider::codexCLI),
        session("t1", SessionStatus::working, t0 - 3min, "/work/api", EventOrigin::test),
        session("u1", SessionStatus::unknown, t0 - 30min, "/work/Search-Me"),
        session("i1", SessionStatus::interrupted, t0 - 40min, "/work/api", EventOrigin::live, Provider::codexCLI),
    };
}

// Finds a session by its session identifier alone, not its agent; the identifiers here are unique
// across both agents. It throws on a miss, so a mistyped identifier fails the test rather than
// building a wrong pass.
const SessionSnapshot& in(const std::vector<SessionSnapshot>& sessions, const std::string& id) {
    for (const SessionSnapshot& s : sessions)
        if (s.key.sessionID == id) return s;
    throw std::runtime_error("no session " + id);
}

// Passes over storedSessions(), each applied to the state the ones before left.
std::vector<std::pair<const char*, std::vector<SessionSnapshot>>> passes() {
    // Every changed snapshot is built from the base sessions, not from what earlier passes left,
    // and it replaces the stored one whole. So a1 is changed twice from the same base: once to
    // working, then back to waiting.
    const auto base = storedSessions();
    auto failedAgain = in(base, "f1");
    failedAgain.statusDetail.errorType = "rate_limit";  // the sentence changes, not the place
    ++failedAgain.eventCount;
    // u1 leaves the search ("Search-Me" in its folder) and c3 enters it, since folding makes
    // "search-me" match the trimmed "SEARCH-me". Under the search variant, one pass both removes
    // and inserts a visible row.
    auto wanders = in(base, "u1");
    wanders.cwd = "/work/elsewhere";
    auto found = in(base, "c3");
    found.cwd = "/work/search-me/too";
    // w1 turns waiting with the same time as a1 and a2, so only its stored position decides where
    // it sits among them.
    auto waitingAgain = changed(in(base, "w1"), SessionStatus::needsAttention, t0 - 5min);
    waitingAgain.attention = AttentionKind::input;
    return {
        {"a new session ahead of every other", {session("n1", SessionStatus::working, t0)}},
        {"a new session tied with stored ones", {session("n2", SessionStatus::completed, t0 - 2h)}},
        {"waiting turns working", {changed(in(base, "a1"), SessionStatus::working, t0)}},
        {"working turns waiting, tied with a waiting one", {waitingAgain}},
        {"a completion leaves the waiting", {changed(in(base, "a2"), SessionStatus::completed, t0)}},
        {"only the sentence changes", {failedAgain}},
        {"a stale session comes back", {changed(in(base, "w2"), SessionStatus::working, t0 - 10s)}},
        {"the test session waits", {changed(in(base, "t1"), SessionStatus::needsAttention, t0 - 30s)}},
        {"the search finds another", {wanders, found}},
        {"completed today", {changed(in(base, "c1"), SessionStatus::completed, t0 - 1min)}},
        {"many at once, new and old",
         {changed(in(base, "i1"), SessionStatus::working, t0 - 2s), session("n3", SessionStatus::needsAttention, t0),
          changed(in(base, "c2"), SessionStatus::failed, t0 - 1s), session("n4", SessionStatus::unknown, t0 - 2h),
          changed(in(base, "a1"), SessionStatus::needsAttention, t0 - 2s)}},
        {"a new session falls behind every other", {session("n5", SessionStatus::completed, t0 - 90h)}},
        {"the newest goes to the end of its rank", {changed(in(base, "u1"), SessionStatus::completed, t0 - 100h)}},
    };
}

// Everything a view shows of the set's lists and counts.
struct Shown {
    // The defaulted equality compares every row field by field, then the counts and the
    // completed-today number. A wrong explanation or event count therefore fails just as a wrong
    // order does.
    std::vector<SessionRow> shown, visible, attention;
    std::map<SessionStatus, int64_t> counts;
    int64_t completedToday = 0;
    bool operator==(const Shown&) const = default;
};

// Copies the rows out of the model, so a snapshot taken before apply() keeps its values after
// apply() changes the model.
std::vector<SessionRow> copied(const SessionListModel& list) {
    const auto rows = list.rows();
    return {rows.begin(), rows.end()};
}

Shown shownBy(SessionListSet& set) {
    Shown result{copied(set.shown()), copied(set.visible()), copied(set.attention()), {}, set.completedToday()};
    // Every status gets an entry, zeros included, so the two maps compare key for key.
    for (SessionStatus status : allCases<SessionStatus>()) result.counts[status] = set.count(status);
    return result;
}

std::vector<std::string> ids(const SessionListModel& list) {
    std::vector<std::string> result;
    for (const SessionRow& row : list.rows()) result.push_back(row.session.key.sessionID);
    return result;
}

struct SessionListSetTest : ::testing::Test {
    // Initialised before the constructor body runs, so it holds the locale in force before the
    // test switched it.
    QLocale previous;
    FixedOffsetCalendar utc;
    SessionListSet set;
    SessionListInputs in;  // no filter, at t0

    // A fixed locale keeps the time explanations the same on every machine; the destructor puts
    // the earlier one back.
    SessionListSetTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~SessionListSetTest() override { QLocale::setDefault(previous); }

    // `set` holding `sessions`, its lists drawn at t0.
    void store(std::vector<SessionSnapshot> sessions) {
        // recompute() needs its inputs' sessions to be the set's own stored(), so `in` is pointed
        // there only after the replacement.
        set.replaceStored(std::move(sessions));
        in.sessions = &set.stored();
        in.now = t0;
        set.recompute(in, t0, utc);
    }
};

// Every pass applied row by row leaves the lists and counts a full recompute
// of the same sessions gives, and views that follow the announcements see
// the same rows without a reset; under every filter, the search, the test
// switch, another threshold and the demo.
TEST_F(SessionListSetTest, APassAppliedRowByRowEqualsAFullRecompute) {
    struct Variant {
        const char* name;
        std::function<void(SessionListInputs&)> set;
    };
    // One waiting demo session. While it is shown, apply() must store the pass but leave the lists
    // and counts as they were.
    DemoSnapshot demo;
    demo.sessions = {session("demo", SessionStatus::needsAttention, t0, "/d", EventOrigin::demo)};
    const std::vector<Variant> variants = {
        {"all", [](SessionListInputs&) {}},
        {"working filter", [](SessionListInputs& in) { in.statusFilter = StatusFilter::working; }},
        {"problems filter", [](SessionListInputs& in) { in.statusFilter = StatusFilter::problems; }},
        {"completed filter", [](SessionListInputs& in) { in.statusFilter = StatusFilter::completed; }},
        {"one agent", [](SessionListInputs& in) { in.providerFilter = Provider::codexCLI; }},
        {"search", [](SessionListInputs& in) { in.searchText = "  SEARCH-me "; }},
        {"test sessions hidden", [](SessionListInputs& in) { in.showTestSessions = false; }},
        {"short threshold", [](SessionListInputs& in) { in.staleThresholdMinutes = 2; }},
        {"demo shown", [&](SessionListInputs& in) { in.demo = &demo; }},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        // A new set for each variant, so every variant starts from storedSessions() and runs the
        // passes in the same order.
        SessionListSet lists;
        lists.replaceStored(storedSessions());
        // Rebuilt on each use with the variant applied, so every apply() gets the inputs of the
        // last recompute, differing only in the sessions, as apply() requires.
        auto inputs = [&] {
            SessionListInputs result;
            result.sessions = &lists.stored();
            result.now = t0;
            variant.set(result);
            return result;
        };
        lists.recompute(inputs(), t0, utc);
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        std::vector<std::unique_ptr<testing::RowMirror>> views;
        for (SessionListModel* list : {&lists.shown(), &lists.visible(), &lists.attention()}) {
            // Fatal reporting stops the test at the first signal sequence that breaks the
            // item-model rules during apply().
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                list, QAbstractItemModelTester::FailureReportingMode::Fatal));
            // Each mirror keeps its own copy of the rows by following only the model's
            // announcements for these roles, and counts the resets it sees.
            views.push_back(std::make_unique<testing::RowMirror>(
                *list, QList<QByteArray>{"storageID", "status", "explanation", "lastSeenAt", "eventCount"}));
        }
        for (const auto& [name, pass] : passes()) {
            SCOPED_TRACE(name);
            const Shown before = shownBy(lists);
            lists.apply(pass, inputs(), t0, utc);

            SessionListSet fresh;
            // The fresh set takes the stored sessions in the same order, so ties break as they do
            // in `lists`.
            fresh.replaceStored(lists.stored());
            SessionListInputs freshInputs = inputs();
            freshInputs.sessions = &fresh.stored();
            fresh.recompute(freshInputs, t0, utc);
            EXPECT_EQ(shownBy(lists), shownBy(fresh));
            EXPECT_EQ(ids(lists.visible()), ids(fresh.visible()));
            EXPECT_EQ(ids(lists.attention()), ids(fresh.attention()));
            if (inputs().demo) {
                EXPECT_EQ(shownBy(lists), before);  // the lists show the demo's
            }
            for (const auto& view : views) {
                // Equal rows with no reset show that apply() reached the views through inserts,
                // moves, removals and changes alone.
                EXPECT_EQ(view->rows, view->current());
                EXPECT_EQ(view->resets, 0);
            }
            for (Provider provider : allCases<Provider>())
                EXPECT_EQ(lists.latestLiveSeen(provider), fresh.latestLiveSeen(provider));
            // Around the 15-minute threshold: at t0 + 14min, w1 (seen a minute before t0) is
            // silent exactly 15 minutes and stays working. t0 + 20h reaches the next UTC day,
            // which can change "completed today".
            for (Date later : {t0 + 30s, t0 + 5min, t0 + 14min, t0 + 20h})
                EXPECT_EQ(lists.clockChangesLists(inputs(), later, utc),
                          SessionLists::clockChangesLists(inputs(), later, utc));
        }
        // Only n1 to n5 are new; every other snapshot in the passes replaces a stored session.
        EXPECT_EQ(lists.stored().size(), storedSessions().size() + 5);
    }
}

TEST_F(SessionListSetTest, APassOnANewDayCountsTheDayAfresh) {
    // c completed an hour before t0, so the day of t0 counts 1.
    store({session("c", SessionStatus::completed, t0 - 1h)});
    EXPECT_EQ(set.completedToday(), 1);
    const Date tomorrow = t0 + 24h;
    // Only the last counted day is kept: c completed the day before `tomorrow`, so that day counts
    // 0 and t0's day is no longer known.
    set.apply({session("other", SessionStatus::working, t0)}, in, tomorrow, utc);
    EXPECT_EQ(set.completedToday(), 0);
    EXPECT_EQ(set.completedOn(utc.components(tomorrow)), 0);
    EXPECT_EQ(set.completedOn(utc.components(t0)), std::nullopt);
}

TEST_F(SessionListSetTest, ShownRowsAreFoundByStorageIdentifier) {
    store(storedSessions());
    set.apply({session("n1", SessionStatus::working, t0)}, in, t0, utc);
    // f1 is stored under codexCLI. The same identifier under claudeCode finds nothing, because the
    // storage identifier includes the agent.
    const SessionRow* row = set.shownRow(SessionKey(Provider::codexCLI, "f1").storageID());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->shownStatus, SessionStatus::failed);
    ASSERT_NE(set.shownRow(SessionKey(Provider::claudeCode, "n1").storageID()), nullptr);
    EXPECT_EQ(set.shownRow(SessionKey(Provider::claudeCode, "f1").storageID()), nullptr);
    // w2, 20 minutes silent at the inputs' now, is shown as stale though stored as working.
    EXPECT_EQ(set.shownRow(SessionKey(Provider::claudeCode, "w2").storageID())->shownStatus, SessionStatus::stale);
}

}  // namespace
}  // namespace harkwell
