// The model's side of desktop notifications, through real ingestion passes
// and a fake notification server: decisions to texts and log lines, the test
// notification, clicks, the permission and its request.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/NotificationTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::FakeNotificationServer;
using testing::hookEvent;
using testing::NotificationFixture;
using testing::waitFor;

// Each test builds a fresh model through the fixture's makeModel, passing a service flag, the
// launch arguments and a hook that configures the fake server before the model reads it. Spooled
// events reach the model only when a pass runs through ingest, ingestNow or await; server is
// checked for null before use wherever a case may build a model without one.
class AppModelNotificationsTest : public ::testing::Test, protected NotificationFixture {
protected:
    // Spools a waiting session and returns the description its log lines carry.
    std::string spoolAsk(const std::string& sessionID) {
        // The prompt is stamped one second before the ask, so both events order by time within the
        // same session before the attention request arrives.
        AgentEvent prompt = hookEvent(sessionID, EventCategory::promptSubmitted, clock->now() - 1s);
        spool(prompt);
        // A permission ask naming the Bash tool produces the title "Claude Code needs permission"
        // and the body "project — waiting for approval to use Bash.", which later tests expect
        // verbatim.
        AgentEvent ask = hookEvent(sessionID, EventCategory::attentionRequested, clock->now(), AttentionKind::permission);
        ask.detail.toolName = "Bash";
        spool(ask);
        // The returned text is the middle of the model's log lines, between the kind and the
        // outcome. Only the ask's event identifier varies between calls, so callers splice this
        // text into the lines they expect.
        return "event=" + ask.id.string() + " provider=claudeCode type=Notification category=attentionRequested";
    }

    // Matches whole lines only, so a line with trailing text does not count. The timeout test
    // therefore spells out the full "(not sent: …)" suffix.
    bool logged(const std::string& line) const {
        for (const auto& l : logLines())
            if (l == line) return true;
        return false;
    }
};

