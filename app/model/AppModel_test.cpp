/*
 * Tests of the app model as a whole. Each builds a real AppModel from a fixture's options and
 * waits for started before acting. The fixture's recorder captures calls through the platform seam
 * as strings, such as appearance, hot key, Island, forced appearance and detection counts, which
 * the tests count or compare. Events reach the store either by being spooled and drained by
 * ingestNow, or by being submitted straight to the ingestion worker; such a submission can also
 * hold the worker to set up races. Log lines are counted by prefix to show both that something
 * happened and that it happened once.
 */
#include "app/model/AppModel.h"
#include "app/model/Integrations.h"
#include "app/model/Navigation.h"

#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "app/model/AppTestSupport.h"
#include "app/model/DateStyles.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/model/SpoolMonitor.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

TEST_F(AppModelTest, FirstLaunchUsesDefaultsAndWritesNoSetting) {
    // The settings' own defaults are the settings' tests'; start-up must
    // write none of them either.
    AppModel model(options());
    // Without welcomeSeen in the settings, the model opens on the welcome section, already at
    // construction.
    EXPECT_EQ(model.navigation().section(), SidebarSection::welcome);
    EXPECT_FALSE(model.startupError());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    model.settings().store().sync();
    // sync would write pending changes, so a missing file proves start-up queued none.
    EXPECT_FALSE(QFile::exists(settingsFile)) << "loading settings must not write them back";
    EXPECT_EQ(logCount("app: launch version=" + AppModel::appVersion() + " store=ok"), 1);
    // Start-up order: shortcut, then the launch pass, then detection.
    EXPECT_EQ(recorder->calls.front(), "appearance:auto");
    EXPECT_EQ(recorder->countOf("hotKey:controlOptionK"), 1);
    // One detection run, the one continueStart begins.
    EXPECT_TRUE(waitFor([&] { return recorder->detections == 1 && !model.integrations().isDetecting(); }));
    ASSERT_NE(model.monitor(), nullptr);
    EXPECT_TRUE(model.monitor()->listening());
}

TEST_F(AppModelTest, StoredSettingsAreAppliedWithoutWritingThemBack) {
    writeSettings("welcomeSeen=true\nshowIsland=false\nshowMenuBarItem=false\nappearance=Dark\n"
                  "staleThresholdMinutes=soon\n");
    AppModel model(options());
    // welcomeSeen=true skips the welcome.
    EXPECT_EQ(model.navigation().section(), SidebarSection::overview);
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // "Dark" is not a raw value of the appearance, so the automatic mode is applied.
    EXPECT_EQ(recorder->calls.front(), "appearance:auto");  // case matters
    EXPECT_EQ(recorder->countOf("island:show"), 0);  // both surfaces off stays until the next assignment
    // Nothing written back: the odd texts stay as the user left them.
    model.settings().store().sync();
    PreferenceStore reread(settingsFile);
    // The unparsable texts are still in the file as written.
    EXPECT_EQ(reread.string(SettingsKey::appearance), "Dark");
    EXPECT_EQ(reread.string(SettingsKey::staleThresholdMinutes), "soon");
}

TEST_F(AppModelTest, EqualAssignmentNotifiesNobodyButTheHandlerRuns) {
    // What is saved and announced is the settings' tests'; here, what the
    // model does about each assignment.
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    Settings& settings = model.settings();

    // Baselines, because start has already registered the shortcut once.
    const int registrations = recorder->countOf("hotKey:controlOptionK");
    const int shortcutLines = logCount("app: shortcut controlOptionK registered=true");
    // Assigning the current choice still registers and logs again.
    settings.setNextWaitingHotKey(HotKeyChoice::controlOptionK);
    EXPECT_EQ(recorder->countOf("hotKey:controlOptionK"), registrations + 1);
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=true"), shortcutLines + 1);

    // From here the seam reports a failed registration.
    recorder->hotKeyResult = false;
    QSignalSpy registeredSpy(&model.navigation(), &Navigation::hotKeyRegisteredChanged);
    settings.setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_FALSE(model.navigation().hotKeyRegistered());
    // The registered flag goes from true to false, one signal.
    EXPECT_EQ(registeredSpy.count(), 1);
    EXPECT_EQ(logCount("app: shortcut optionCommandJ registered=false"), 1);

    settings.setAppearance(AppearanceMode::automatic);
    // Two calls: one at construction and one from this assignment of the current mode.
    EXPECT_EQ(recorder->countOf("appearance:auto"), 2);  // at construction and now
}

