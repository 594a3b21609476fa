// The whole road of a hook event: the real harkwell-hook program appends to
// the spool of a temporary data folder and signals; the app model wakes on
// the signal (the poll is pushed far out), ingests, and lists the sessions.
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/model/AppModel.h"
#include "app/model/AppTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/SpoolMonitor.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::waitFor;

const QString hookProgram = QStringLiteral(HARKWELL_BINARY_DIR "/hook/harkwell-hook");
const QString appProgram = QStringLiteral(HARKWELL_BINARY_DIR "/app/harkwell");

class EndToEndTest : public ::testing::Test, protected AppFixture {
protected:
    void SetUp() override {
        if (!QFileInfo(hookProgram).isExecutable()) GTEST_SKIP() << "harkwell-hook is not built";
    }

    // The real app's environment: its home in the test's folder, offscreen,
    // and no session bus, so it never reaches the notification service of
    // the desktop the tests run on.
    QProcessEnvironment appEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.filePath("home"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
        return env;
    }

    // The real app's data folder, in its home folder.
    QString appDataFolder() const { return dir.filePath("home/.local/share/Harkwell"); }

    // The real app's log as it stands; empty while there is none.
    QByteArray appLog() const {
        QFile f(appDataFolder() + "/logs/app.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Lines of the real app's log that hold " " + `text`.
    int appLogLines(const std::string& text) const {
        int n = 0;
        for (const QByteArray& line : appLog().split('\n')) n += line.contains(" " + QByteArray::fromStdString(text));
        return n;
    }

    // Events stored, from the ingestion passes' log lines.
    int appStoredEvents() const {
        int n = 0;
        for (const QByteArray& line : appLog().split('\n')) {
            const qsizetype at = line.indexOf(" new=");
            if (line.contains(" app: ingest reason=") && at >= 0) n += line.mid(at + 5).split(' ').front().toInt();
        }
        return n;
    }

    // Starts the real app in its environment.
    void startApp(QProcess& process) const {
        process.setProcessEnvironment(appEnvironment());
        process.start(appProgram, {});
    }

    // Ends a running copy as a logout does: it must quit cleanly.
    static void terminate(QProcess& process) {
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(30'000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    void runHook(const QByteArray& payload, const QString& home = {}) {
        QProcess hook;
        hook.start(hookProgram, {"claude-code", "--home", home.isEmpty() ? QString::fromStdString(paths.home) : home});
        ASSERT_TRUE(hook.waitForStarted(30'000));
        hook.write(payload);
        hook.closeWriteChannel();
        ASSERT_TRUE(hook.waitForFinished(30'000));
        EXPECT_EQ(hook.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(hook.exitCode(), 0);
    }

    const SessionSnapshot* find(const AppModel& model, const std::string& id) {
        for (const SessionSnapshot& s : model.sessions().stored())
            if (s.key.sessionID == id) return &s;
        return nullptr;
    }
};

// The built program itself, where it is built.
class ProgramEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        if (!IsSkipped() && !QFileInfo(appProgram).isExecutable()) GTEST_SKIP() << "harkwell is not built";
    }
};

TEST_F(EndToEndTest, HookEventsReachTheModelThroughTheSignal) {
    AppModelOptions o = options();
    o.pollInterval = std::chrono::hours(1);  // only the signal can wake ingestion here
    AppModel model(std::move(o));
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    ASSERT_TRUE(model.monitor()->listening()) << model.monitor()->signalError();

    runHook(R"({"hook_event_name":"SessionStart","session_id":"e2e-work","cwd":"/tmp/alpha","source":"startup"})");
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"e2e-work","cwd":"/tmp/alpha","prompt":"secret"})");
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"e2e-wait","cwd":"/tmp/beta","prompt":"x"})");
    runHook(R"({"hook_event_name":"Notification","session_id":"e2e-wait","cwd":"/tmp/beta",)"
            R"("notification_type":"permission_prompt","message":"Claude needs your permission to use Bash"})");
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"e2e-done","cwd":"/tmp/gamma","prompt":"y"})");
    runHook(R"({"hook_event_name":"Stop","session_id":"e2e-done","cwd":"/tmp/gamma"})");

    ASSERT_TRUE(waitFor([&] {
        const SessionSnapshot* done = find(model, "e2e-done");
        return model.sessions().stored().size() == 3 && done && done->status == SessionStatus::completed &&
               model.sessions().storedEventCount() == 6 && !model.isIngesting();
    })) << "sessions: " << model.sessions().stored().size();
    EXPECT_EQ(find(model, "e2e-work")->status, SessionStatus::working);
    EXPECT_EQ(find(model, "e2e-wait")->status, SessionStatus::needsAttention);
    EXPECT_EQ(find(model, "e2e-wait")->attention, AttentionKind::permission);
    EXPECT_EQ(model.sessions().count(SessionStatus::needsAttention), 1);
    ASSERT_EQ(model.sessions().attentionSessions().size(), 1u);
    EXPECT_EQ(model.sessions().attentionSessions()[0].key.sessionID, "e2e-wait");
    EXPECT_EQ(model.sessions().activity().size(), 6u);
    EXPECT_EQ(model.sessions().storedEventCount(), 6);
    EXPECT_GE(logCount("app: ingest reason=signal"), 1);
    EXPECT_EQ(logCount("app: ingest reason=poll"), 0);
    EXPECT_FALSE(model.lastIngestionError());