// Table-driven: each case makes its own model, spools one ask, runs one pass, then checks the
// result text, one log line and how many notify requests the fake server received.
TEST_F(AppModelNotificationsTest, DecisionsBecomeResultTextsAndLogLines) {
    // A refusal with its own error name and message. The "refused" case expects both in the log
    // line but only the message in the result text.
    const NotificationServerError full{NotificationServerError::Kind::refused, "org.example.Error.Full",
                                       "too many notifications"};
    struct Case {
        std::string name;
        bool withService;
        std::function<void(FakeNotificationServer&)> configure;
        bool paused;
        std::optional<std::string> result;
        std::string line;  // "{e}" stands for the event description
        // Notify requests the fake server should have seen: zero whenever the notification is held
        // back before reaching the server.
        size_t requests;
    };
    // "no server" has a service but an absent server, so it logs authorization=denied. "no
    // service" leaves authorization unknown. "paused" produces no result text at all (nullopt) yet
    // still logs a suppression. "2:03:05 PM" comes from the fixture's clock.
    const Case cases[] = {
        {"delivered", true, {}, false, "Delivered \u201CClaude Code needs permission\u201D at 2:03:05 PM.",
         "app: notification delivered kind=attention {e} title=\"Claude Code needs permission\" deliveredInCenter=1", 1},
        {"no server", true, [](FakeNotificationServer& s) { s.presenceValue = ServerPresence::absent; }, false,
         "Not shown: no notification service is running on this desktop.",
         "app: notification classified kind=attention {e} but not shown: authorization=denied", 0},
        {"no service", false, {}, false, "Not shown: Harkwell is still checking for a notification service.",
         "app: notification classified kind=attention {e} but not shown: authorization=unknown", 0},
        {"refused", true, [&](FakeNotificationServer& s) { s.notifyError = full; }, false,
         "Delivery failed: The notification service reported an error: too many notifications",
         "app: notification delivery failed kind=attention {e} error=org.example.Error.Full: too many notifications", 1},
        {"paused", true, {}, true, std::nullopt, "app: notification suppressed reason=paused kind=attention {e}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(c.withService, {"harkwell"}, c.configure);
        NotificationPreferences preferences = NotificationPreferences::defaults();
        // Only the paused flag differs from the defaults, so every other case runs with
        // notifications enabled.
        preferences.paused = c.paused;
        model->settings().setPreferences(preferences);
        std::string session = "s-" + c.name;
        // Case names such as "no server" contain spaces; this yields "s-no-server". Distinct
        // sessions also keep one case's log lines from matching another's.
        std::replace(session.begin(), session.end(), ' ', '-');  // a session identifier has no spaces
        const std::string description = spoolAsk(session);
        ingest(*model);
        EXPECT_EQ(model->notifications().lastResult(), c.result);
        std::string line = c.line;
        // Every case's line contains "{e}", so find always succeeds here; the placeholder is
        // replaced exactly once.
        line.replace(line.find("{e}"), 3, description);
        EXPECT_TRUE(logged(line)) << line;
        // The request count is compared only when a fake server exists for this model.
        if (server) {
            EXPECT_EQ(server->requests.size(), c.requests);
        }
    }
}

// Each state that holds a notification back says why in a sentence of its
// own; none is a state's label put into a sentence ("is checking….").
TEST_F(AppModelNotificationsTest, EachStateThatHoldsANotificationBackHasASentenceOfItsOwn) {
    // The three authorizations that hold a notification back, each with its own sentence. Note
    // that denied speaks of no service running, the same sentence as the "no server" case above.
    const std::pair<NotificationAuthorization, std::string> cases[] = {
        {NotificationAuthorization::unknown, "Not shown: Harkwell is still checking for a notification service."},
        {NotificationAuthorization::notDetermined, "Not shown: notification permission is not requested yet."},
        {NotificationAuthorization::denied, "Not shown: no notification service is running on this desktop."},
    };
    auto model = makeModel();
    for (const auto& [state, sentence] : cases) {
        SCOPED_TRACE(std::string(rawValue(state)));
        // The state is forced directly rather than through the server. Each iteration spools a new
        // session, because a second ask in the same session and kind within 30 s would be
        // suppressed as a duplicate rather than classified.
        model->notifications().setAuthorization(state);
        const std::string description = spoolAsk("s-held-" + std::string(rawValue(state)));
        ingest(*model);
        EXPECT_EQ(model->notifications().lastResult(), std::optional<std::string>(sentence));
        EXPECT_TRUE(logged("app: notification classified kind=attention " + description +
                           " but not shown: authorization=" + std::string(rawValue(state))));
    }
    // While a notification is held back, nothing ever reaches the server.
    EXPECT_TRUE(server->requests.empty());
}

// A result speaks of the permission it was made under; one that the
// permission read since contradicts is not shown, and shows again once the
// permission bears it out again.
TEST_F(AppModelNotificationsTest, AResultThePermissionContradictsIsNotShown) {
    using A = NotificationAuthorization;
    // under is the authorization in force when the result was set; now is the one read afterwards.
    struct Case {
        A under;
        A now;
        bool shown;
    };
    // Authorized and provisional bear each other out. Any move between denied, authorized, unknown
    // and notDetermined hides the result. Worked case {authorized, denied, false}: the result is
    // set under authorized, then denied makes shownResult empty, qmlLastResult "", and changes
    // equals 1.
    const Case cases[] = {
        {A::authorized, A::authorized, true},   {A::authorized, A::provisional, true},
        {A::authorized, A::denied, false},      {A::authorized, A::unknown, false},
        {A::denied, A::denied, true},           {A::denied, A::authorized, false},
        {A::denied, A::unknown, false},         {A::unknown, A::denied, false},
        {A::notDetermined, A::denied, false},   {A::provisional, A::authorized, true},
    };
    // Built without a service, so only the setAuthorization calls in this loop move the
    // permission.
    auto model = makeModel(false);
    Notifications& notifications = model->notifications();
    int changes = 0;
    // Counting lastResultChanged shows whether QML was told that the visible text changed.
    QObject::connect(&notifications, &Notifications::lastResultChanged, [&] { ++changes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.under)) + " then " + std::string(rawValue(c.now)));
        notifications.setAuthorization(c.under);
        notifications.setLastResult("a result");
        // Reset after setLastResult, so only a change caused by the next setAuthorization is
        // counted.
        changes = 0;
        notifications.setAuthorization(c.now);
        EXPECT_EQ(notifications.shownResult().has_value(), c.shown);
        EXPECT_EQ(notifications.qmlLastResult(), c.shown ? "a result" : "");
        // A permission that keeps the result visible emits nothing. One that hides it emits
        // exactly once.
        EXPECT_EQ(changes, c.shown ? 0 : 1) << "QML not told";
        // Back under the permission it was made under, it shows again.
        notifications.setAuthorization(c.under);
        // The result was kept while hidden, not cleared: the old authorization shows it again
        // without another setLastResult.
        EXPECT_EQ(notifications.qmlLastResult(), "a result");
    }
}

