/*
 * Drives TerminalJumper against a fake process table and a fake platform that writes each desktop
 * request to a journal, checking for each scenario the result, the journal, whether it counts as
 * reached, and how many editor request files were left behind. World builds the same process tree
 * and a fresh temporary folder for each case, and its jump helper uses an inline executor so that
 * done fires before jump returns. Further tests check that the request file exists before the
 * editor is opened, the fallback when the request folder cannot be created, that process lookups
 * and window confirmation run off the calling thread, and each result's log code and message.
 */
#include "core/terminal/TerminalJumper.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"
#include "core/terminal/FakeJumpPlatform.h"
#include "core/terminal/FakeProcessTable.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::FakeJumpPlatform;
using testing::FakeProcessTable;
using testing::InlineExecutor;
using testing::TempFolder;
using testing::ThreadExecutor;
using R = TerminalJumpResult;

// A clock with a fixed reading, handed to the jumper as Setup's clock for the request files it
// writes.
class FixedClock final : public Clock {
public:
    Date now() const override { return at; }
    Date at = currentDate();
};

// A terminal app (500) with one tab on ttys003: login 600, shell 601, agent
// 700. The host chain is that app alone, since its parent is process 1.
struct World {
    // Each World owns its own temporary folder, so the editor records, the request files and the
    // project folder never leak between rows.
    TempFolder data;
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    std::shared_ptr<FakeJumpPlatform> platform = std::make_shared<FakeJumpPlatform>();
    // The project's last component, proj, is what the window-title rows match against; the home
    // folder passed to the jumper is data/home, one of its ancestors.
    std::string project = data / "home/src/proj";

    World() {
        processes->add(500, 1, std::nullopt, "Terminal");
        processes->add(600, 500, "ttys003", "login");
        processes->add(601, 600, "ttys003", "zsh");
        processes->add(700, 601, "ttys003", "claude");
        // The project folder has to exist, because the jumper stats an editor's target and only a
        // path that exists is passed on to open.
        fs::create_directories(project);
    }

    std::string editors() const { return data / "editors"; }
    std::string requests() const { return data / "editors/requests"; }

    // A live editor window record listing `shell`.
    void editorRecord(int32_t shell, std::optional<std::string> appName = std::nullopt) {
        fs::create_directories(editors());
        // hostPid is this test process's own pid, which is running; shellPids always holds 5 plus
        // the given shell, so only the second entry decides whether the record owns a shell on
        // ttys003.
        std::string record = R"({"hostPid": )" + std::to_string(::getpid()) + R"(, "folders": [")" + project +
                             R"("], "shellPids": [5, )" + std::to_string(shell) + "]" +
                             (appName ? R"(, "appName": ")" + *appName + "\"" : std::string()) + "}";
        // Every call writes the same file name, so a second call replaces the first record.
        std::ofstream(editors() + "/window-1.json") << record;
    }

    // The braces fill Setup in field order: platform, process table, executor, editors folder,
    // requests folder, clock, home folder.
    TerminalJumper jumper(JumpExecutor& executor) {
        return TerminalJumper({platform, processes, &executor, editors(), requests(),
                               std::make_shared<FixedClock>(), data / "home"});
    }

    // The lambda captures locals by reference; this holds only because done has already run by the
    // time jump returns, and EXPECT_EQ(calls, 1) checks it ran exactly once.
    std::optional<R> jump(std::optional<std::string> tty, std::optional<std::string> folder) {
        InlineExecutor executor;
        std::optional<R> result;
        int calls = 0;
        jumper(executor).jump(tty, folder, [&](R r) {
            ++calls;
            result = r;
        });
        EXPECT_EQ(calls, 1);
        return result;
    }

    // Returns 0 when the requests folder was never created, which is how rows that never reach an
    // editor expect it to be.
    size_t requestFiles() const {
        if (!fs::exists(requests())) return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(requests()), fs::directory_iterator()));
    }
};

