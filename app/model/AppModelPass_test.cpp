// An ingestion pass puts in place what it changed, without reading the store
// again: the result must be what a reload from the store gives.
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <map>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Navigation.h"
#include "app/model/AppTestSupport.h"
#include "app/model/ListModelTestSupport.h"
#include "app/model/Sessions.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::hookEvent;
using testing::seqs;
using testing::waitFor;

// Both helpers wait with waitFor until the engine's callback has run, so each test reads as
// straight-line code although passes and queries finish asynchronously.
class AppModelPassTest : public ::testing::Test, protected AppFixture {
protected:
    // Runs `query` on the model's store, in order with its passes.
    template <class T> T fromStore(AppModel& model, std::function<T(IngestionEngine&)> query) {
        // This stays empty until the callback fills it. If waitFor times out, the EXPECT fails and
        // T{} is returned, so the test goes on with an empty value instead of stopping here.
        std::optional<T> result;
        // The query goes through the model's own ingestion engine, so it is queued behind any pass
        // already submitted and sees that pass's writes.
        model.ingestion()->submit<T>(std::move(query), [&](ServiceResult<T> r) { result = std::move(r.value); });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        return result.value_or(T{});
    }

    void pass(AppModel& model) {
        // The completion callback of ingestNow sets this. The ASSERT below returns only from this
        // helper, not from the test that called it.
        bool finished = false;
        model.ingestNow("test", [&] { finished = true; });
        ASSERT_TRUE(waitFor([&] { return finished; }));
    }
};

TEST_F(AppModelPassTest, APassReadsTheSelectedSessionsEventsOnlyWhenItTouchedThatSession) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const Date now = currentDate();
    // After this pass, s1 has two events and s2 has one.
    spool(hookEvent("s1", EventCategory::sessionStarted, now - 9s));
    spool(hookEvent("s1", EventCategory::promptSubmitted, now - 8s));
    spool(hookEvent("s2", EventCategory::sessionStarted, now - 7s));
    pass(model);
    model.navigation().setSelectedSessionID(SessionKey(Provider::claudeCode, "s1").storageID());
    ASSERT_TRUE(waitFor([&] { return model.sessions().selectedEvents().size() == 2; }));

    // An event of s1 reaches the store past the model: only reading the
    // session's events again shows it.
    const std::vector<AgentEvent> missed{hookEvent("s1", EventCategory::activity, now - 6s)};
    // Ingesting through the engine directly writes s1's activity event to the store without a
    // model pass. The store now holds three s1 events while the selection still shows two.
    fromStore<Done>(model, [&](IngestionEngine& engine) {
        engine.ingest(missed, NotificationPreferences::defaults(), currentDate(), SystemCalendar());
        return Done{};
    });
    // The spy is made after the selection has settled, so it counts only the changes caused by the
    // passes below.
    QSignalSpy selectedEvents(&model.sessions(), &Sessions::selectedEventsChanged);
    spool(hookEvent("s2", EventCategory::promptSubmitted, now - 5s));
    pass(model);
    // Queued signals are delivered here, so a late selectedEventsChanged would still be counted by
    // the checks that follow.
    ASSERT_TRUE(testing::drainQueued(&model));
    // The store holds three s1 events, yet the model still shows two: the s2 pass did not read s1
    // again.
    EXPECT_EQ(model.sessions().selectedEvents().size(), 2u) << "a pass of another session reads nothing of s1";
    EXPECT_EQ(selectedEvents.count(), 0);

    spool(hookEvent("s1", EventCategory::turnCompleted, now - 4s));
    pass(model);
    // Two earlier events, the missed one and this turnCompleted make four, with exactly one change
    // signal.
    EXPECT_EQ(model.sessions().selectedEvents().size(), 4u) << "a pass of s1 reads its events again";
    EXPECT_EQ(selectedEvents.count(), 1);
}