// One session sends the ask and then an input attention one second later. The second is a
// duplicate. The test checks that delivery is logged before the suppression, and that the
// suppression leaves the delivered text as the result.
TEST_F(AppModelNotificationsTest, APassKeepsTheTextOfItsLastShownRecordAndLogsInOrder) {
    auto model = makeModel();
    const std::string first = spoolAsk("s-two");
    AgentEvent input = hookEvent("s-two", EventCategory::attentionRequested, clock->now() + 1s, AttentionKind::input);
    spool(input);  // same session and kind within 30 s: a duplicate
    ingest(*model);
    const std::string delivered = "app: notification delivered kind=attention " + first +
                                  " title=\"Claude Code needs permission\" deliveredInCenter=1";
    const std::string suppressed = "app: notification suppressed reason=duplicate kind=attention event=" +
                                   input.id.string() + " provider=claudeCode type=Notification category=attentionRequested";
    const auto lines = logLines();
    // Yields the line's index, or lines.size() when absent. The ASSERTs below therefore prove
    // presence before order is compared.
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    ASSERT_LT(at(delivered), static_cast<long>(lines.size()));
    ASSERT_LT(at(suppressed), static_cast<long>(lines.size()));
    EXPECT_LT(at(delivered), at(suppressed));
    EXPECT_EQ(model->notifications().lastResult(),
              std::optional<std::string>("Delivered \u201CClaude Code needs permission\u201D at 2:03:05 PM."));
    // The duplicate never reaches the server, so only the first record's request exists.
    ASSERT_EQ(server->requests.size(), 1u);
    EXPECT_EQ(server->requests[0].body, "project \u2014 waiting for approval to use Bash.");
}

// A folder name from the spool reaches the server isolated from Harkwell's own
// words: the paragraph separator in it, which would end the isolate and let
// the right-to-left words after it reorder the body, is gone.
TEST_F(AppModelNotificationsTest, AParagraphSeparatorInAFolderNameNeverReachesTheBody) {
    auto model = makeModel();
    const std::string hebrew = "\u05D4\u05E8\u05E9\u05D0\u05D4";
    // Only the folder's last component reaches the body. U+2029 is dropped, and the text is
    // wrapped in U+2068 and U+2069, the first-strong and pop directional isolates, so the
    // right-to-left letters stay inside the isolate.
    spoolWaiting("paragraph", clock->now(), "/work/ok\u2029" + hebrew + " rm -rf ~");
    ingest(*model);
    ASSERT_EQ(server->requests.size(), 1u);
    EXPECT_EQ(server->requests[0].body,
              "\u2068ok" + hebrew + " rm -rf ~\u2069 \u2014 waiting for approval to use Bash.");
}

// A server that lets a delivery time out is not asked again for the records
// that waited behind it; a later pass asks it again.
TEST_F(AppModelNotificationsTest, AfterATimeOutTheRestOfThePassFailsWithoutAsking) {
    // The noReply kind is what turns the result into "did not answer in time".
    const NotificationServerError noReply{NotificationServerError::Kind::noReply, "org.freedesktop.DBus.Error.NoReply",
                                          "Did not receive a reply."};
    // Every notify call made by this model fails with the no-reply error.
    auto model = makeModel(true, {"harkwell"}, [&](FakeNotificationServer& s) { s.notifyError = noReply; });
    std::vector<std::string> descriptions;
    // Three sessions, so no record is a duplicate of another.
    for (const char* id : {"s-a", "s-b", "s-c"}) descriptions.push_back(spoolAsk(id));
    ingest(*model);
    // Only the first record sends. The second and third reuse its error, adding "(not sent: …)" in
    // their log lines.
    EXPECT_EQ(server->requests.size(), 1u) << "only the first record asks the server";
    EXPECT_EQ(model->notifications().lastResult(),
              std::optional<std::string>("Delivery failed: The notification service did not answer in time."));
    const std::string failed = "app: notification delivery failed kind=attention ";
    EXPECT_TRUE(logged(failed + descriptions[0] + " error=org.freedesktop.DBus.Error.NoReply: Did not receive a reply."));
    for (size_t i = 1; i < descriptions.size(); ++i)
        EXPECT_TRUE(logged(failed + descriptions[i] +
                           " error=org.freedesktop.DBus.Error.NoReply: Did not receive a reply. (not sent: an earlier "
                           "notification got no answer in time)"))
            << descriptions[i];

    // The no-answer state lasts only for its pass, so the next pass sends again, bringing the
    // count to 2.
    spoolAsk("s-later");
    ingest(*model);
    EXPECT_EQ(server->requests.size(), 2u) << "the next pass asks again";
}

