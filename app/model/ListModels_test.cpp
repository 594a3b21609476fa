// Row by row, the event lists reach the rows a replacement would give, and a
// view that follows only the announcements sees the same rows; the rows'
// typed roles.
#include "app/model/ListModels.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>

#include "app/model/ListModelTestSupport.h"
#include "app/model/Sessions.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::seqs;

// A fixed instant, so every event's time, and with it the list order, is the same on each run.
const Date t0 = dateFromUnixSeconds(1'800'000'000);

// An event stored as `seq`, observed `ago` before t0.
StoredEvent stored(int64_t seq, std::chrono::seconds ago, std::string type = "PostToolUse") {
    // Only seq, type, time and session ID are set; the rest stay default, so two events differ
    // only where a case sets them.
    StoredEvent e;
    e.seq = seq;
    e.event.eventType = std::move(type);
    e.event.observedAt = t0 - ago;
    e.event.sessionID = "s";
    return e;
}

// Events listed as the store lists them: newest first.
std::vector<StoredEvent> listed(std::vector<StoredEvent> events) {
    std::sort(events.begin(), events.end(), listedBefore);
    return events;
}

// setRows puts `before` in place with a reset; updateRows must then reach `after` by inserts,
// removals and changes alone.
TEST(StoredEventListModelTest, UpdatesReachTheNewRowsRowByRowAndViewsSeeTheSame) {
    struct Case {
        const char* name;
        std::vector<StoredEvent> before, after;
        // These count announcements, not rows: a run of several rows is one insert.
        int inserts, removals, changes;  // announcements expected (inserts -1: any)
    };
    const auto a = stored(1, 50s), b = stored(2, 40s), c = stored(3, 30s), d = stored(4, 20s), e = stored(5, 10s);
    auto renamed = c;
    renamed.event.eventType = "Stop";
    // Its seq is higher than every other, yet it sorts between a and b, so the list's order is
    // listedBefore's, not seq's.
    const auto lateButOld = stored(9, 45s);  // stored last, observed between a and b
    const std::vector<Case> cases = {
        {"newer events enter at the top", listed({a, b, c}), listed({a, b, c, d, e}), 1, 0, 0},
        {"the oldest leave at the end", listed({a, b, c, d}), listed({b, c, d, e}), 1, 1, 0},
        {"an event observed earlier enters between", listed({a, b, c}), listed({a, lateButOld, b, c}), 1, 0, 0},
        {"an event changes in place", listed({a, b, c}), listed({a, b, renamed}), 0, 0, 1},
        {"nothing in common", listed({a, b}), listed({c, d, e}), 1, 1, 0},
        {"from none", {}, listed({a, b}), 1, 0, 0},
        {"to none", listed({a, b}), {}, 0, 1, 0},
        {"rows in another order still end right", {c, a, b}, {b, c, a}, -1, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        StoredEventListModel model;
        model.setRows(t.before);
        // Checks each announcement against the model's state and stops the test on a mismatch.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Built after setRows, so it starts from `before` and afterwards knows the rows only
        // through announcements.
        testing::RowMirror view(model, {"seq", "eventType"});
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy counted(&model, &RowListModel::countChanged);
        QSignalSpy updated(&model, &RowListModel::rowsChanged);

        model.updateRows(t.after);
        EXPECT_EQ(seqs(model.rows()), seqs(t.after));
        // Compares whole events, catching changes that seqs miss, such as the renamed type.
        EXPECT_TRUE(model.rows() == t.after);
        EXPECT_EQ(view.rows, view.current());
        EXPECT_EQ(view.resets, 0);
        // -1 skips the insert and removal counts together: out of order, the merge's path removes
        // and reinserts, as traced in updateRows.
        if (t.inserts >= 0) {
            EXPECT_EQ(inserted.count(), t.inserts);
            EXPECT_EQ(removed.count(), t.removals);
        }
        EXPECT_EQ(changed.count(), t.changes);
        // Sizes differ in every case but the change in place and the out-of-order one.
        EXPECT_EQ(counted.count(), t.before.size() == t.after.size() ? 0 : 1);
        EXPECT_EQ(updated.count(), 1);

        // The same rows again announce nothing.
        model.updateRows(t.after);
        // Nothing was touched, so finishUpdate() emits no second rowsChanged.
        EXPECT_EQ(updated.count(), 1);
    }
}

// After passes of events, some observed before events already listed, a
// newest-first list holds what the store would list, and a model's views
// reach the same rows from its announcements.
TEST(StoredEventListModelTest, AddedEventsGoWhereTheStoreWouldListThem) {
    std::vector<StoredEvent> all;
    // Ages of (seq * 7) % 11 seconds give seq 1 to 4 ages 7, 3, 10 and 6, so later passes bring
    // events observed before ones already listed; seq 12 ties seq 1 at 7.
    for (int64_t seq = 1; seq <= 30; ++seq) all.push_back(stored(seq, std::chrono::seconds((seq * 7) % 11)));
    const std::vector<std::vector<size_t>> passes = {{0, 1, 2}, {3}, {4, 5, 6, 7, 8, 9, 10, 11}, {12, 13}, {14}};
    // Limit 0 keeps nothing, 1 and 5 cut the list, and 400 keeps all 15 events of the passes.
    for (size_t limit : {size_t{0}, size_t{1}, size_t{5}, size_t{400}}) {
        SCOPED_TRACE(limit);
        std::vector<StoredEvent> activity, everything;
        StoredEventListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        testing::RowMirror view(model, {"seq", "observedAt"});
        for (const auto& pass : passes) {
            std::vector<StoredEvent> added;
            for (size_t i : pass) added.push_back(all[i]);
            everything.insert(everything.end(), added.begin(), added.end());
            // Recomputed from every event so far, independent of the incremental path under test.
            std::vector<StoredEvent> expected = listed(everything);
            expected.resize(std::min(limit, expected.size()));
            const std::vector<int64_t> before = seqs(activity);
            // addEvents must report a change exactly when the visible seqs differ from the
            // previous pass.
            EXPECT_EQ(addEvents(activity, added, limit), before != seqs(expected));
            EXPECT_EQ(seqs(activity), seqs(expected));
            model.addRows(added, limit);
            EXPECT_EQ(seqs(model.rows()), seqs(expected));
            EXPECT_EQ(view.rows, view.current());
        }
        // Across all passes, no reset: every pass went row by row.
        EXPECT_EQ(view.resets, 0);
    }
}

// QML reads a row's agent, test mark and status as typed roles: the badge's
// names, a flag, and the shown status (stale included) as a Sessions.Status.
TEST(ListModelRolesTest, RowsNameTheirAgentTestMarkAndStatusTyped) {
    struct Case {
        Provider provider;
        EventOrigin origin;
        SessionStatus shown;
        const char* badge;
        const char* name;
        bool isTest;
        Sessions::Status status;
    };
    // Only the test origin counts as a test; the demo origin reads false.
    const Case cases[] = {
        {Provider::claudeCode, EventOrigin::live, SessionStatus::needsAttention, "Claude", "Claude Code", false,
         Sessions::Status::NeedsAttention},
        {Provider::codexCLI, EventOrigin::test, SessionStatus::failed, "Codex", "Codex CLI", true,
         Sessions::Status::Failed},
        {Provider::codexCLI, EventOrigin::demo, SessionStatus::stale, "Codex", "Codex CLI", false,
         Sessions::Status::Stale},
    };
    for (const Case& c : cases) {
        SessionRow row;
        row.session.key = SessionKey(c.provider, "s");
        row.session.origin = c.origin;
        // The stored status differs from the shown one, so the display status must follow the
        // shown status.
        row.session.status = SessionStatus::working;
        row.shownStatus = c.shown;
        SessionListModel sessions;
        sessions.setRows({row});
        const QModelIndex at = sessions.index(0);
        EXPECT_EQ(sessions.data(at, SessionListModel::ProviderBadgeNameRole).toString(), c.badge);
        EXPECT_EQ(sessions.data(at, SessionListModel::ProviderNameRole).toString(), c.name);
        EXPECT_EQ(sessions.data(at, SessionListModel::IsTestRole).toBool(), c.isTest) << c.badge;
        EXPECT_EQ(sessions.data(at, SessionListModel::DisplayStatusRole).toInt(), static_cast<int>(c.status));
        // The enum value the row gives maps back to the shown status.
        EXPECT_EQ(Sessions::statusOf(c.status), c.shown);
        EXPECT_TRUE(sessions.roleNames().values().contains("displayStatus"));

        StoredEvent event = stored(1, 0s);
        event.event.provider = c.provider;
        event.event.origin = c.origin;
        StoredEventListModel events;
        events.setRows({event});
        EXPECT_EQ(events.data(events.index(0), StoredEventListModel::ProviderBadgeNameRole).toString(), c.badge);
        EXPECT_EQ(events.data(events.index(0), StoredEventListModel::IsTestRole).toBool(), c.isTest) << c.badge;
        EXPECT_TRUE(events.roleNames().values().contains("isTest"));
    }
    // Every status has its own form, and back.
    for (SessionStatus status : allCases<SessionStatus>())
        EXPECT_EQ(Sessions::statusOf(Sessions::qmlStatus(status)), status) << rawValue(status);
}

}  // namespace
}  // namespace harkwell