// Passes of new and known sessions, more events than the activity shows,
// events observed before those already shown, repeated identifiers and an
// event of no session: after each, the model shows what a reload would.
TEST_F(AppModelPassTest, AfterEachPassTheModelShowsWhatAReloadWould) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const Date now = currentDate();
    // b is selected before any event exists, so selectedEvents must follow b through every pass.
    model.navigation().setSelectedSessionID(SessionKey(Provider::claudeCode, "b").storageID());
    // attentionRequested events get the input kind, session "t" gets the test origin, and each
    // session gets its own cwd.
    auto event = [&](const std::string& session, EventCategory category, std::chrono::milliseconds ago) {
        AgentEvent e = hookEvent(session, category, now - ago,
                                 category == EventCategory::attentionRequested ? std::optional(AttentionKind::input)
                                                                               : std::nullopt,
                                 session == "t" ? EventOrigin::test : EventOrigin::live);
        e.cwd = "/work/" + session;
        return e;
    };
    // The same event value is spooled in passes 4 and 5.
    AgentEvent repeated = event("a", EventCategory::activity, 50s);
    std::vector<std::vector<AgentEvent>> passes;
    passes.push_back({event("a", EventCategory::sessionStarted, 60s), event("a", EventCategory::promptSubmitted, 59s),
                      event("b", EventCategory::promptSubmitted, 58s), event("t", EventCategory::promptSubmitted, 57s)});
    std::vector<AgentEvent> many;
    // The sessions are 'c' + i % 5, that is c to g. Every seventh i (0, 7, … 448) asks for
    // attention, 65 events in all. Times run from 40000 ms ago down to 40000 − 50·449 = 17550 ms
    // ago, so this pass alone holds more events than the 400 the activity shows.
    for (int i = 0; i < 450; ++i) {
        const std::string session = std::string(1, static_cast<char>('c' + i % 5));
        many.push_back(event(session, i % 7 == 0 ? EventCategory::attentionRequested : EventCategory::activity,
                             std::chrono::milliseconds(40'000 - 50 * i)));
    }
    many.push_back(event("b", EventCategory::attentionRequested, 45s));
    passes.push_back(many);
    // Both events are older than everything in pass 1 (60s ago and later), so they sort before
    // rows already shown.
    passes.push_back({event("a", EventCategory::activity, 70s), event("b", EventCategory::turnCompleted, 90s)});
    passes.push_back({repeated, event("t", EventCategory::turnCompleted, 1s)});
    passes.push_back({repeated, event("a", EventCategory::turnCompleted, 500ms)});
    AgentEvent loose = event("a", EventCategory::informational, 100ms);
    // With no session ID, this event belongs to no session.
    loose.sessionID.reset();
    passes.push_back({loose, event("c", EventCategory::sessionEnded, 50ms)});

    for (size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        for (const AgentEvent& e : passes[i]) spool(e);
        pass(model);
        ASSERT_TRUE(testing::drainQueued(&model));

        // No session key, so this is the newest 400 events across all sessions: the list a reload
        // would give the activity view.
        const auto activity = fromStore<std::vector<StoredEvent>>(
            model, [](IngestionEngine& engine) { return engine.store().events(std::nullopt, 400); });
        // Comparing sequence numbers first makes a mismatch readable. The full comparison follows.
        EXPECT_EQ(seqs(model.sessions().activity()), seqs(activity));
        EXPECT_TRUE(model.sessions().activity() == activity);
        // The list model's rows, which the views read, must match as well.
        EXPECT_TRUE(static_cast<StoredEventListModel*>(model.sessions().activityModel())->rows() == activity);
        EXPECT_EQ(model.sessions().storedEventCount(),
                  fromStore<int64_t>(model, [](IngestionEngine& engine) { return engine.store().eventCount(); }));
        const auto selected = fromStore<std::vector<StoredEvent>>(model, [](IngestionEngine& engine) {
            return engine.store().events(SessionKey(Provider::claudeCode, "b"), 300);
        });
        EXPECT_TRUE(model.sessions().selectedEvents() == selected);

        // Both sides are keyed by storage ID, so the order of the lists does not matter.
        std::map<std::string, SessionSnapshot> stored, shown;
        for (const auto& [key, snapshot] : fromStore<IngestionEngine::SessionMap>(
                 model, [](IngestionEngine& engine) { return engine.sessions(); }))
            stored.emplace(key.storageID(), snapshot);
        for (const SessionSnapshot& s : model.sessions().stored()) shown.emplace(s.id(), s);
        EXPECT_TRUE(stored == shown);

        // A fresh list set built from the stored snapshots with the model's current inputs is what
        // a reload computes. The model's lists, updated in place, must equal it.
        SessionListSet reloaded;
        reloaded.replaceStored(model.sessions().stored());
        SessionListInputs inputs = model.sessions().listInputs();
        // The inputs point at the fresh copy, not at the model's own snapshots.
        inputs.sessions = &reloaded.stored();
        reloaded.recompute(inputs, currentDate(), SystemCalendar());
        for (auto [list, fresh] : {std::pair{model.sessions().shownModel(), &reloaded.shown()},
                                   std::pair{model.sessions().visibleModel(), &reloaded.visible()},
                                   std::pair{model.sessions().attentionModel(), &reloaded.attention()}})
            EXPECT_TRUE(std::ranges::equal(static_cast<SessionListModel*>(list)->rows(), fresh->rows()));
        for (SessionStatus status : allCases<SessionStatus>())
            EXPECT_EQ(model.sessions().count(status), reloaded.count(status)) << rawValue(status);
        EXPECT_EQ(model.sessions().completedToday(), model.sessions().completedTodayCount());
        // The count is read through the meta-object, as QML reads it.
        EXPECT_EQ(model.sessions().property("needsAttentionCount").toLongLong(), reloaded.count(SessionStatus::needsAttention));
    }
    // The eight sessions are a, b, t and c to g. The activity is capped at 400 even though the
    // passes spooled more.
    EXPECT_EQ(model.sessions().stored().size(), 8u);
    EXPECT_EQ(model.sessions().activity().size(), 400u);
}

}  // namespace
}  // namespace harkwell