TEST_F(AppModelTest, ANewStaleThresholdRedrawsTheLists) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // Twenty minutes of silence: stale under the 15-minute threshold.
    spool(hookEvent("s1", EventCategory::promptSubmitted, currentDate() - 20min));
    model.ingestNow("test");
    ASSERT_TRUE(waitFor([&] { return model.sessions().stored().size() == 1; }));
    EXPECT_EQ(model.sessions().property("staleCount").toInt(), 1);  // silent longer than 15 minutes
    QSignalSpy counts(&model.sessions(), &Sessions::countsChanged);
    // Under 30 minutes the same session counts as working again, with one counts signal.
    model.settings().setStaleThresholdMinutes(30);
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(model.sessions().property("workingCount").toInt(), 1);
    EXPECT_EQ(model.sessions().property("staleCount").toInt(), 0);
    model.settings().setStaleThresholdMinutes(30);  // equal: nothing to redraw
    EXPECT_EQ(counts.count(), 1);
}

TEST_F(AppModelTest, ReselectingTheSameSessionReloadsItsEventsSilently) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const Date now = currentDate();
    spool(hookEvent("s1", EventCategory::sessionStarted, now - 5s));
    spool(hookEvent("s1", EventCategory::promptSubmitted, now - 4s));
    model.ingestNow("test");
    ASSERT_TRUE(waitFor([&] { return model.sessions().stored().size() == 1; }));
    // The selection is by storage ID, built from provider and session ID.
    const std::string id = SessionKey(Provider::claudeCode, "s1").storageID();

    QSignalSpy selectionSpy(&model.navigation(), &Navigation::selectedSessionIDChanged);
    model.navigation().setSelectedSessionID(id);
    EXPECT_EQ(selectionSpy.count(), 1);
    ASSERT_TRUE(waitFor([&] { return model.sessions().selectedEvents().size() == 2; }));

    // A third event reaches the store behind the model's back; assigning the
    // same selection again must fetch it without telling selection observers.
    std::vector<AgentEvent> more{hookEvent("s1", EventCategory::activity, now - 3s)};
    std::atomic<bool> stored{false};
    model.ingestion()->submit<Done>(
        [&](IngestionEngine& engine) {
            engine.ingest(more, NotificationPreferences::defaults(), currentDate(), SystemCalendar());
            return Done{};
        },
        [&](ServiceResult<Done>) { stored = true; });
    ASSERT_TRUE(waitFor([&] { return stored.load(); }));
    // The same ID again: no selection signal, yet the events are fetched anew and now number 3.
    model.navigation().setSelectedSessionID(id);
    EXPECT_EQ(selectionSpy.count(), 1);
    EXPECT_TRUE(waitFor([&] { return model.sessions().selectedEvents().size() == 3; }));

    // Clearing the selection empties the selected events.
    model.navigation().setSelectedSessionID(std::nullopt);
    EXPECT_TRUE(waitFor([&] { return model.sessions().selectedEvents().empty(); }));
}

TEST_F(AppModelTest, LeavingWelcomeRecordsWelcomeSeenOnce) {
    {
        AppModel model(options());
        model.navigation().setSection(SidebarSection::welcome);
        // Entering the welcome section writes nothing.
        EXPECT_FALSE(model.settings().store().contains(SettingsKey::welcomeSeen));
        model.navigation().setSection(SidebarSection::activity);
        // Leaving it writes welcomeSeen as true.
        EXPECT_TRUE(model.settings().store().boolean(SettingsKey::welcomeSeen, false));
        // Returning to welcome does not unset it.
        model.navigation().setSection(SidebarSection::welcome);
        EXPECT_TRUE(model.settings().store().boolean(SettingsKey::welcomeSeen, false));
    }
    AppModel next(options());
    // The next launch reads welcomeSeen and opens on the overview.
    EXPECT_EQ(next.navigation().section(), SidebarSection::overview);
}