// A delivery still waiting for the server holds back neither the next pass
// nor what that pass shows.
TEST_F(AppModelNotificationsTest, APendingDeliveryDoesNotHoldBackTheNextPass) {
    // holdAnswers keeps notify calls unanswered until release, so the first delivery stays
    // outstanding across the next pass.
    auto model = makeModel(true, {"harkwell"}, [](FakeNotificationServer& s) { s.holdAnswers = true; });
    const std::string first = spoolAsk("s-waiting");
    model->ingestNow("signal");
    // No completion callback is given here; the test waits only until the request reaches the
    // server.
    ASSERT_TRUE(waitFor([&] { return server->requests.size() == 1; }));

    // A second session whose turn completes, so the next pass has something of its own to store.
    spool(hookEvent("s-done", EventCategory::promptSubmitted, clock->now()));
    spool(hookEvent("s-done", EventCategory::turnCompleted, clock->now() + 1s));
    bool passed = false;
    model->ingestNow("signal", [&] { passed = true; });
    // The pass finishes and both sessions are stored while the first delivery is still unanswered.
    ASSERT_TRUE(waitFor([&] { return passed && model->sessions().stored().size() == 2; }));
    EXPECT_TRUE(model->notifications().isDelivering()) << "the first delivery is still out";
    EXPECT_EQ(server->requests.size(), 1u);
    // No delivered line yet, since the server has not answered.
    EXPECT_EQ(logCount("app: notification delivered"), 0);

    // Answered, the queue goes on in order.
    ASSERT_TRUE(waitFor([&] {
        // Releasing on every poll also answers any request that a later queued delivery sends
        // while waiting.
        server->release();
        return !model->notifications().isDelivering();
    }));
    EXPECT_TRUE(logged("app: notification delivered kind=attention " + first +
                       " title=\"Claude Code needs permission\" deliveredInCenter=1"));
    // Every request the server saw ends in a delivered line, so the queue drained in order.
    EXPECT_EQ(logCount("app: notification delivered"), static_cast<int>(server->requests.size()));
}