// Each row sets up the fakes, jumps with the project as folder, and compares the result and the
// journal with the project path masked.
TEST(TerminalJumper, EveryOutcome) {
    struct Row {
        const char* name;
        std::function<void(World&)> arrange;
        std::optional<std::string> tty;
        R expected;
        std::vector<std::string> journal;
    };
    const std::string path = "ttys003";
    // Making process 500 a terminal app narrows the candidates to that one app, so any other
    // running terminals are never asked.
    auto terminalHost = [](World& w) { w.platform->addApp(500, "Terminal").terminal = TerminalApp::terminal; };
    auto editorHost = [](World& w) { w.platform->addApp(500, "VS Code").editor = EditorBridge::editors()[0]; };
    const std::vector<Row> rows = {
        // Reached.
        {"host terminal app finds the tab",
         [&](World& w) {
             terminalHost(w);
             w.platform->runningTerminals = {TerminalApp::iTerm2, TerminalApp::terminal};
             // A script entry pairs an optional error with an answer; the answer found is the only
             // one that ends the jump as focused.
             w.platform->scripts[TerminalApp::terminal] = {std::nullopt, "found"};
         },
         path, R::focused(TerminalApp::terminal), {"permission:terminal", "script:terminal"}},
        {"editor shows the session's terminal",
         [&](World& w) {
             editorHost(w);
             // Pid 601 is the shell on ttys003, so the record owns the session's terminal and the
             // only desktop request is opening the project folder.
             w.editorRecord(601);
         },
         path, R::focusedEditorTerminal("VS Code"), {"open:500:<project>"}},
        {"other app, window naming the project",
         [](World& w) {
             w.platform->addApp(500, "XTerm");
             // The second title names proj, so index 1 is raised, confirmed and then activated as
             // the raised window.
             w.platform->titles[500] = {"notes - src", "zsh - proj"};
         },
         path, R::broughtForward("XTerm", true, false), {"raise:500:1", "confirm:500:1", "activate:500:raised"}},
        {"other app, no window naming the project",
         [](World& w) {
             // An app with no name is reported as The app; the title zsh does not name the
             // project, so only the app is activated.
             w.platform->addApp(500, std::nullopt);
             w.platform->titles[500] = {"zsh"};
         },
         path, R::broughtForward("The app", false, false), {"activate:500", "confirm:500"}},
        {"editor without a record for this shell",
         [&](World& w) {
             editorHost(w);
             // Shell 999 is not on ttys003, so no record owns the terminal and the jump falls back
             // to bringing the editor forward, with isEditor still true.
             w.editorRecord(999);
         },
         path, R::broughtForward("VS Code", false, true), {"activate:500", "confirm:500"}},
        {"the window found could not be raised",
         [](World& w) {
             w.platform->addApp(500, "XTerm");
             w.platform->titles[500] = {"proj"};
             // raiseWindow reports failure, so the window is never confirmed and the app is
             // activated directly, with matchedWindow false.
             w.platform->raiseSucceeds = false;
         },
         path, R::broughtForward("XTerm", false, false), {"raise:500:0", "activate:500", "confirm:500"}},
        {"the window manager ignores the raise but activates the app",
         [](World& w) {
             w.platform->addApp(500, "XTerm");
             w.platform->titles[500] = {"notes - src", "zsh - proj"};
             // The raise is accepted but never confirmed, so the jump falls back to activating the
             // app, which is confirmed and reported without a matched window.
             w.platform->raiseHonoured = false;
         },
         path, R::broughtForward("XTerm", false, false),
         {"raise:500:1", "confirm:500:1", "activate:500", "confirm:500"}},
        {"no host app; the second running terminal app finds the tab",
         [](World& w) {
             w.platform->runningTerminals = {TerminalApp::iTerm2, TerminalApp::ghostty};
             // -1743 is the jumper's refusal code, so the first app is recorded as denied, yet the
             // second app's found answer still wins the jump.
             w.platform->permissions[TerminalApp::iTerm2] = -1743;
             w.platform->scripts[TerminalApp::ghostty] = {std::nullopt, "found"};
         },
         path, R::focused(TerminalApp::ghostty), {"permission:iTerm2", "permission:ghostty", "script:ghostty"}},
        // Missed.
        {"host terminal app has no such tab",
         [&](World& w) {
             terminalHost(w);
             // With no script set for this app, the run ends without an error or a found answer,
             // and with no failure recorded the jump reports the tab as not found.
             w.platform->runningTerminals = {TerminalApp::terminal};
         },
         path, R::tabNotFound("ttys003"), {"permission:terminal", "script:terminal"}},
        {"first failure wins over later ones",
         [](World& w) {
             w.platform->runningTerminals = {TerminalApp::iTerm2, TerminalApp::terminal, TerminalApp::ghostty};
             w.platform->permissions[TerminalApp::iTerm2] = -1743;
             // Every candidate is tried after a failure, but only the first recorded one, the
             // denial, is reported; the later script error is dropped.
             w.platform->scripts[TerminalApp::terminal] = {ScriptError{-1708, "boom"}, std::nullopt};
         },
         path, R::automationDenied(TerminalApp::iTerm2),
         {"permission:iTerm2", "permission:terminal", "script:terminal", "permission:ghostty", "script:ghostty"}},
        {"other permission codes fail with the code",
         [](World& w) {
             w.platform->runningTerminals = {TerminalApp::terminal};
             // A permission code other than the refusal code becomes failed with the number in its
             // detail, and the script is never run.
             w.platform->permissions[TerminalApp::terminal] = -600;
         },
         path, R::failed(TerminalApp::terminal, "permission check returned -600"), {"permission:terminal"}},
        {"a script error without a message names its number",
         [](World& w) {
             w.platform->runningTerminals = {TerminalApp::iTerm2};
             // A script error without a brief message is described by its number.
             w.platform->scripts[TerminalApp::iTerm2] = {ScriptError{5, std::nullopt}, std::nullopt};
         },
         path, R::failed(TerminalApp::iTerm2, "error 5"), {"permission:iTerm2", "script:iTerm2"}},
        {"a refused script counts as denied",
         [](World& w) {
             w.platform->runningTerminals = {TerminalApp::ghostty};
             // The refusal code from the script itself is reported as denied even though the
             // permission check returned 0.
             w.platform->scripts[TerminalApp::ghostty] = {ScriptError{-1743, "no"}, std::nullopt};
         },
         path, R::automationDenied(TerminalApp::ghostty), {"permission:ghostty", "script:ghostty"}},
        {"no terminal recorded", [](World&) {}, std::nullopt, R::noTerminalRecorded(), {}},
        {"a recorded name outside the rule", [](World&) {}, std::string("ttys003\"; beep"), R::noTerminalRecorded(),
         {}},
        {"nothing to bring forward", [](World&) {}, path, R::noSupportedTerminalRunning(), {}},
        {"nothing runs on the terminal any more", [](World&) {}, std::string("ttys009"), R::tabNotFound("ttys009"),
         {}},
        {"this display cannot activate windows",
         [](World& w) {
             // choose stops before it looks up a host app, so the journal stays empty even though
             // an app is set up.
             w.platform->activationAvailable = false;
             w.platform->addApp(500, "XTerm");
         },
         path, R::noSupportedTerminalRunning(true), {}},
        {"the window manager ignores the raise and the activation",
         [](World& w) {
             w.platform->addApp(500, "XTerm");
             w.platform->titles[500] = {"zsh - proj"};
             w.platform->raiseHonoured = false;
             // Neither the raised window nor the app is confirmed, so the jump reports that
             // nothing could be brought forward on this display.
             w.platform->activationHonoured = false;
         },
         path, R::noSupportedTerminalRunning(true), {"raise:500:0", "confirm:500:0", "activate:500", "confirm:500"}},
        {"the window manager ignores the activation of an app",
         [&](World& w) {
             editorHost(w);
             // With no record, the editor goes through bringForward; no titles are set, so only
             // the activation is tried, and it is not confirmed.
             w.platform->activationHonoured = false;
         },
         path, R::noSupportedTerminalRunning(true), {"activate:500", "confirm:500"}},
        {"inside tmux",
         [](World& w) {
             // Renaming the host process puts a tmux server in the chain, so the jump ends before
             // the host app or any running terminal is consulted.
             w.processes->table[500].name = "tmux: server";
             w.platform->addApp(500, "tmux");
             w.platform->runningTerminals = {TerminalApp::terminal};
         },
         path, R::insideTmux(), {}},
    };

    // A fresh World per row keeps the fakes' journals and the request folders separate.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        row.arrange(world);
        auto result = world.jump(row.tty, world.project);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, row.expected);
        std::vector<std::string> journal;
        for (std::string entry : world.platform->journal) {
            // The temporary folder changes from run to run, so the project path inside a journal
            // entry is replaced with a fixed marker.
            if (auto at = entry.find(world.project); at != std::string::npos) entry.replace(at, world.project.size(), "<project>");
            journal.push_back(entry);
        }
        EXPECT_EQ(journal, row.journal);
        // Reached is worked out again from the expected kind, so a change to reached() in the
        // result type shows up here.
        const bool reached = row.expected.kind == R::Kind::focused ||
                             row.expected.kind == R::Kind::focusedEditorTerminal ||
                             row.expected.kind == R::Kind::broughtForward;
        EXPECT_EQ(result->reached(), reached);
        if (row.expected.kind == R::Kind::noTerminalRecorded) {
            // A tty name that fails sanitizing is rejected before any lookup, so the fake must not
            // count a single process-table query.
            EXPECT_EQ(world.processes->processQueries + world.processes->otherQueries, 0) << "no process queried";
        }
        // Exactly one request file exists only when the editor was asked to show its terminal;
        // every other outcome must leave none.
        EXPECT_EQ(world.requestFiles(), row.expected.kind == R::Kind::focusedEditorTerminal ? 1u : 0u);
    }
}