TEST_F(AppModelTest, TheIslandFollowsTheSurfacesRule) {
    // Which surface comes back is the settings' tests'; here, what the Island does.
    struct Case {
        bool island, menuBar;  // before
        bool turnIslandOff;    // else the menu-bar item is turned off
        std::vector<std::string> islandCalls;
    };
    const Case cases[] = {
        {false, true, false, {"island:show"}},  // the Island comes on and shows
        {true, false, true, {"island:hide"}},
        {true, true, true, {"island:hide"}},
        {true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.turnIslandOff ? "island" : "menuBar") + (c.island ? " island-on" : " island-off"));
        // Each case starts from only its own two keys.
        QFile::remove(settingsFile);
        writeSettings(QByteArray("showIsland=") + (c.island ? "true" : "false") +
                      "\nshowMenuBarItem=" + (c.menuBar ? "true" : "false") + "\n");
        AppModel model(options());
        ASSERT_TRUE(waitFor([&] { return model.started(); }));
        // Only the calls caused by the change below are kept.
        recorder->calls.clear();
        if (c.turnIslandOff) model.settings().setShowIsland(false);
        else model.settings().setShowMenuBarItem(false);
        std::vector<std::string> islandCalls;
        for (const auto& call : recorder->calls)
            if (call.rfind("island:", 0) == 0) islandCalls.push_back(call);
        EXPECT_EQ(islandCalls, c.islandCalls);
    }
}

TEST_F(AppModelTest, IslandIsCreatedOnFirstNeedAndReused) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // With the fixture's settings the Island is not shown at start, and none was created to hide.
    EXPECT_EQ(recorder->countOf("island:show"), 0);
    EXPECT_EQ(recorder->countOf("island:hide"), 0) << "never created, nothing to hide";
    model.settings().setShowIsland(true);
    model.settings().setShowIsland(false);
    model.settings().setShowIsland(true);
    // Show, hide, show: the second show reuses the created Island, and the hide is sent because it
    // exists.
    EXPECT_EQ(recorder->countOf("island:show"), 2);
    EXPECT_EQ(recorder->countOf("island:hide"), 1);
}

TEST_F(AppModelTest, ExplanationsWriteTimesWithTheAbbreviatedDateAndShortTime) {
    const QLocale previous;
    // The expected text depends on the locale, so en_US is set before the model formats anything.
    QLocale::setDefault(QLocale("en_US"));
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const Date since = currentDate() - 2h;
    spool(hookEvent("s1", EventCategory::sessionStarted, since - 1s));
    spool(hookEvent("s1", EventCategory::turnCompleted, since));
    model.ingestNow("test");
    ASSERT_TRUE(waitFor([&] { return model.sessions().stored().size() == 1 && !model.isIngesting(); }));
    const std::string sentence = model.sessions().explanation(model.sessions().stored().front());
    // The previous locale is restored once the sentence is built.
    QLocale::setDefault(previous);
    // The same formatter with an explicit locale gives the text the sentence must contain.
    const std::string shown = DateStyles::abbreviatedDateShortTime(since, QLocale("en_US")).toStdString();
    EXPECT_NE(sentence.find(shown), std::string::npos) << sentence;
    // "Dec 14, 2026 at 8:38 AM": abbreviated month, no seconds.
    EXPECT_TRUE(std::regex_search(sentence, std::regex("[A-Z][a-z]{2} [0-9]{1,2}, [0-9]{4} at [0-9]{1,2}:[0-9]{2} [AP]M")))
        << sentence;
}

