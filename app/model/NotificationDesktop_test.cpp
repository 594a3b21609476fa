// Desktop notifications against real servers on a private session bus: dunst
// under Xvfb, a scripted server for what dunst cannot show (clicks from
// other senders, a server that never answers, one that leaves and comes
// back), and a bus with no server at all. The last test runs the real
// harkwell and harkwell-hook programs.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/AppTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/platform/DBusNotificationServer.h"
#include "app/testing/DesktopPrograms.h"
#include "app/testing/DesktopSession.h"

namespace harkwell::testing {
// Set by the test main before RUN_ALL_TESTS and reset after. Every fixture dereferences it, so it
// must be set whenever a test body runs.
extern DesktopSession* notificationDesktop;
}

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::DesktopSession;
using testing::hookEvent;
using testing::waitFor;

// The script path is fixed at compile time from the source folder, so the tests need the source
// tree present when they run.
const std::string fakeServerScript = HARKWELL_SOURCE_DIR "/app/testing/fake_notification_server.py";

// Each test starts its own notification servers and owns the model it builds. TearDown stops what
// is left, so tests do not share a server.
class DesktopNotificationsTest : public ::testing::Test, protected AppFixture {
protected:
    DesktopSession& desktop = *testing::notificationDesktop;
    std::vector<pid_t> servers;
    // The fake server appends one JSON object per Notify call here. The file sits in the fixture's
    // folder, so each test starts with no records.
    std::string recordFile = dir.filePath("notify-calls.jsonl").toStdString();
    // Filled by the open-main-window hook, so each entry is the session selected when a click
    // opened the window.
    std::vector<std::string> opened;  // the selected session each time the main window opened

    // Every server still running is stopped, then the test waits until the name has no owner, so
    // the next test never meets a server left behind.
    void TearDown() override {
        for (pid_t pid : servers) desktop.stop(pid);
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return !desktop.busNameHasOwner("org.freedesktop.Notifications"); }));
    }

    // Returns only after the server owns the notifications name, so a model built afterwards finds
    // a server present. On failure the pid is still kept for TearDown.
    pid_t startServer(std::vector<std::string> argv) {
        pid_t pid = desktop.start(argv);
        EXPECT_GT(pid, 0);
        servers.push_back(pid);
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop.busNameHasOwner("org.freedesktop.Notifications"); }))
            << argv[0] << " did not take the name";
        return pid;
    }
    pid_t startDunst() { return startServer({"dunst"}); }
    pid_t startFake(std::vector<std::string> flags = {}) {
        // Extra flags go after --record, which takes the fixture's record file as its value.
        std::vector<std::string> argv{"/usr/bin/python3", fakeServerScript, "--record", recordFile};
        argv.insert(argv.end(), flags.begin(), flags.end());
        return startServer(argv);
    }
    void stopServer(pid_t pid) {
        desktop.stop(pid);
        // Dropping the pid keeps TearDown from stopping the same process a second time.
        servers.erase(std::remove(servers.begin(), servers.end(), pid), servers.end());
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return !desktop.busNameHasOwner("org.freedesktop.Notifications"); }));
    }

    std::unique_ptr<AppModel> makeModel() {
        AppModelOptions o = options();
        // An hour-long poll interval leaves the test's explicit ingestNow calls as the only
        // passes.
        o.pollInterval = std::chrono::hours(1);
        EXPECT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is not connected";
        o.notifier = std::make_unique<NotificationService>(DBusNotificationServer::onSessionBus());
        auto model = std::make_unique<AppModel>(std::move(o));
        // The hook records the selection instead of showing a window. It captures the model's raw
        // pointer, which is safe because the model owns the hook.
        model->setOpenMainWindow([this, m = model.get()] { opened.push_back(m->navigation().selectedSessionID().value_or("")); });
        // With the jump off, a click goes straight to reveal, which selects the session before
        // calling the hook, so opened gets its storage id.
        model->settings().setJumpToTerminalOnClick(false);
        EXPECT_TRUE(waitFor([&] { return model->started(); }));
        return model;
    }

    // Spools a session that asks for permission now and runs a pass.
    void ask(AppModel& model, const std::string& sessionID, std::string cwd = "/work/shop",
             std::string tool = "Bash") {
        // The prompt one second before the request gives the session a turn in progress, for which
        // the permission request then asks.
        const Date now = currentDate();
        AgentEvent prompt = hookEvent(sessionID, EventCategory::promptSubmitted, now - 1s);
        prompt.cwd = cwd;
        spool(prompt);
        AgentEvent request = hookEvent(sessionID, EventCategory::attentionRequested, now, AttentionKind::permission);
        request.cwd = cwd;
        request.detail.toolName = tool;
        spool(request);
        bool finished = false;
        // The pass's completion and the end of delivery are both awaited, so lastResult and the
        // log reflect this event when ask returns.
        model.ingestNow("test", [&] { finished = true; });
        ASSERT_TRUE(waitFor([&] { return finished; }));
        ASSERT_TRUE(waitFor([&] { return !model.notifications().isDelivering(); }));
    }

    std::vector<QJsonObject> records() const {
        std::vector<QJsonObject> list;
        QFile f(QString::fromStdString(recordFile));
        if (!f.open(QIODevice::ReadOnly)) return list;
        // Every call reads the whole file again. A missing file gives an empty list, and the empty
        // piece after the final newline is skipped.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) list.push_back(QJsonDocument::fromJson(line).object());
        return list;
    }

    std::string dunstctl(std::vector<std::string> args) const { return testing::dunstctl(desktop, std::move(args)); }

    // A signal as anyone else on the bus can send it; `to` makes it unicast.
    void foreignSignal(const std::string& member, std::vector<std::string> args, const std::string& to = {}) {
        std::vector<std::string> argv{"dbus-send", "--session", "--type=signal"};
        // Without --dest the signal is broadcast to every listener; with it, only the named
        // connection receives it.
        if (!to.empty()) argv.push_back("--dest=" + to);
        argv.push_back("/org/freedesktop/Notifications");
        argv.push_back("org.freedesktop.Notifications." + member);
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(desktop.run(argv).status, 0);
    }

    // The positive sign that what the server sent before now has been
    // handled: its answer to a call of ours comes after its earlier signals.
    void serverRoundTrip() {
        // Any server error fails here with its message. runPosted then runs the queued handlers of
        // what arrived before the reply.
        QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
            "GetServerInformation"));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(testing::runPosted());
    }

    void fakeClick(uint32_t id) {
        // --print-reply makes dbus-send wait for the test-only Click method to return before the
        // assertion checks its status.
        auto r = desktop.run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications", "com.harkwell.TestNotificationServer.Click",
                              "uint32:" + std::to_string(id), "string:default"});
        ASSERT_EQ(r.status, 0) << r.output;
    }
};

