// History and demo mode on a real store: retention, deleting one session or
// all of them, and the demo's on and off states.
#include <QSignalSpy>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Navigation.h"
#include "app/model/AppTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Fixture over AppFixture, which supplies options(), paths and logCount() for the model's log
// lines.
class HistoryTest : public ::testing::Test, protected AppFixture {
protected:
    // Runs `work` on the ingestion worker, in order with the model's own operations.
    static void onWorker(AppModel& model, std::function<void(IngestionEngine&)> work) {
        // The work is queued behind anything the model already submitted. Waiting for the
        // completion keeps the locals captured by reference alive until both lambdas have run.
        std::atomic<bool> done{false};
        model.ingestion()->submit<Done>(
            [&](IngestionEngine& engine) {
                work(engine);
                return Done{};
            },
            [&](ServiceResult<Done>) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done.load(); }));
    }
    // Stores the events directly and reloads the model's lists.
    static void store(AppModel& model, std::vector<AgentEvent> events) {
        // Ingests straight into the engine, skipping the spool, with default notification
        // preferences and the current date. The model's lists do not see this, hence the reload
        // that follows.
        onWorker(model, [&](IngestionEngine& engine) {
            engine.ingest(events, NotificationPreferences::defaults(), currentDate(), SystemCalendar());
        });
        bool reloaded = false;
        model.sessions().reload([&] { reloaded = true; });
        ASSERT_TRUE(waitFor([&] { return reloaded; }));
    }
    // Builds the storage identifier under Claude Code, the provider of the sessions these tests
    // store and select.
    static std::string idOf(const std::string& sessionID) { return SessionKey(Provider::claudeCode, sessionID).storageID(); }
    static const SessionSnapshot& session(const AppModel& model, const std::string& sessionID) {
        for (const SessionSnapshot& s : model.sessions().stored())
            if (s.key.sessionID == sessionID) return s;
        // Throwing fails the test instead of returning a reference to nothing.
        throw std::runtime_error("no session " + sessionID);
    }
};

// The line names the days the pass used, also when the setting moved on
// before the worker answered.
TEST_F(HistoryTest, RetentionLogNamesTheDaysOfItsOwnPass) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // 400 days is older than 30 but newer than 1000, so only a 30-day pass can remove the two
    // "old" events.
    const Date old = currentDate() - std::chrono::hours(24 * 400);
    store(model, {hookEvent("old", EventCategory::sessionStarted, old),
                  hookEvent("old", EventCategory::activity, old + 1s),
                  hookEvent("new", EventCategory::sessionStarted, currentDate())});
    ASSERT_EQ(model.sessions().storedEventCount(), 3);

    // Hold the worker so the pass for 30 days is queued when the setting changes again.
    std::atomic<bool> release{false}, holding{false};
    // Blocks the worker until `release`. `holding` confirms the job is running, so later passes
    // queue behind it.
    model.ingestion()->submit<Done>(
        [&](IngestionEngine&) {
            holding = true;
            while (!release) std::this_thread::sleep_for(1ms);
            return Done{};
        },
        [](ServiceResult<Done>) {});
    ASSERT_TRUE(waitFor([&] { return holding.load(); }));
    model.settings().setRetentionDays(30);
    // The setter posts a retention pass. Running it now makes that pass read 30 and queue on the
    // worker before the setting becomes 1000.
    ASSERT_TRUE(testing::runPosted());  // its pass has read 30 and waits for the worker
    model.settings().setRetentionDays(1000);
    release = true;
    // Exactly one removal line, because the 1000-day pass finds nothing older than 1000 days and
    // logs nothing. Its text names 30, the days the earlier pass captured.
    ASSERT_TRUE(waitFor([&] { return logCount("app: retention removed") == 1 && model.sessions().storedEventCount() == 1; }));
    EXPECT_EQ(logCount("app: retention removed 2 events older than 30 days"), 1);
    ASSERT_EQ(model.sessions().stored().size(), 1u);
    EXPECT_EQ(model.sessions().stored()[0].key.sessionID, "new");
}