// sendTest ignores the enabled preference, turned off in every case, and follows only playSound:
// soundName is present exactly when sound is on. Only "sent" writes the delivered log line.
TEST_F(AppModelNotificationsTest, TestNotification) {
    const NotificationServerError silent{NotificationServerError::Kind::noReply, "org.freedesktop.DBus.Error.NoReply",
                                         "Did not receive a reply."};
    struct Case {
        std::string name;
        bool withService;
        std::function<void(FakeNotificationServer&)> configure;
        bool playSound;
        std::string result;
        bool logLine;
        size_t requests;
    };
    const Case cases[] = {
        {"sent", true, {}, false, "Test notification sent at 2:03:05 PM.", true, 1},
        {"no server", true, [](FakeNotificationServer& s) { s.presenceValue = ServerPresence::absent; }, true,
         "Not shown: no notification service is running on this desktop.", false, 0},
        {"no answer", true, [&](FakeNotificationServer& s) { s.notifyError = silent; }, true,
         "Test notification failed: The notification service did not answer in time.", false, 1},
        {"no service", false, {}, true, "Not shown: Harkwell is still checking for a notification service.", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the log file first makes logCount count only this case's lines.
        QFile::remove(QString::fromStdString(paths.appLogFile()));
        auto model = makeModel(c.withService, {"harkwell"}, c.configure);
        NotificationPreferences preferences = NotificationPreferences::defaults();
        preferences.playSound = c.playSound;
        preferences.enabled = false;  // the test ignores every preference but the sound
        model->settings().setPreferences(preferences);
        // await starts sendTest and returns once it calls done.
        await([&](std::function<void()> done) { model->notifications().sendTest(std::move(done)); });
        EXPECT_EQ(model->notifications().lastResult(), std::optional<std::string>(c.result));
        EXPECT_EQ(logCount("app: test notification delivered"), c.logLine ? 1 : 0);
        if (!server) continue;
        ASSERT_EQ(server->requests.size(), c.requests);
        // Summary and body are checked only when a request was sent.
        if (c.requests == 0) continue;
        const NotificationRequest& r = server->requests[0];
        EXPECT_EQ(r.summary, "Harkwell test notification");
        EXPECT_EQ(r.body, "Notifications are working. No coding agent was contacted.");
        EXPECT_EQ(r.soundName.has_value(), c.playSound);
    }
}

TEST_F(AppModelNotificationsTest, ClickOpensTheMainWindowOnTheClickedSession) {
    auto model = makeModel();
    int windowOpened = 0;
    model->setOpenMainWindow([&] { ++windowOpened; });
    // Turned off so the click's effect shows in the main-window callback and the navigation state
    // checked below.
    model->settings().setJumpToTerminalOnClick(false);
    spoolAsk("s-click");
    spoolAsk("s-other");
    ingest(*model);
    // The fake server numbers notifications from 1 in send order, so s-click holds id 1.
    ASSERT_EQ(server->ids, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(model->notifications().service()->deliveredNotificationCount(), 2);
    // A filter the click is expected to reset to all.
    model->sessions().setStatusFilter(StatusFilter::completed);

    server->click(1);
    // The click runs in a later event-loop task, so right after click nothing has opened; waitFor
    // spins the loop until it does.
    EXPECT_EQ(windowOpened, 0) << "the click is handled in a task of its own";
    ASSERT_TRUE(waitFor([&] { return windowOpened == 1; }));
    // The selected id joins provider and session as "claudeCode|s-click", and the section returns
    // to overview.
    EXPECT_EQ(model->navigation().selectedSessionID(), std::optional<std::string>("claudeCode|s-click"));
    EXPECT_EQ(model->navigation().section(), SidebarSection::overview);
    EXPECT_EQ(model->sessions().statusFilter(), StatusFilter::all);

    // The test notification's session is "test"; no stored session has it.
    await([&](std::function<void()> done) { model->notifications().sendTest(std::move(done)); });
    // The last id belongs to the test notification. Its session "test" is selected as given,
    // although no stored session has it.
    server->click(server->ids.back());
    ASSERT_TRUE(waitFor([&] { return windowOpened == 2; }));
    EXPECT_EQ(model->navigation().selectedSessionID(), std::optional<std::string>("test"));

    server->close(2);
    server->click(2);
    // drainQueued runs pending tasks, so a click that would open the window has had its chance by
    // now.
    ASSERT_TRUE(testing::drainQueued(model.get()));
    EXPECT_EQ(windowOpened, 2) << "a closed notification opens nothing";
    EXPECT_EQ(model->notifications().service()->deliveredNotificationCount(), 2);
}

// Authorization follows server presence via replace. Absent gives denied and activatable gives
// authorized, each transition emitting one authorizationChanged, two in all.
TEST_F(AppModelNotificationsTest, PermissionFollowsTheServerComingAndGoing) {
    auto model = makeModel();
    EXPECT_EQ(model->notifications().authorization(), NotificationAuthorization::authorized);
    EXPECT_EQ(model->notifications().qmlAuthorizationLabel(), "Allowed");
    QSignalSpy changes(&model->notifications(), &Notifications::authorizationChanged);

    server->replace(ServerPresence::absent);
    ASSERT_TRUE(waitFor([&] { return model->notifications().authorization() == NotificationAuthorization::denied; }));
    EXPECT_EQ(model->notifications().qmlAuthorizationLabel(), "No notification service running");
    server->replace(ServerPresence::activatable);
    ASSERT_TRUE(waitFor([&] { return model->notifications().authorization() == NotificationAuthorization::authorized; }));
    EXPECT_EQ(changes.count(), 2);

    // Refreshing an unchanged permission tells nobody.
    await([&](std::function<void()> done) { model->notifications().refresh(std::move(done)); });
    // A refresh that reads the same permission emits nothing.
    EXPECT_EQ(changes.count(), 2);

    // Without a service the permission stays unknown, labelled "Checking…".
    auto bare = makeModel(false);
    EXPECT_EQ(bare->notifications().authorization(), NotificationAuthorization::unknown);
    EXPECT_EQ(bare->notifications().qmlAuthorizationLabel(), "Checking\u2026");
}

// Each case logs the request's answer first, then the refreshed authorization. Without a service,
// nothing under this prefix is logged.
TEST_F(AppModelNotificationsTest, PermissionRequestLogsTheAnswerAndTheRefreshedPermission) {
    struct Case {
        std::string name;
        bool withService;
        std::function<void(FakeNotificationServer&)> configure;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"running", true, {},
         {"app: notification permission requested granted=true", "app: notification authorization=authorized"}},
        {"absent", true, [](FakeNotificationServer& s) { s.presenceValue = ServerPresence::absent; },
         {"app: notification permission requested granted=false", "app: notification authorization=denied"}},
        {"bus down", true,
         [](FakeNotificationServer& s) {
             // The presence query itself fails with a disconnected error. The request logs that
             // failure, and authorization ends denied.
             s.presenceError = NotificationServerError{NotificationServerError::Kind::disconnected,
                                                       "org.freedesktop.DBus.Error.Disconnected", "gone"};
         },
         {"app: notification permission request failed: org.freedesktop.DBus.Error.Disconnected: gone",
          "app: notification authorization=denied"}},
        {"no service", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log per case, so the filtered lines belong to this case alone.
        QFile::remove(QString::fromStdString(paths.appLogFile()));
        auto model = makeModel(c.withService, {"harkwell"}, c.configure);
        await([&](std::function<void()> done) { model->notifications().requestPermission(std::move(done)); });
        std::vector<std::string> lines;
        // rfind at position 0 is a prefix test, keeping only lines that begin "app: notification".
        for (const auto& line : logLines())
            if (line.rfind("app: notification", 0) == 0) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

// A pass takes the permission the model holds, which follows the server
// through the service; it waits only for a read the server's change began.
TEST_F(AppModelNotificationsTest, APassAsksTheBusNothingButAwaitsAPermissionBeingRead) {
    // The server starts absent, so authorization is already denied before any pass.
    auto model = makeModel(true, {"harkwell"}, [](FakeNotificationServer& s) { s.presenceValue = ServerPresence::absent; });
    ASSERT_EQ(model->notifications().authorization(), NotificationAuthorization::denied);
    // Baseline for presence reads: a pass uses the authorization the model holds and adds none.
    const int queries = server->presenceQueries;
    spoolAsk("s1");
    ingest(*model);
    EXPECT_EQ(server->presenceQueries, queries);
    EXPECT_TRUE(server->requests.empty());
    EXPECT_EQ(model->notifications().lastResult(), "Not shown: no notification service is running on this desktop.");

    // A server arrives; its presence is being read when the next pass ends.
    server->holdPresence = true;
    server->replace(ServerPresence::running);
    spoolAsk("s2");
    await([&](std::function<void()> done) { model->ingestNow("test", std::move(done)); });
    ASSERT_TRUE(testing::drainQueued(model.get()));
    // The pass has ended, but its delivery waits on the pending read, so nothing is sent yet.
    EXPECT_TRUE(model->notifications().isDelivering());
    EXPECT_TRUE(server->requests.empty());
    server->release();
    ASSERT_TRUE(waitFor([&] { return !model->notifications().isDelivering(); }));
    EXPECT_EQ(server->requests.size(), 1u);
    // Exactly one more read, the one begun by replace; the pass added none.
    EXPECT_EQ(server->presenceQueries, queries + 1);
    EXPECT_EQ(model->notifications().authorization(), NotificationAuthorization::authorized);
}

TEST_F(AppModelNotificationsTest, LaunchSwitchAsksNothingOnceThePermissionIsDecided) {
    // Here a server exists or it does not: the permission is never "not
    // requested yet", so the switch never asks.
    for (ServerPresence presence : {ServerPresence::running, ServerPresence::absent}) {
        QFile::remove(QString::fromStdString(paths.appLogFile()));
        // The launch switch asks for permission only when it is not yet requested, which neither
        // presence produces.
        auto model = makeModel(true, {"harkwell", "--request-notification-permission"},
                               [&](FakeNotificationServer& s) { s.presenceValue = presence; });
        // Start-up work is drained before counting log lines and presence reads.
        ASSERT_TRUE(testing::drainQueued(model.get()));
        EXPECT_EQ(logCount("app: notification permission requested"), 0);
        EXPECT_EQ(server->presenceQueries, 1) << "start-up reads the permission once";
    }
}

}  // namespace
}  // namespace harkwell