TEST_F(DesktopNotificationsTest, DunstShowsTheNotificationAndItsClickOpensTheSession) {
    startDunst();
    auto model = makeModel();
    // With dunst owning the name when the model starts, notifications read as authorized without
    // any request.
    EXPECT_EQ(model->notifications().authorization(), NotificationAuthorization::authorized);

    // Outside text in the body: dunst renders markup, so it must arrive escaped.
    ask(*model, "dunst-shop", "/work/<i>a&b<img src=x>");
    ASSERT_TRUE(model->notifications().lastResult());
    // rfind with position 0 is a prefix test: only text starting with the delivered sentence
    // yields 0.
    EXPECT_EQ(model->notifications().lastResult()->rfind("Delivered \u201CClaude Code needs permission\u201D at ", 0), 0u)
        << *model->notifications().lastResult();
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return dunstctl({"count", "displayed"}) == "1"; }));
    EXPECT_EQ(model->notifications().service()->deliveredNotificationCount(), 1);
    EXPECT_EQ(logCount("app: notification delivered kind=attention event="), 1);

    // Invokes the default action of the displayed notification, which should reach the model as a
    // click.
    ASSERT_EQ(dunstctl({"action", "0"}), "");
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    // The storage id is the agent kind, a "|", and the session id.
    EXPECT_EQ(opened, (std::vector<std::string>{"claudeCode|dunst-shop"}));
    EXPECT_EQ(model->navigation().section(), SidebarSection::overview);

    // Closed notifications leave the count.
    dunstctl({"close-all"});
    ASSERT_TRUE(waitFor([&] { return model->notifications().service()->deliveredNotificationCount() == 0; }));
    const std::string history = dunstctl({"history"});
    EXPECT_NE(history.find("\"Claude Code needs permission\""), std::string::npos) << history;
    EXPECT_NE(history.find("\"Harkwell\""), std::string::npos) << history;
    // Dunst's history holds the body as sent. The markup characters arrive as entities, which
    // shows they were escaped before sending.
    EXPECT_NE(history.find("&lt;i&gt;a&amp;b&lt;img src=x&gt; \u2014 waiting for approval to use Bash."),
              std::string::npos)
        << history;

    bool finished = false;
    model->notifications().sendTest([&] { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_EQ(model->notifications().lastResult()->rfind("Test notification sent at ", 0), 0u)
        << *model->notifications().lastResult();
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return dunstctl({"count", "displayed"}) == "1"; }));
    ASSERT_EQ(dunstctl({"action", "0"}), "");
    // The test notification's click opens the window with the selection "test", a second entry
    // after the session's.
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened.back(), "test");
}