TEST_F(AppModelTest, DeveloperSwitches) {
    struct Case {
        std::vector<std::string> arguments;
        SidebarSection section;
        std::vector<std::string> calls;  // seam calls made by the switches
        std::string review = "";         // "provider:action" of the review opened
        bool demo = false;
    };
    const Case cases[] = {
        {{"--dev-section", "diagnostics"}, SidebarSection::diagnostics, {}},
        {{"--dev-section"}, SidebarSection::welcome, {}},                   // last element: nothing
        {{"--dev-section", "Diagnostics"}, SidebarSection::welcome, {}},    // titles are not raw values
        {{"--dev-section", "bogus", "--dev-section", "activity"}, SidebarSection::welcome, {}},  // first only
        {{"--dev-review", "claude-code:set-up"}, SidebarSection::integrations, {}, "claudeCode:setUp"},
        {{"--dev-review", "codex::repair"}, SidebarSection::integrations, {}, "codexCLI:repair"},
        {{"--dev-review", "set-up:claude-code"}, SidebarSection::welcome, {}},
        {{"--dev-review", "Claude-Code:set-up"}, SidebarSection::welcome, {}},
        {{"--dev-review", "claude-code"}, SidebarSection::welcome, {}},
        {{"--dev-review", "codex:restore"}, SidebarSection::welcome, {}},
        {{"--dev-appearance", "light"}, SidebarSection::welcome, {"force:light"}},
        {{"--dev-appearance", "Light"}, SidebarSection::welcome, {"force:dark"}},
        {{"--dev-demo"}, SidebarSection::overview, {}, "", true},
    };
    for (const Case& c : cases) {
        // A program name comes first, as in a real argument list.
        std::vector<std::string> arguments{"harkwell"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(arguments.back());
        recorder->calls.clear();
        QFile::remove(settingsFile);  // leaving the welcome is remembered
        AppModel model(options(arguments));
        ASSERT_TRUE(waitFor([&] { return model.started(); }));
        EXPECT_EQ(model.navigation().section(), c.section);
        std::vector<std::string> switchCalls;
        for (const auto& call : recorder->calls)
            if (call.rfind("force:", 0) == 0) switchCalls.push_back(call);
        EXPECT_EQ(switchCalls, c.calls);
        const auto& review = model.integrations().setupReview();
        EXPECT_EQ(review ? std::string(rawValue(review->provider)) + ":" + std::string(rawValue(review->action.kind))
                         : std::string(),
                  c.review);
        EXPECT_EQ(model.sessions().demoActive(), c.demo);
        // The forced appearance is not saved to the settings.
        EXPECT_EQ(model.settings().appearance(), AppearanceMode::automatic) << "forced appearance is for this run only";
    }
}

TEST_F(AppModelTest, SelectFirstSessionSwitch) {
    const Date now = currentDate();
    // Spooled before the model exists, so the launch pass ingests both.
    spool(hookEvent("quiet", EventCategory::sessionStarted, now - 20s));
    spool(hookEvent("waiting", EventCategory::attentionRequested, now - 10s, AttentionKind::permission));
    AppModel model(options({"harkwell", "--dev-select-first-session"}));
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // The launch pass ingests both before the switches run; the one needing
    // attention heads the list.
    ASSERT_EQ(model.sessions().stored().size(), 2u);
    // The session requesting attention heads the visible list, so it is selected though it started
    // later.
    EXPECT_EQ(model.navigation().selectedSessionID(), SessionKey(Provider::claudeCode, "waiting").storageID());

    // A separate fixture with its own empty folder: nothing to select, so the selection is
    // cleared.
    AppFixture empty;
    AppModel none(empty.options({"harkwell", "--dev-select-first-session"}));
    ASSERT_TRUE(waitFor([&] { return none.started(); }));
    EXPECT_EQ(none.navigation().selectedSessionID(), std::nullopt);
}

TEST_F(AppModelTest, WakesDuringAPassCoalesceIntoExactlyOneMorePass) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const Date now = currentDate();

    // Every pass finds work: each commit spools one more event, so a third
    // pass would show up as a third ingest line.
    std::atomic<int> passes{0};
    std::atomic<bool> release{false};
    std::atomic<bool> blocked{false};
    // This operation holds the worker, so the ingest pass below queues behind it.
    model.ingestion()->submit<Done>(
        [&](IngestionEngine& engine) {
            engine.setFaultPoint([&](IngestionStep step) {
                if (step == IngestionStep::claimed) ++passes;
                if (step == IngestionStep::committed)
                    spool(hookEvent("s" + std::to_string(passes.load() + 1), EventCategory::sessionStarted, now));
            });
            // Hold the worker so the next pass is still running when the wakes come.
            blocked = true;
            while (!release) std::this_thread::sleep_for(1ms);
            return Done{};
        },
        [](ServiceResult<Done>) {});
    ASSERT_TRUE(waitFor([&] { return blocked.load(); }));
    spool(hookEvent("s1", EventCategory::sessionStarted, now));

    QSignalSpy finished(&model, &AppModel::ingestionFinished);
    bool firstReturned = false;
    // The caller that starts the pass waits for it.
    model.ingestNow("signal", [&] { firstReturned = true; });
    EXPECT_TRUE(model.isIngesting());
    EXPECT_FALSE(firstReturned);
    int immediate = 0;
    // Calls made while a pass runs return at once and only mark one more pass as owed.
    model.ingestNow("signal", [&] { ++immediate; });
    model.ingestNow("poll", [&] { ++immediate; });
    EXPECT_EQ(immediate, 2) << "coalesced callers do not wait for the pass";
    // Two coalesced calls, one owed pass.
    EXPECT_TRUE(model.ingestRequested());
    release = true;

    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_TRUE(firstReturned);
    EXPECT_FALSE(model.isIngesting());
    EXPECT_FALSE(model.ingestRequested());
    ASSERT_TRUE(testing::drainQueued(&model));
    // The first pass and exactly one more. The second pass's own spooled event does not start a
    // third.
    EXPECT_EQ(passes.load(), 2);
    EXPECT_EQ(finished.count(), 1);
    // Both passes log the reason of the call that began the loop.
    EXPECT_EQ(logCount("app: ingest reason=signal segments=1 new=1 duplicateIDs=0 invalidLines=0"), 2);
    EXPECT_EQ(logCount("app: ingest reason=poll"), 0);
    // s1 and s2 are stored; s3 is spooled by the second pass's commit and stays there.
    EXPECT_EQ(model.sessions().stored().size(), 2u);
}