TEST_F(HistoryTest, RetentionBelowOneDayOrWithoutEventsToRemoveIsSilent) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    store(model, {hookEvent("old", EventCategory::sessionStarted, currentDate() - std::chrono::hours(24 * 90))});
    // Days below one keep everything, so removed is 0. The zero path calls done without reloading
    // or logging, hence no sessionsChanged and no line.
    for (qint64 days : {0, -1}) {
        SCOPED_TRACE(days);
        QSignalSpy sessions(&model.sessions(), &Sessions::sessionsChanged);
        bool done = false;
        model.settings().setRetentionDays(days);
        model.applyRetention([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        // setRetentionDays queued its own pass as well; it must finish before the count is
        // checked.
        ASSERT_TRUE(testing::drainQueued(&model));  // the setter's own pass too
        EXPECT_EQ(model.sessions().storedEventCount(), 1);
        EXPECT_EQ(sessions.count(), 0);
    }
    EXPECT_EQ(logCount("app: retention"), 0);
}

TEST_F(HistoryTest, DeletingOneSessionKeepsAnotherSelection) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const Date now = currentDate();
    store(model, {hookEvent("keep", EventCategory::sessionStarted, now - 2s),
                  hookEvent("drop", EventCategory::sessionStarted, now - 1s),
                  hookEvent("drop", EventCategory::turnCompleted, now)});
    ASSERT_EQ(model.sessions().stored().size(), 2u);
    // Selection is cleared only when it equals the deleted session's id, so deleting "drop" must
    // leave "keep" selected.
    model.navigation().setSelectedSessionID(idOf("keep"));

    bool done = false;
    model.sessions().deleteSession(session(model, "drop"), [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(logCount("app: user cleared history for session " + idOf("drop")), 1);
    EXPECT_EQ(model.navigation().selectedSessionID(), idOf("keep"));
    ASSERT_EQ(model.sessions().stored().size(), 1u);
    EXPECT_EQ(model.sessions().storedEventCount(), 1);

    // The selected one, by its storage identifier as the views pass it.
    model.sessions().deleteSession(QString::fromStdString(idOf("keep")));
    ASSERT_TRUE(waitFor([&] { return model.sessions().stored().empty() && model.sessions().storedEventCount() == 0; }));
    EXPECT_EQ(model.navigation().selectedSessionID(), std::nullopt);
    EXPECT_FALSE(model.lastIngestionError());

    // A session that comes back is a new one.
    store(model, {hookEvent("keep", EventCategory::promptSubmitted, currentDate())});
    // One event, not two: the deleted history is not merged into the returning session.
    EXPECT_EQ(session(model, "keep").eventCount, 1);
}

TEST_F(HistoryTest, ClearingAllHistoryAlwaysClearsTheSelection) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // An id that was never stored: clearing all history resets the selection whether or not it
    // matched anything.
    model.navigation().setSelectedSessionID(idOf("nothing-stored"));
    bool done = false;
    model.sessions().clearAllHistory([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(model.navigation().selectedSessionID(), std::nullopt);
    EXPECT_EQ(logCount("app: user cleared all history"), 1);

    // During a demo only the stored history goes; the samples stay on screen.
    store(model, {hookEvent("a", EventCategory::sessionStarted, currentDate())});
    model.exploreDemo();
    const DemoSnapshot demo = *model.sessions().demo();
    done = false;
    model.sessions().clearAllHistory([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(model.sessions().stored().empty());
    EXPECT_EQ(model.sessions().storedEventCount(), 0);
    // The reload replaces the stored sessions only. The demo snapshot is still equal and is still
    // what the lists show.
    EXPECT_EQ(model.sessions().demo(), demo);
    EXPECT_EQ(model.sessions().shownSessions(), demo.sessions);
}

TEST_F(HistoryTest, StoreErrorsAreShownAndNothingChanges) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    store(model, {hookEvent("a", EventCategory::sessionStarted, currentDate())});
    model.navigation().setSelectedSessionID(idOf("a"));
    // With notification_log dropped, both deletions fail with an SQLite error, and the stored
    // events survive the failed transaction.
    onWorker(model, [](IngestionEngine& engine) { engine.store().db().execute("DROP TABLE notification_log"); });

    bool done = false;
    model.sessions().deleteSession(session(model, "a"), [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(model.lastIngestionError());
    // rfind(prefix, 0) == 0 is a starts-with check on the error text.
    EXPECT_EQ(model.lastIngestionError()->rfind("Could not clear session: SQLite error ", 0), 0u)
        << *model.lastIngestionError();
    done = false;
    model.sessions().clearAllHistory([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(model.lastIngestionError()->rfind("Could not clear history: SQLite error ", 0), 0u)
        << *model.lastIngestionError();
    // Rolled back: everything is still there and nothing was logged.
    EXPECT_EQ(model.sessions().stored().size(), 1u);
    EXPECT_EQ(model.sessions().storedEventCount(), 1);
    // The failure path returns before the selection step, so the selection survives.
    EXPECT_EQ(model.navigation().selectedSessionID(), idOf("a"));
    EXPECT_EQ(logCount("app: user cleared"), 0);
}

TEST_F(HistoryTest, WithoutAStoreHistoryActionsDoNothing) {
    // No store: each action calls done synchronously, so the counter is already 3 without waiting.
    std::filesystem::create_directories(paths.databaseFile());
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    int done = 0;
    model.navigation().setSelectedSessionID(idOf("a"));
    model.sessions().deleteSession(SessionSnapshot{}, [&] { ++done; });
    model.sessions().clearAllHistory([&] { ++done; });
    model.applyRetention([&] { ++done; });
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(model.lastIngestionError());
    EXPECT_EQ(model.navigation().selectedSessionID(), idOf("a"));
    EXPECT_EQ(logCount("app: user cleared"), 0);
    EXPECT_EQ(logCount("app: retention"), 0);
}

// ---------------------------------------------------------------- demo mode

TEST_F(HistoryTest, DemoModeStates) {
    // The clock moves an hour per step, so each exploreDemo generates samples for a new time and
    // differs from the previous snapshot.
    auto clock = std::make_shared<testing::ManualClock>(currentDate());
    AppModelOptions o = options();
    o.clock = clock;
    AppModel model(std::move(o));
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    store(model, {hookEvent("stored", EventCategory::sessionStarted, currentDate())});
    // Every filter is moved off its default so that exploreDemo's reset can be seen;
    // showTestSessions checks that it is left alone.
    model.sessions().setStatusFilter(StatusFilter::working);
    model.sessions().setProviderFilter(Provider::codexCLI);
    model.sessions().setSearchText("alpha");
    model.sessions().setShowTestSessions(false);
    model.navigation().setSelectedSessionID(idOf("stored"));

    enum class Op { explore, exit };
    struct Step {
        const char* name;
        Op op;
        bool demoAfter;
        int startedLines, endedLines;
    };
    // startedLines and endedLines are running totals of the log lines after each step. The second
    // exit finds no demo and returns before logging.
    const Step steps[] = {
        {"off, explore: on", Op::explore, true, 1, 0},
        {"on, explore: fresh samples", Op::explore, true, 2, 0},
        {"on, exit: off", Op::exit, false, 2, 1},
        {"off, exit: nothing", Op::exit, false, 2, 1},
    };
    std::optional<DemoSnapshot> previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock->set(clock->now() + 1h);
        model.setNow(clock->now());
        const auto selectionBefore = model.navigation().selectedSessionID();
        if (step.op == Op::explore) model.exploreDemo();
        else model.exitDemo();
        EXPECT_EQ(model.sessions().demoActive(), step.demoAfter);
        EXPECT_EQ(logCount("app: demo started"), step.startedLines);
        EXPECT_EQ(logCount("app: demo ended"), step.endedLines);
        if (step.op == Op::explore) {
            ASSERT_TRUE(model.sessions().demo());
            // The samples for the model clock (event identifiers are new each time).
            EXPECT_EQ(model.sessions().demo()->sessions, DemoData::make(model.now(), 15 * 60.0).sessions);
            EXPECT_NE(model.sessions().demo(), previous) << "regenerated for the current time";
            EXPECT_EQ(model.sessions().statusFilter(), StatusFilter::all);
            EXPECT_EQ(model.sessions().providerFilter(), std::nullopt);
            EXPECT_EQ(model.sessions().searchText(), "");
            EXPECT_FALSE(model.sessions().showTestSessions()) << "left alone";
            EXPECT_EQ(model.navigation().section(), SidebarSection::overview);
            // The demo session waiting longest.
            ASSERT_FALSE(model.sessions().attentionSessions().empty());
            EXPECT_EQ(model.sessions().attentionSessions()[0].origin, EventOrigin::demo);
            EXPECT_EQ(model.navigation().selectedSessionID(), model.sessions().attentionSessions()[0].id());
            EXPECT_EQ(model.sessions().shownSessions(), model.sessions().demo()->sessions);
        } else if (selectionBefore && previous) {
            EXPECT_EQ(model.navigation().selectedSessionID(), std::nullopt);
        } else {
            EXPECT_EQ(model.navigation().selectedSessionID(), selectionBefore);
        }
        previous = model.sessions().demo();
    }
    // The stored data was never touched.
    EXPECT_EQ(model.sessions().stored().size(), 1u);
    EXPECT_EQ(model.sessions().storedEventCount(), 1);
    // exploreDemo's setSection(overview) marks the welcome as seen in the preference store.
    EXPECT_TRUE(model.settings().store().boolean(SettingsKey::welcomeSeen, false)) << "leaving the welcome counts";
}

}  // namespace
}  // namespace harkwell