// The hook runs when the open request is journaled and checks that, at that moment, one request
// file already holds the shell pid.
TEST(TerminalJumper, EditorRequestIsOnDiskBeforeTheEditorOpens) {
    World world;
    world.platform->addApp(500, std::nullopt).editor = EditorBridge::editors()[2];
    // Pid 700 is the agent on ttys003; the jumper collects every pid on the terminal, so a record
    // listing it is matched too.
    world.editorRecord(700, "Cursor");
    std::string opened;
    world.platform->onEntry = [&](const std::string& entry) {
        if (!entry.starts_with("open:")) return;
        opened = entry;
        ASSERT_EQ(world.requestFiles(), 1u);
        for (const auto& file : fs::directory_iterator(world.requests())) {
            std::ifstream in(file.path());
            // The request file's content is exactly the JSON object naming the shell pid, with
            // nothing else in it.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"shellPid\":700}");
        }
    };
    // Without a name of its own, the editor is named by its record.
    EXPECT_EQ(world.jump("ttys003", std::nullopt), R::focusedEditorTerminal("Cursor"));
    // With no name on the app, the result takes the record's appName, and the project folder,
    // which exists, is what gets opened.
    EXPECT_EQ(opened, "open:500:" + world.project);

    // A record without a name and an editor without one: "The editor". A
    // target that does not exist, or is relative, is not handed to the editor.
    for (std::string target : {world.data / "gone", std::string("relative/dir"), std::string("--new-window")}) {
        World other;
        other.platform->addApp(500, std::nullopt).editor = EditorBridge::editors()[0];
        other.project = target;
        other.editorRecord(601);
        // Neither the app nor the record has a name, so the result falls back to The editor.
        EXPECT_EQ(other.jump("ttys003", std::nullopt), R::focusedEditorTerminal("The editor"));
        EXPECT_EQ(other.platform->journal, (std::vector<std::string>{"open:500:-"})) << target;
    }
}