TEST_F(AppModelTest, FailedPassIsRecordedAndTheNextSuccessClearsIt) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    spool(hookEvent("s1", EventCategory::sessionStarted, currentDate()));
    {
        // Another process holds the spool lock: the claim times out (2 s).
        SpoolLock held(paths, 1.0);
        QSignalSpy finished(&model, &AppModel::ingestionFinished);
        model.ingestNow("poll");
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    }
    ASSERT_TRUE(model.lastIngestionError());
    // The failure is kept as the model's last error.
    EXPECT_EQ(*model.lastIngestionError(), "lock-timeout");
    EXPECT_EQ(logCount("app: ingest failed: lock-timeout"), 1);
    // Nothing was claimed, so nothing is stored.
    EXPECT_TRUE(model.sessions().stored().empty());

    // A new spy, so its count starts from zero.
    QSignalSpy finished(&model, &AppModel::ingestionFinished);
    model.ingestNow("poll");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    // A successful pass clears the earlier error.
    EXPECT_FALSE(model.lastIngestionError());
    EXPECT_EQ(model.sessions().stored().size(), 1u);
    EXPECT_EQ(logCount("app: ingest reason=poll segments=1 new=1 duplicateIDs=0 invalidLines=0"), 1);

    // An idle pass: no line, no reload, the clock still moves.
    const Date before = model.now();
    const int lines = static_cast<int>(logLines().size());
    // A short wait, so the clock taken by the next pass is measurably later.
    QTest::qWait(20);
    model.ingestNow("poll");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    // A pass that finds nothing writes no log line.
    EXPECT_EQ(static_cast<int>(logLines().size()), lines);
    EXPECT_GT(model.now(), before);
}

TEST_F(AppModelTest, PassOfInvalidLinesLogsAndReloads) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // Three lines that are not valid events.
    SpoolWriter::appendBytes("not json\n{\"schema\":1}\n[]\n", paths.activeSpoolFile());
    QSignalSpy finished(&model, &AppModel::ingestionFinished);
    model.ingestNow("poll");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    // Invalid lines are counted and logged but are not a failed pass.
    EXPECT_EQ(logCount("app: ingest reason=poll segments=1 new=0 duplicateIDs=0 invalidLines=3"), 1);
    EXPECT_FALSE(model.lastIngestionError());
    EXPECT_TRUE(model.sessions().stored().empty());
}

// Events observed `age` ago, stored directly (the retention cut-off is by observation time).
void storeOldEvents(AppModel& model, int count, std::chrono::hours age) {
    // Events for one session, one second apart, stored straight on the worker without passing
    // through the spool.
    std::vector<AgentEvent> events;
    const Date old = currentDate() - age;
    for (int i = 0; i < count; ++i)
        events.push_back(hookEvent("old", EventCategory::activity, old + std::chrono::seconds(i)));
    std::atomic<bool> stored{false};
    model.ingestion()->submit<Done>(
        [&](IngestionEngine& engine) {
            engine.ingest(events, NotificationPreferences::defaults(), currentDate(), SystemCalendar());
            return Done{};
        },
        [&](ServiceResult<Done>) { stored = true; });
    ASSERT_TRUE(waitFor([&] { return stored.load(); }));
}

int64_t storedEvents(AppModel& model) {
    std::optional<int64_t> count;
    // -1 when the service replies with no value.
    model.ingestion()->eventCount([&](ServiceResult<int64_t> r) { count = r.value.value_or(-1); });
    // If no reply comes, the count stays empty and -1 is returned.
    waitFor([&] { return count.has_value(); });
    return count.value_or(-1);
}