TEST_F(DesktopNotificationsTest, RequestCarriesHintsAndOnlyTheServerCanClick) {
    startFake();
    auto model = makeModel();
    ask(*model, "fake-one", "/work/<i>a&b<img src=x>");
    NotificationPreferences quiet = model->settings().preferences();
    // Turning sound off before the second ask makes its hints differ from the first, and the test
    // compares the two.
    quiet.playSound = false;
    model->settings().setPreferences(quiet);
    ask(*model, "fake-two");
    // Both Notify calls must be on file before the records are read, because ask waits only for
    // the model's side.
    ASSERT_TRUE(waitFor([&] { return records().size() == 2; }));

    const auto calls = records();
    const QJsonObject first = calls[0];
    EXPECT_EQ(first["app_name"].toString(), "Harkwell");
    EXPECT_EQ(first["summary"].toString(), "Claude Code needs permission");
    // This server reads no markup: the body goes as it is.
    EXPECT_EQ(first["body"].toString(), QString::fromUtf8("<i>a&b<img src=x> \u2014 waiting for approval to use Bash."));
    // The actions list pairs each key with its label: "default" opens the session, shown as
    // "Open".
    EXPECT_EQ(first["actions"].toVariant().toStringList(), (QStringList{"default", "Open"}));
    // -1 leaves the display time to the server.
    EXPECT_EQ(first["expire_timeout"].toInt(), -1);
    const QJsonObject loud = first["hints"].toObject();
    EXPECT_EQ(loud["desktop-entry"].toString(), "com.harkwell.Harkwell");
    EXPECT_EQ(loud["sound-name"].toString(), "message-new-instant");
    EXPECT_FALSE(loud.contains("suppress-sound"));
    const QJsonObject silent = calls[1]["hints"].toObject();
    EXPECT_FALSE(silent.contains("sound-name"));
    EXPECT_EQ(silent["suppress-sound"].toBool(), true);

    // Anyone can emit ActionInvoked; only the server's own count.
    const std::string us = QDBusConnection::sessionBus().baseService().toStdString();
    foreignSignal("ActionInvoked", {"uint32:1", "string:default"});
    foreignSignal("ActionInvoked", {"uint32:1", "string:default"}, us);
    foreignSignal("NotificationClosed", {"uint32:1", "uint32:2"}, us);
    fakeClick(2);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    // Run after the click is seen, so that any late effect of the three foreign signals would show
    // in opened and in the count.
    serverRoundTrip();
    EXPECT_EQ(opened, (std::vector<std::string>{"claudeCode|fake-two"}));
    EXPECT_EQ(model->notifications().service()->deliveredNotificationCount(), 2) << "a foreign close removes nothing";
}

TEST_F(DesktopNotificationsTest, MarkupServerGetsTheBodyEscaped) {
    startFake({"--markup"});
    auto model = makeModel();
    ask(*model, "fake-markup", "/work/<i>a&b<img src=x>");
    ASSERT_TRUE(waitFor([&] { return records().size() == 1; }));
    // With --markup, the fake server reports that it reads markup, so the same outside text must
    // now reach it escaped.
    EXPECT_EQ(records()[0]["body"].toString(),
              QString::fromUtf8("&lt;i&gt;a&amp;b&lt;img src=x&gt; \u2014 waiting for approval to use Bash."));
}