TEST(TerminalJumper, UnwritableRequestFolderFallsBackToBringingTheEditorForward) {
    World world;
    world.platform->addApp(500, "VS Code").editor = EditorBridge::editors()[0];
    world.editorRecord(601);
    // A plain file sits where the requests folder should be, so the request cannot be written and
    // the jump brings the editor forward instead.
    std::ofstream(world.requests()) << "a file where the folder should be";
    EXPECT_EQ(world.jump("ttys003", world.project), R::broughtForward("VS Code", false, true));
}

// Tests the walk itself: wraps the fake to see which thread asks.
class ThreadRecordingTable final : public ProcessTable {
public:
    explicit ThreadRecordingTable(std::shared_ptr<FakeProcessTable> inner) : inner_(std::move(inner)) {}
    // The comma operator records the calling thread and then returns the inner table's answer
    // unchanged.
    std::optional<ProcessInfo> process(int32_t pid) const override { return note(), inner_->process(pid); }
    std::vector<ProcessPair> processes(DeviceNumber d) const override { return note(), inner_->processes(d); }
    std::optional<DeviceNumber> deviceNumber(std::string_view n) const override {
        return note(), inner_->deviceNumber(n);
    }
    std::optional<std::string> deviceName(DeviceNumber d) const override { return note(), inner_->deviceName(d); }
    // Queries may come from executor threads, so the set of thread ids is guarded by this mutex.
    mutable std::mutex mutex;
    mutable std::set<std::thread::id> threads;

private:
    void note() const {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    }
    std::shared_ptr<FakeProcessTable> inner_;
};