    // The views' list model sees the same.
    auto* visible = qobject_cast<SessionListModel*>(model.sessions().visibleModel());
    ASSERT_NE(visible, nullptr);
    ASSERT_EQ(visible->rowCount(), 3);
    EXPECT_EQ(visible->data(visible->index(0), SessionListModel::SessionIDRole).toString(), "e2e-wait");
    EXPECT_EQ(visible->data(visible->index(0), SessionListModel::StatusRole).toString(), "needsAttention");
}

TEST_F(EndToEndTest, EventsSpooledBeforeLaunchArriveWithTheLaunchPass) {
    runHook(R"({"hook_event_name":"SessionStart","session_id":"early","cwd":"/tmp/early","source":"startup"})");
    AppModelOptions o = options();
    o.pollInterval = std::chrono::hours(1);
    AppModel model(std::move(o));
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    ASSERT_EQ(model.sessions().stored().size(), 1u);
    EXPECT_EQ(logCount("app: ingest reason=launch segments=1 new=1"), 1);
}

TEST_F(ProgramEndToEndTest, HarkwellProgramQuitsCleanlyOnTerminate) {
    QProcess process;
    startApp(process);
    ASSERT_TRUE(process.waitForStarted(30'000));
    // Start-up's first step runs in the event loop, with the worker running.
    ASSERT_TRUE(waitFor([&] { return appLog().contains("app: shortcut "); }));
    terminate(process);
    const QByteArray errors = process.readAllStandardError();
    EXPECT_FALSE(errors.contains("QThread")) << errors.toStdString();
    EXPECT_TRUE(appLog().contains("app: launch version=" + QByteArray::fromStdString(AppModel::appVersion()) +
                                  " store=ok"));
}

// Two real copies of the program on one data folder: the second must leave
// the store and the spool to the first, ask it for its main window and exit.
TEST_F(ProgramEndToEndTest, ASecondLaunchHandsOverToTheRunningCopy) {
    QProcess first;
    startApp(first);
    ASSERT_TRUE(first.waitForStarted(30'000));
    ASSERT_TRUE(waitFor([&] { return appLogLines("app: launch") == 1; }));

    // Started at once, the second copy finds the first still in start-up
    // (its socket not bound yet) and keeps asking until it is heard.
    for (int launch = 0; launch < 2; ++launch) {
        QProcess second;
        startApp(second);
        ASSERT_TRUE(second.waitForFinished(30'000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(second.readAllStandardError().toStdString(), "Harkwell is already running.\n");
        EXPECT_TRUE(
            waitFor([&] { return appLogLines("app: second launch asked for the main window") == launch + 1; }));
    }
    EXPECT_EQ(appLogLines("app: launch"), 1);  // the second copy never opened the store
    EXPECT_EQ(first.state(), QProcess::Running);
    terminate(first);

    // With the first copy gone, the next launch owns the folder.
    QProcess next;
    startApp(next);
    ASSERT_TRUE(next.waitForStarted(30'000));
    EXPECT_TRUE(waitFor([&] { return appLogLines("app: launch") == 2; }));
    terminate(next);
}

// A copy that cannot take the data folder's lock cannot tell whether another
// copy runs: it must leave the store and the spool alone, say why, and stop.
TEST_F(ProgramEndToEndTest, ACopyThatCannotLockItsDataFolderSaysWhyAndDoesNotStart) {
    namespace fs = std::filesystem;
    const fs::path data = appDataFolder().toStdString();
    const fs::path lock = data / "app.lock";
    const fs::path target = dir.filePath("someone-elses-file").toStdString();
    struct Case {
        std::string name;
        std::function<void()> plant;
        std::string reason;  // what the message says about app.lock
        bool needsRoot = false;
        bool logged = true;  // a data folder that isn't ours takes no log either
    };
    const Case cases[] = {
        {"a link to a file", [&] { fs::create_symlink(target, lock); }, "Too many levels of symbolic links"},
        {"a link to nowhere", [&] { fs::create_symlink(data / "missing" / "lock", lock); },
         "Too many levels of symbolic links"},
        {"a folder", [&] { fs::create_directory(lock); }, "Is a directory"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "is a named pipe, not a file"},
        // A launch under sudo left it behind.
        {"another user's file",
         [&] {
             std::ofstream(lock) << "";
             ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
         },
         "belongs to another user (uid 65534)", true},
        {"a data folder of another user", [&] { ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0); },
         "belongs to another user", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a file away
        fs::remove_all(data);
        fs::create_directories(data);
        fs::permissions(data, fs::perms::owner_all);
        std::ofstream(target, std::ios::trunc) << "untouched";
        c.plant();

        QProcess copy;
        startApp(copy);
        ASSERT_TRUE(copy.waitForFinished(30'000));
        const std::string errors = copy.readAllStandardError().toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 1) << errors;
        EXPECT_EQ(errors.rfind("Harkwell could not lock its data folder (", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_TRUE(errors.ends_with("so it cannot tell whether another copy is running. It did not start.\n"))
            << errors;

        const std::string log = appLog().toStdString();
        if (c.logged) {
            EXPECT_NE(log.find(" app: not started: could not lock its data folder ("), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("app: launch"), std::string::npos) << "the store was opened";
        EXPECT_FALSE(fs::exists(data / "Harkwell.sqlite"));
        EXPECT_FALSE(fs::exists(data / "spool"));
        std::ifstream kept(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "untouched");
    }
}

// A named pipe at the app's own settings path: nothing ever writes into it,
// so a blocking open would hold start-up for good (and the lock on the data
// folder with it). The app starts with the defaults, says why, quits on
// SIGTERM, and leaves the pipe as it was.
TEST_F(ProgramEndToEndTest, ANamedPipeAsTheSettingsFileNeitherHoldsStartUpNorIsReplaced) {
    namespace fs = std::filesystem;
    const fs::path settings = dir.filePath("home/.config/Harkwell/Harkwell.conf").toStdString();
    fs::create_directories(settings.parent_path());
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);

    QProcess process;
    startApp(process);
    ASSERT_TRUE(process.waitForStarted(30'000));
    // Start-up runs to its first step in the event loop.
    EXPECT_TRUE(waitFor([&] { return appLog().contains("app: shortcut "); }));
    EXPECT_TRUE(appLog().contains("app: settings file not used, starting with the defaults: "
                                  "~/.config/Harkwell/Harkwell.conf is a named pipe, not a regular file"))
        << appLog().toStdString();
    terminate(process);
    EXPECT_EQ(fs::symlink_status(settings).type(), fs::file_type::fifo);
}

// The data folder, or its spool folder, removed under the running program:
// within a poll it makes them again with its lock and its signal socket, so
// the next launch hands over to it (never a second copy draining into the
// store) and hook programs' signals reach it again.
TEST_F(ProgramEndToEndTest, ARemovedDataOrSpoolFolderIsMadeAgainAndTheRunningCopyKeepsIt) {
    namespace fs = std::filesystem;
    const fs::path data = appDataFolder().toStdString();
    const fs::path socket = data / "spool" / "signal.sock";
    for (const fs::path& removed : {data, data / "spool"}) {
        SCOPED_TRACE(removed.string());
        fs::remove_all(data);
        QProcess first;
        startApp(first);
        ASSERT_TRUE(first.waitForStarted(30'000));
        ASSERT_TRUE(waitFor([&] { return appLogLines("app: launch") == 1 && fs::is_socket(socket); }));

        fs::remove_all(removed);
        // The next poll, within 5 s.
        ASSERT_TRUE(waitFor([&] { return fs::is_socket(socket) && fs::is_regular_file(data / "app.lock"); }));

        QProcess second;
        startApp(second);
        const bool secondEnded = second.waitForFinished(30'000);
        if (!secondEnded) second.kill();
        ASSERT_TRUE(secondEnded) << "the second launch ran as a second copy";
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(second.readAllStandardError().toStdString(), "Harkwell is already running.\n");
        EXPECT_TRUE(waitFor([&] { return appLogLines("app: second launch asked for the main window") == 1; }));

        for (const char* session : {"after-1", "after-2", "after-3"}) {
            runHook(QByteArray(R"({"hook_event_name":"SessionStart","cwd":"/tmp/x","source":"startup","session_id":")") +
                        session + "\"}",
                    appDataFolder());
        }
        EXPECT_TRUE(waitFor([&] { return appStoredEvents() == 3; })) << appStoredEvents();
        EXPECT_GE(appLogLines("app: ingest reason=signal"), 1) << "every event waited for a poll";
        // Only the first copy ever launched (its launch line went with a removed data folder).
        EXPECT_EQ(appLogLines("app: launch"), removed == data ? 0 : 1);
        terminate(first);
    }
}

// A logs folder that is a link takes no log: the program says so on standard
// error and writes nothing through the link.
TEST_F(ProgramEndToEndTest, ALogsFolderThatIsALinkIsSaidOnStandardError) {
    namespace fs = std::filesystem;
    const fs::path data = appDataFolder().toStdString();
    const fs::path elsewhere = dir.filePath("elsewhere").toStdString();
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, data / "logs");

    QProcess process;
    startApp(process);
    ASSERT_TRUE(process.waitForStarted(30'000));
    const std::string said = "Harkwell writes no log: " + (data / "logs").string() +
                             " is a symbolic link; Harkwell does not follow links in its data folder\n";
    std::string errors;
    EXPECT_TRUE(waitFor([&] {
        errors += process.readAllStandardError().toStdString();
        return errors.find(said) != std::string::npos && fs::exists(data / "spool" / "signal.sock");
    })) << errors;
    terminate(process);
    errors += process.readAllStandardError().toStdString();
    EXPECT_EQ(errors.find(said), errors.rfind(said)) << errors;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "something was written through the link";
}

}  // namespace
}  // namespace harkwell