TEST_F(AppModelTest, RetentionBelowOneDayRemovesNothing) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // Four hundred days old, older than any retention period set below.
    storeOldEvents(model, 3, std::chrono::hours(24 * 400));
    ASSERT_EQ(storedEvents(model), 3);

    for (int64_t days : {0, -1, -30}) {
        SCOPED_TRACE(days);
        // Setting a period under one day runs no removal.
        model.settings().setRetentionDays(days);
        ASSERT_TRUE(testing::drainQueued(&model));
        EXPECT_EQ(storedEvents(model), 3);
        // The service guards on its own, whoever calls it.
        std::optional<int64_t> removed;
        // The ingestion service also refuses such a period when called directly, removing 0.
        model.ingestion()->applyRetention(days, [&](ServiceResult<int64_t> r) { removed = r.value.value_or(-1); });
        ASSERT_TRUE(waitFor([&] { return removed.has_value(); }));
        EXPECT_EQ(*removed, 0);
        EXPECT_EQ(storedEvents(model), 3);
    }
    // No retention line was written for any of the three values.
    EXPECT_EQ(logCount("app: retention"), 0);

    model.settings().setRetentionDays(30);
    // With 30 days, all three events go and one line is logged.
    ASSERT_TRUE(waitFor([&] { return logCount("app: retention removed 3 events older than 30 days") == 1; }));
    EXPECT_EQ(storedEvents(model), 0);
}

TEST_F(AppModelTest, UnreadableStoredRetentionKeepsHistoryAtLaunch) {
    {
        AppModel first(options());
        ASSERT_TRUE(waitFor([&] { return first.started(); }));
        // Retention 0 first, so the 90-day-old events survive this run.
        first.settings().setRetentionDays(0);
        storeOldEvents(first, 2, std::chrono::hours(24 * 90));
    }
    // An unreadable value replaces the stored retention.
    writeSettings("retentionDays=forever\n");
    AppModel model(options());
    // It reads as 0, and 0 removes nothing.
    EXPECT_EQ(model.settings().retentionDays(), 0);
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    // Both events survive the launch pass.
    EXPECT_EQ(storedEvents(model), 2);
    EXPECT_EQ(model.sessions().storedEventCount(), 2);
}

TEST_F(AppModelTest, DestroyingTheModelMidOperationStopsTheWorkerCleanly) {
    auto model = std::make_unique<AppModel>(options());
    ASSERT_TRUE(waitFor([&] { return model->started(); }));
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    // This operation is still running when the model is destroyed.
    model->ingestion()->submit<Done>(
        [&](IngestionEngine&) {
            running = true;
            std::this_thread::sleep_for(300ms);
            finished = true;
            return Done{};
        },
        [](ServiceResult<Done>) { ADD_FAILURE() << "no reply after the model is gone"; });
    ASSERT_TRUE(waitFor([&] { return running.load(); }));
    model->ingestNow("poll");  // queued behind the running operation
    model.reset();             // a running QThread destroyed here would abort the process
    // Destruction waits for the running operation to end.
    EXPECT_TRUE(finished.load()) << "the running operation completes before the worker stops";
    // Any reply queued by the worker would be delivered here and fail the test.
    ASSERT_TRUE(testing::drainQueued());  // stray replies would have arrived by now
}

TEST_F(AppModelTest, PeriodicLoopAdvancesTheClock) {
    AppModelOptions o = options();
    // A short interval so two ticks come quickly.
    o.tickInterval = 200ms;
    AppModel model(std::move(o));
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    const Date first = model.now();
    QSignalSpy ticks(&model, &AppModel::nowChanged);
    // Each tick sets the model's time, which emits nowChanged.
    ASSERT_TRUE(waitFor([&] { return ticks.count() >= 2; }));
    EXPECT_GT(model.now(), first);
}

// The version is compiled into one file of the model alone; a build that
// lost its definition would show "dev" and no test would notice.
TEST(AppVersion, IsTheProjectVersion) {
    // The project file in the source tree, whose path comes from HARKWELL_SOURCE_DIR.
    QFile project(HARKWELL_SOURCE_DIR "/CMakeLists.txt");
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    const std::string text = project.readAll().toStdString();
    std::smatch match;
    // The version is the dotted number after "project(Harkwell VERSION ".
    ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(project\(Harkwell VERSION ([0-9.]+))")));
    EXPECT_EQ(AppModel::appVersion(), match[1].str());
}

}  // namespace
}  // namespace harkwell