// A threaded executor runs the work on another thread and holds the continuations until drain, so
// the result stays empty until then.
TEST(TerminalJumper, ProcessTableIsNeverAskedOnTheCallingThread) {
    World world;
    world.platform->addApp(500, "VS Code").editor = EditorBridge::editors()[0];
    world.editorRecord(601);
    auto table = std::make_shared<ThreadRecordingTable>(world.processes);
    ThreadExecutor executor;
    TerminalJumper jumper({world.platform, table, &executor, world.editors(), world.requests(),
                           std::make_shared<FixedClock>(), world.data / "home"});
    std::optional<R> result;
    jumper.jump("ttys003", world.project, [&](R r) { result = r; });
    EXPECT_FALSE(result) << "the result waits for the main thread";
    executor.drain();
    EXPECT_EQ(result, R::focusedEditorTerminal("VS Code"));
    ASSERT_FALSE(table->threads.empty());
    // At least one process query happened, and none came from the thread that called jump.
    EXPECT_FALSE(table->threads.contains(std::this_thread::get_id()));
}

TEST(TerminalJumper, WindowManagerIsWaitedForOffTheCallingThread) {
    World world;
    world.platform->addApp(500, "XTerm");
    // The only title names proj, so window 0 is raised and then confirmed on the executor's
    // thread.
    world.platform->titles[500] = {"proj"};
    ThreadExecutor executor;
    std::optional<R> result;
    world.jumper(executor).jump("ttys003", world.project, [&](R r) { result = r; });
    executor.drain();
    EXPECT_EQ(result, R::broughtForward("XTerm", true, false));
    EXPECT_EQ(world.platform->journal, (std::vector<std::string>{"raise:500:0", "confirm:500:0", "activate:500:raised"}));
    ASSERT_FALSE(world.platform->confirmThreads.empty());
    EXPECT_FALSE(world.platform->confirmThreads.contains(std::this_thread::get_id()));
}

TEST(TerminalJumpResult, CodesAndMessages) {
    struct Row {
        R result;
        const char* code;
        const char* message;
    };
    // Each row pairs a result with its expected log code and message, covering every kind and each
    // branch inside broughtForward, failed and noSupportedTerminalRunning.
    const Row rows[] = {
        {R::focused(TerminalApp::iTerm2), "focused-iTerm2", "Brought the session's iTerm2 tab forward."},
        {R::focusedEditorTerminal("Cursor"), "focused-editor-terminal", "Brought up the session's terminal in Cursor."},
        // An editor's name from its extension's record is outside text: it cannot reorder the message.
        {R::focusedEditorTerminal("Cur\u202Erosx"), "focused-editor-terminal",
         "Brought up the session's terminal in Currosx."},
        {R::broughtForward("VS Code", true, true), "brought-forward-window",
         "Brought VS Code forward. Install the Harkwell extension in VS Code to land in the session's exact terminal."},
        {R::broughtForward("VS Code", false, true), "brought-forward-app",
         "Brought VS Code forward. Install the Harkwell extension in VS Code to land in the session's exact terminal."},
        {R::broughtForward("XTerm", true, false), "brought-forward-window",
         "Brought up this project's XTerm window. Harkwell can't select the tab inside XTerm."},
        {R::broughtForward("XTerm", false, false), "brought-forward-app",
         "Brought XTerm forward. None of its window titles names this project's folder."},
        {R::tabNotFound("pts/3"), "tab-not-found", "No open terminal is using pts/3. It may have been closed."},
        {R::automationDenied(TerminalApp::terminal), "automation-denied-terminal",
         "Harkwell isn't allowed to control Terminal. Turn it on in system settings › Privacy & Security › "
         "Automation."},
        {R::failed(TerminalApp::ghostty, "error 5"), "failed-ghostty",
         "Ghostty couldn't be asked for its tabs: error 5. Jump to Terminal needs Ghostty 1.4 or later."},
        {R::failed(TerminalApp::iTerm2, "timed out"), "failed-iTerm2", "iTerm2 couldn't be asked for its tabs: timed out"},
        {R::noTerminalRecorded(), "no-terminal-recorded",
         "This session didn't report a terminal, so there's no tab to bring forward."},
        {R::noSupportedTerminalRunning(), "no-supported-terminal-running",
         "The session's terminal isn't in a window Harkwell can bring forward."},
        {R::noSupportedTerminalRunning(true), "no-supported-terminal-running",
         "The session's terminal couldn't be brought forward on this display."},
        {R::insideTmux(), "inside-tmux", "This session runs inside tmux, which Jump to Terminal doesn't support yet."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.result.logCode(), row.code);
        EXPECT_EQ(row.result.message(), row.message);
    }
}

}  // namespace
}  // namespace harkwell
