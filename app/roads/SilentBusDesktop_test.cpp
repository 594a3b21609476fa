// A session bus that takes connections and never answers: a bus daemon
// stopped (SIGSTOP), or a socket that accepts and never speaks. Neither holds
// the app's launch, its ingestion or its quit; a bus that answers later is
// used from then on.
#include <QDBusConnection>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "app/model/Notifications.h"
#include "app/platform/DBusNotificationServer.h"
#include "app/platform/SessionBus.h"
#include "app/roads/WindowDesktopSupport.h"
#include "app/testing/DesktopPrograms.h"
#include "core/capture/FileIO.h"
#include "core/capture/SpoolSignal.h"
#include "core/capture/SpoolWriter.h"

namespace harkwell {
namespace {

using namespace testing;

// A bus daemon of the test's own, at a socket of a known name, and the
// notification server that stands in for the desktop's on it.
class OwnBus {
public:
    OwnBus(DesktopSession& desktop, const std::string& name) : desktop_(desktop) {
        const std::string socket = desktop.folder() + "/" + name;
        const std::string config = desktop.folder() + "/" + name + ".conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:path="
                              << socket
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        daemon_ = desktop.start({"dbus-daemon", "--config-file=" + config, "--nofork"});
        address_ = "unix:path=" + socket;
        // Generous: on a loaded machine a starting daemon and server are slow.
        if (!DesktopSession::waitUntil([&] { return askBus(address_, std::chrono::seconds(1)) == BusAnswer::answered; },
                                       startUpTime))
            return;
        server_ = desktop.start({"/usr/bin/python3", HARKWELL_SOURCE_DIR "/app/testing/fake_notification_server.py",
                                 "--record", desktop.folder() + "/" + name + "-notify.jsonl"},
                                {{"DBUS_SESSION_BUS_ADDRESS", address_}});
        ready_ = DesktopSession::waitUntil([&] {
            return desktop.run({"dbus-send", "--bus=" + address_, "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.freedesktop.Notifications"})
                       .output.find("boolean true") != std::string::npos;
        }, startUpTime);
    }
    ~OwnBus() {
        resume();
        if (server_ > 0) desktop_.stop(server_);
        if (daemon_ > 0) desktop_.stop(daemon_);
    }

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }
    // Only ever the daemon: kill(-1, ...) would stop or wake every process
    // of the user, other tests' stopped daemons among them.
    void pause() {
        if (daemon_ > 0) ::kill(daemon_, SIGSTOP);
    }
    void resume() {
        if (daemon_ > 0) ::kill(daemon_, SIGCONT);
    }

private:
    static constexpr std::chrono::seconds startUpTime{30};
    DesktopSession& desktop_;
    pid_t daemon_ = -1;
    pid_t server_ = -1;
    std::string address_;
    bool ready_ = false;
};

// A socket that takes connections (the kernel does, into its backlog) and
// never says a word.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& path) {
        fd_ = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        struct sockaddr_un where {};
        where.sun_family = AF_UNIX;
        path.copy(where.sun_path, sizeof where.sun_path - 1);
        ok_ = ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 &&
              ::listen(fd_.get(), 64) == 0;
        address_ = "unix:path=" + path;
    }
    bool ok() const { return ok_; }
    const std::string& address() const { return address_; }

private:
    FileDescriptor fd_;
    std::string address_;
    bool ok_ = false;
};