TEST_F(DesktopNotificationsTest, ServerThatNeverAnswersFailsWithinSecondsAndNothingHangs) {
    startFake({"--silent"});
    auto model = makeModel();
    // The event loop must keep turning while the call is out.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    QElapsedTimer elapsed;
    elapsed.start();
    ask(*model, "fake-silent");
    const qint64 took = elapsed.elapsed();
    EXPECT_EQ(model->notifications().lastResult(),
              std::optional<std::string>("Delivery failed: The notification service did not answer in time."));
    EXPECT_EQ(logCount("app: notification delivery failed kind=attention event="), 1);
    // Not QtDBus' 25 s default: the call gives up after about 5 s.
    EXPECT_LT(took, 15000);
    EXPECT_GT(ticks, 10) << "the main thread was blocked";
    // One record means the failed call was sent once, not retried.
    EXPECT_EQ(records().size(), 1u);
}

// Ten sessions ask at once of a server that takes Notify calls and never
// answers them. A session that finishes a moment later is stored and shown
// while the first of those calls still waits for its answer, and the server
// is sent that one call, not ten one after another.
TEST_F(DesktopNotificationsTest, AnEventBehindTenUndeliverableNotificationsIsShownAtOnce) {
    startFake({"--silent"});
    auto model = makeModel();
    const Date now = currentDate();
    // All ten sessions are spooled before one pass, so their notifications are queued together.
    for (int i = 0; i < 10; ++i) {
        const std::string id = "silent-" + std::to_string(i);
        spool(hookEvent(id, EventCategory::promptSubmitted, now - 1s));
        AgentEvent request = hookEvent(id, EventCategory::attentionRequested, now, AttentionKind::permission);
        request.detail.toolName = "Bash";
        spool(request);
    }
    model->ingestNow("signal");
    // Only the first Notify call may reach the silent server while the rest wait behind it.
    ASSERT_TRUE(waitFor([&] { return records().size() == 1; })) << "the first Notify call is out";

    spool(hookEvent("later", EventCategory::promptSubmitted, now));
    spool(hookEvent("later", EventCategory::turnCompleted, now + 1s));
    QElapsedTimer elapsed;
    elapsed.start();
    model->ingestNow("signal");
    auto later = [&] {
        for (const SessionSnapshot& session : model->sessions().stored())
            if (session.key.sessionID == "later") return session.status == SessionStatus::completed;
        return false;
    };
    // The later session must show as completed from the second pass while the first call is still
    // unanswered.
    ASSERT_TRUE(waitFor(later));
    const qint64 shownAfter = elapsed.elapsed();
    // No failure logged yet proves the session was shown before the first call gave up.
    EXPECT_EQ(logCount("app: notification delivery failed"), 0) << "shown before the first call timed out";
    EXPECT_TRUE(model->notifications().isDelivering());
    // RecordProperty adds the time to gtest's XML output, and the printf shows it in the console.
    RecordProperty("shownAfterMs", static_cast<int>(shownAfter));
    std::printf("the event behind ten undeliverable notifications was shown %lld ms after its wake\n",
                static_cast<long long>(shownAfter));

    ASSERT_TRUE(waitFor([&] { return !model->notifications().isDelivering(); }));
    // Still one record after all are done: the queued notifications failed without each being sent
    // on.
    EXPECT_EQ(records().size(), 1u) << "the server was asked once";
    EXPECT_GE(logCount("app: notification delivery failed kind=attention"), 10);
    EXPECT_EQ(logCount("app: notification delivered"), 0);
    EXPECT_EQ(model->notifications().lastResult(),
              std::optional<std::string>("Delivery failed: The notification service did not answer in time."));
}

TEST_F(DesktopNotificationsTest, ServerThatLeavesAndComesBack) {
    pid_t first = startFake();
    auto model = makeModel();
    ask(*model, "fake-before");
    ASSERT_EQ(model->notifications().service()->deliveredNotificationCount(), 1);

    stopServer(first);
    // When the server leaves the bus, authorization turns to denied and delivered notifications
    // are forgotten.
    ASSERT_TRUE(waitFor([&] { return model->notifications().authorization() == NotificationAuthorization::denied; }));
    EXPECT_EQ(model->notifications().qmlAuthorizationLabel(), "No notification service running");
    EXPECT_EQ(model->notifications().service()->deliveredNotificationCount(), 0);
    ask(*model, "fake-while-gone");
    EXPECT_EQ(model->notifications().lastResult(),
              std::optional<std::string>("Not shown: no notification service is running on this desktop."));

    startFake();
    ASSERT_TRUE(waitFor([&] { return model->notifications().authorization() == NotificationAuthorization::authorized; }));
    // The new server numbers from 1 again; its id 1 is not the old notification.
    fakeClick(1);
    serverRoundTrip();
    EXPECT_TRUE(opened.empty());
    ask(*model, "fake-after");
    EXPECT_EQ(model->notifications().service()->deliveredNotificationCount(), 1);
    // After a fresh delivery, id 1 names fake-after on the new server, so the click now opens it.
    fakeClick(1);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<std::string>{"claudeCode|fake-after"}));
}

TEST_F(DesktopNotificationsTest, BusWithoutAServer) {
    auto model = makeModel();
    // With no owner of the name at start, authorization is denied before anything is sent.
    EXPECT_EQ(model->notifications().authorization(), NotificationAuthorization::denied);
    EXPECT_EQ(model->notifications().qmlAuthorizationLabel(), "No notification service running");
    ask(*model, "no-server");
    EXPECT_EQ(model->notifications().lastResult(),
              std::optional<std::string>("Not shown: no notification service is running on this desktop."));

    // Delivering anyway fails (the bus answers for the missing server) with a
    // sentence a user can read.
    NotificationContent content;
    // Only the title, storage id and a fresh event id are set, enough for the service to attempt a
    // delivery.
    content.title = "t";
    content.sessionStorageID = "claudeCode|no-server";
    content.eventID = Uuid::random();
    std::optional<NotificationError> error;
    bool finished = false;
    model->notifications().service()->deliver(content, [&](std::optional<NotificationError> e) {
        error = std::move(e);
        finished = true;
    });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "No notification service is running.");
    // The detail starts with the bus error name, while the description stays a sentence for the
    // user.
    EXPECT_EQ(error->detail.rfind("org.freedesktop.DBus.Error.ServiceUnknown", 0), 0u) << error->detail;

    finished = false;
    // Asking again with no server still denies and logs the outcome once each.
    model->notifications().requestPermission([&] { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_EQ(logCount("app: notification permission requested granted=false"), 1);
    EXPECT_EQ(logCount("app: notification authorization=denied"), 1);
}

TEST_F(DesktopNotificationsTest, HarkwellShowsANotificationWhenAnAgentAsksForPermission) {
    const std::string app = HARKWELL_BINARY_DIR "/app/harkwell";
    const std::string hook = HARKWELL_BINARY_DIR "/hook/harkwell-hook";
    // The test is skipped rather than failed when either program has not been built.
    if (!QFileInfo(QString::fromStdString(app)).isExecutable() || !QFileInfo(QString::fromStdString(hook)).isExecutable())
        GTEST_SKIP() << "harkwell or harkwell-hook is not built";
    startDunst();
    // The desktop's own home: the app and the hook find the same data folder there.
    testing::AppProcess harkwell(desktop, app, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_GT(harkwell.pid(), 0);
    ASSERT_TRUE(harkwell.waitForLog("app: launch version=")) << harkwell.log();

    const std::string payload = dir.filePath("payload.json").toStdString();
    // A hook payload for a permission prompt, written as it would arrive on the hook's standard
    // input.
    std::ofstream(payload) << R"({"hook_event_name":"Notification","session_id":"program","cwd":"/work/shop",)"
                              R"("notification_type":"permission_prompt","message":"Claude needs your permission to use Bash"})";
    // The hook path and the payload path are passed as $0 and $1, so the shell line needs no
    // quoting of either path.
    auto ran = desktop.run({"/bin/sh", "-c", "exec \"$0\" claude-code < \"$1\"", hook, payload});
    ASSERT_EQ(ran.status, 0) << ran.output;

    // Twenty seconds covers the whole chain: the hook writing, the app noticing, and dunst
    // displaying.
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return dunstctl({"count", "displayed"}) == "1"; }, 20s));
    dunstctl({"close-all"});
    const std::string history = dunstctl({"history"});
    EXPECT_NE(history.find("\"Claude Code needs permission\""), std::string::npos) << history;
    EXPECT_NE(history.find("\"Harkwell\""), std::string::npos) << history;
    // stop returns the app's exit status, and 0 means it shut down cleanly.
    EXPECT_EQ(harkwell.stop(), 0);
}

}  // namespace
}  // namespace harkwell