// The bus asked the way every client begins (authentication, then Hello),
// with a time-out: each kind of bus gives its own answer.
TEST(SessionBusProbe, EachKindOfBusAnswersAsItIs) {
    DesktopSession& desktop = windowDesktop();
    OwnBus bus(desktop, "asked-bus");
    ASSERT_TRUE(bus.ready());
    SilentSocket silent(desktop.folder() + "/silent-socket");
    ASSERT_TRUE(silent.ok());
    // A bus that answers is waited for as long as a loaded machine may take;
    // one that must stay silent only as long as it takes to tell.
    const auto silence = std::chrono::milliseconds(500);
    const auto patience = std::chrono::seconds(20);
    struct Case {
        std::string name;
        std::string address;
        BusAnswer answer;
        std::function<void()> before = [] {};
    };
    const Case cases[] = {
        {"a bus that answers", bus.address(), BusAnswer::answered},
        {"the test desktop's own bus", desktop.busAddress(), BusAnswer::answered},
        {"the same bus, stopped", bus.address(), BusAnswer::silent, [&] { bus.pause(); }},
        {"and going again", bus.address(), BusAnswer::answered, [&] { bus.resume(); }},
        {"a socket that accepts and never speaks", silent.address(), BusAnswer::silent},
        {"no socket at the path", "unix:path=" + desktop.folder() + "/no-bus-here", BusAnswer::unreachable},
        {"the first of two that takes the connection", "unix:path=/nonexistent/bus;" + silent.address(),
         BusAnswer::silent},
        {"a transport the probe does not speak", "tcp:host=127.0.0.1,port=9", BusAnswer::notAsked},
        {"no address", "", BusAnswer::notAsked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_EQ(askBus(c.address, c.answer == BusAnswer::silent ? silence : patience), c.answer);
    }
}

class SilentBusDesktopTest : public ::testing::Test, protected WindowFixture {};

// The app over a bus that is stopped when it starts: the notification
// settings say no service runs, at once; once the bus goes on, the app finds
// the server on it and a test notification reaches it.
TEST_F(SilentBusDesktopTest, ABusStoppedAtLaunchIsUsedOnceItAnswers) {
    DesktopSession& desktop = windowDesktop();
    OwnBus bus(desktop, "late-bus");
    ASSERT_TRUE(bus.ready());
    bus.pause();
    const std::string desktopBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    SessionBusProbe probe;
    SessionBus sessionBus(std::move(probe));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", desktopBus.c_str(), 1);
    EXPECT_FALSE(sessionBus.connection());

    start({}, "welcomeSeen=true\n", [&](HarkwellAppOptions& o) {
        o.model.notifier = std::make_unique<NotificationService>(DBusNotificationServer::onSessionBus(sessionBus));
    });
    openSection("notifications");
    auto permission = [&] {
        QQuickItem* label = item("permissionLabel");
        return label ? label->property("text").toString() : QString();
    };
    ASSERT_TRUE(waitFor([&] { return permission() == "No notification service running"; }))
        << permission().toStdString();

    bus.resume();
    ASSERT_TRUE(waitFor([&] { return permission() == "Allowed"; })) << permission().toStdString();
    ASSERT_TRUE(sessionBus.connection());
    ASSERT_TRUE(click("sendTestNotification"));
    const std::string record = desktop.folder() + "/late-bus-notify.jsonl";
    EXPECT_TRUE(waitFor([&] { return readTextFile(record).find("Harkwell test notification") != std::string::npos; }))
        << readTextFile(record);
    app.reset();
}

// The built program with a session bus that never answers: it launches,
// opens its store and ingests, says no notification service runs, and ends
// on SIGTERM with status 0.
TEST(NotificationsProgram, ASessionBusThatNeverAnswersHoldsNeitherTheLaunchNorTheQuit) {
    DesktopSession& desktop = windowDesktop();
    OwnBus stopped(desktop, "stopped-bus");
    ASSERT_TRUE(stopped.ready());
    stopped.pause();
    SilentSocket silent(desktop.folder() + "/never-speaks");
    ASSERT_TRUE(silent.ok());
    for (const auto& [name, address] : {std::pair{"a bus daemon stopped", stopped.address()},
                                        std::pair{"a socket that accepts and never speaks", silent.address()}}) {
        SCOPED_TRACE(name);
        AppProcess app(desktop, HARKWELL_BINARY_DIR "/app/harkwell",
                       {{"QT_QUICK_BACKEND", "software"}, {"DBUS_SESSION_BUS_ADDRESS", address}});
        ASSERT_GT(app.pid(), 0);
        ASSERT_TRUE(app.waitForLog("app: launch version=")) << app.log();
        EXPECT_NE(app.log().find(" store=ok"), std::string::npos) << app.log();
        const HarkwellPaths paths(app.dataFolder());
        AgentEvent ask = hookEvent("silent-bus-" + Uuid::random().string(), EventCategory::attentionRequested,
                                   currentDate(), AttentionKind::permission);
        SpoolWriter(paths, SpoolConfiguration{2'097'152, 8, 2.0, 16'384}).append(ask);
        SpoolSignal::post(paths);
        EXPECT_TRUE(app.waitForLog("event=" + ask.id.string() + " provider=claudeCode type=Notification "
                                   "category=attentionRequested but not shown: authorization=denied"))
            << app.log();
        EXPECT_EQ(app.stop(), 0) << "SIGTERM did not end it";
    }
}

}  // namespace
}  // namespace harkwell
