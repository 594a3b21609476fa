// Navigation on a real (private) X11 desktop: Xvfb with openbox and xterms.
// A hook event recorded inside an xterm carries its pseudo-terminal, and the
// jump activates exactly that xterm through EWMH; the global shortcut is a
// real key grab that xdotool presses; an editor's integrated terminal is
// reached through the extension's files and a stand-in editor executable.
//
// Its own main(): the desktop comes up before the QApplication, so Qt runs
// on xcb against it.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/AppTestSupport.h"
#include "app/platform/EwmhWindows.h"
#include "app/platform/X11GlobalHotKey.h"
#include "app/platform/X11JumpPlatform.h"
#include "app/testing/DesktopSession.h"

#include <xcb/xcb_keysyms.h>

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::AppFixture;
using testing::DesktopSession;
using testing::waitFor;
using R = TerminalJumpResult;

// Set by main once the test desktop is up; SetUp fails any test that runs without it.
DesktopSession* desktop = nullptr;
// Both paths come from the build directory macro.
const std::string hookProgram = HARKWELL_BINARY_DIR "/hook/harkwell-hook";
const std::string appProgram = HARKWELL_BINARY_DIR "/app/harkwell";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Strips only trailing newlines and spaces, enough for the single-line outputs of tty and echo.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Single quotes for sh, for the test's own paths.
std::string quoted(const std::string& text) {
    // Each embedded quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Combines a gtest fixture with AppFixture, which provides dir, paths, options, spool and
// logCount; base is that fixture's temporary folder.
class NavigationDesktopTest : public ::testing::Test, protected AppFixture {
protected:
    std::string base = dir.path().toStdString();

    void SetUp() override {
        ASSERT_TRUE(desktop);
        // Skipped instead of failed when the hook binary has not been built.
        if (!QFileInfo::exists(QString::fromStdString(hookProgram))) GTEST_SKIP() << "harkwell-hook is not built";
    }

    struct Terminal {
        // pid is the started terminal program's process, window its X window, and shell the pid of
        // the shell running inside it.
        pid_t pid = -1;
        unsigned long window = 0;
        std::string tty;  // pts/N of its shell
        int32_t shell = 0;
    };

    // An xterm (or `program`, an xterm under another name) titled `title`
    // whose shell records its terminal and pid, optionally runs the hook
    // with `payload`, then waits.
    Terminal openTerminal(const std::string& title, const std::optional<std::string>& payload,
                          const std::string& program = "xterm", const std::string& home = "") {
        // Counts across all tests, so the tag files of every terminal get distinct names.
        static int count = 0;
        const std::string tag = base + "/term-" + std::to_string(++count);
        // The shell writes its tty and pid, optionally runs the hook with the payload on stdin,
        // then touches the .done marker and execs sleep so the window stays open.
        std::string script = "tty > " + quoted(tag + ".tty") + "; echo $$ > " + quoted(tag + ".pid") + "; ";
        if (payload) {
            std::ofstream(tag + ".json") << *payload;
            // An empty home falls back to the fixture's home, so events reach the model started by
            // the test.
            script += quoted(hookProgram) + " --home " + quoted(home.empty() ? paths.home : home) +
                      " claude-code < " + quoted(tag + ".json") + "; ";
        }
        script += "touch " + quoted(tag + ".done") + "; exec sleep 600";
        Terminal t;
        t.pid = desktop->start({program, "-T", title, "-e", "sh", "-c", script});
        EXPECT_GT(t.pid, 0);
        std::vector<unsigned long> windows;
        // Waits for both the window with exactly this title and the .done marker, so the tty and
        // pid files are complete before they are read.
        EXPECT_TRUE(DesktopSession::waitUntil([&] {
            windows = desktop->windowsNamed("^" + title + "$");
            return !windows.empty() && fs::exists(tag + ".done");
        }, 20s)) << title;
        if (!windows.empty()) t.window = windows.front();
        t.tty = trimmed(readFile(tag + ".tty"));
        // Stripping "/dev/" leaves the "pts/N" form that the session snapshot carries.
        if (t.tty.starts_with("/dev/")) t.tty = t.tty.substr(5);
        t.shell = std::atoi(readFile(tag + ".pid").c_str());
        return t;
    }

    void activate(const Terminal& t) {
        // --sync waits for xdotool's own activation, and the poll below then confirms the desktop
        // reports it as active.
        ASSERT_EQ(desktop->run({"xdotool", "windowactivate", "--sync", std::to_string(t.window)}).status, 0);
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == t.window; }));
    }

    std::unique_ptr<AppModel> startModel() {
        // The real desktop jump platform and X11 global shortcut replace the fixture defaults;
        // opening the main window only counts.
        AppModelOptions o = options();
        o.jumpPlatform = makeDesktopJumpPlatform();
        o.hotKey = makeGlobalHotKey();
        auto model = std::make_unique<AppModel>(std::move(o));
        model->setOpenMainWindow([this] { ++mainWindowOpened; });
        // started turns true only after the launch ingest and the monitor, so tests start from a
        // loaded model.
        EXPECT_TRUE(waitFor([&] { return model->started(); }));
        return model;
    }

    std::optional<SessionSnapshot> session(AppModel& model, const std::string& id) {
        std::optional<SessionSnapshot> found;
        // Each check that misses asks for another ingest, so the hook's spooled event is picked up
        // without waiting for the monitor; the last match wins.
        waitFor([&] {
            for (const SessionSnapshot& s : model.sessions())
                if (s.key.sessionID == id) found = s;
            if (!found) model.ingestNow("test");
            return found.has_value();
        }, 20'000);
        return found;
    }

    R jump(AppModel& model, const SessionSnapshot& s) {
        bool done = false;
        // Waits for the completion of bringUp; a run with no recorded jump counts as
        // noTerminalRecorded.
        model.bringUp(s, [&] { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return model.terminalJump() ? model.terminalJump()->result : R::noTerminalRecorded();
    }

    static std::string payload(const std::string& session, const std::string& cwd) {
        // The session ID and folder are inserted as they are, so they must need no JSON escaping.
        return R"({"hook_event_name":"PermissionRequest","session_id":")" + session + R"(","cwd":")" + cwd +
               R"(","tool_name":"Bash"})";
    }

    // A waiting session without a terminal: each press reveals it.
    void ingestWaiting(AppModel& model) {
        // The event carries no terminal, so every shortcut press reveals this session in the app.
        spool(testing::hookEvent("w", EventCategory::attentionRequested, currentDate(), AttentionKind::input));
        ASSERT_TRUE(session(model, "w"));
    }

    int mainWindowOpened = 0;
};

TEST_F(NavigationDesktopTest, JumpActivatesExactlyTheSessionsXterm) {
    auto model = startModel();
    const std::string projectTwo = base + "/src/proj-two";
    fs::create_directories(projectTwo);
    // The second xterm's title names its project; the first's does not.
    Terminal one = openTerminal("harkwell-one", payload("one", base + "/src/elsewhere"));
    Terminal two = openTerminal("proj-two", payload("two", projectTwo));
    ASSERT_NE(one.window, two.window);
    ASSERT_TRUE(two.tty.starts_with("pts/")) << two.tty;
    ASSERT_NE(one.tty, two.tty);

    auto sessionTwo = session(*model, "two");
    ASSERT_TRUE(sessionTwo);
    EXPECT_EQ(sessionTwo->tty, two.tty);

    activate(one);
    EXPECT_EQ(jump(*model, *sessionTwo), R::broughtForward("XTerm", true, false));
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == two.window; }))
        << "active " << desktop->activeWindow() << ", wanted " << two.window;
    EXPECT_EQ(mainWindowOpened, 0);
    // The jump logs exactly one line naming the session, its tty and the result.
    EXPECT_EQ(logCount("app: jump to terminal session=claudeCode|two tty=" + two.tty + " result=brought-forward-window"),
              1);

    // No title names the first session's folder: its xterm still comes forward.
    auto sessionOne = session(*model, "one");
    ASSERT_TRUE(sessionOne);
    EXPECT_EQ(jump(*model, *sessionOne), R::broughtForward("XTerm", false, false));
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == one.window; }));

    // Closed: nothing runs on the terminal any more, and the main window takes over.
    desktop->stop(two.pid);
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return desktop->windowsNamed("^proj-two$").empty(); }));
    // With the xterm gone, the jump reports the missing terminal, the main window opens once, and
    // the session becomes the selection.
    EXPECT_EQ(jump(*model, *sessionTwo), R::tabNotFound(two.tty));
    EXPECT_EQ(mainWindowOpened, 1);
    EXPECT_EQ(model->selectedSessionID(), sessionTwo->id());
    desktop->stop(one.pid);
}

TEST_F(NavigationDesktopTest, EditorTerminalThroughTheExtensionFilesAndTheEditorsOwnExecutable) {
    // The "editor" owning the terminal: an xterm run under the name "code".
    const std::string editorDir = base + "/editor";
    fs::create_directories(editorDir);
    // The symlink makes the terminal's process run as "code" while it is still an xterm.
    fs::create_symlink("/usr/bin/xterm", editorDir + "/code");
    // The stand-in editor executable on a temporary PATH records its arguments.
    const std::string pathDir = base + "/path";
    fs::create_directories(pathDir);
    const std::string argsFile = base + "/editor-args";
    // The stub writes its arguments to a temporary file and renames it, so the test never reads a
    // half-written file.
    std::ofstream(pathDir + "/code") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                     << quoted(argsFile) << ".tmp && mv " << quoted(argsFile) << ".tmp "
                                     << quoted(argsFile) << "\n";
    ::chmod((pathDir + "/code").c_str(), 0755);
    // The stub sits first on PATH only while the model starts; the old PATH is restored right
    // after.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (pathDir + ":" + oldPath).c_str(), 1);
    auto model = startModel();
    ::setenv("PATH", oldPath.c_str(), 1);

    const std::string project = base + "/src/proj ed";
    fs::create_directories(project);
    Terminal editor = openTerminal("main.rs - proj ed", payload("ed", project), editorDir + "/code");
    auto s = session(*model, "ed");
    ASSERT_TRUE(s);

    // Without the extension's record the editor is only brought forward.
    EXPECT_EQ(jump(*model, *s), R::broughtForward("VS Code", true, true));
    // Without an extension record, no request folder is created.
    EXPECT_FALSE(fs::exists(paths.editorRequestsDirectory()));

    fs::create_directories(paths.editorsDirectory());
    // The record ties the editor's host pid and project folder to the shell pid of the terminal
    // inside it.
    std::ofstream(paths.editorsDirectory() + "/window-a.json")
        << R"({"hostPid": )" << editor.pid << R"(, "folders": [")" << project << R"("], "shellPids": [)"
        << editor.shell << "]}";
    EXPECT_EQ(jump(*model, *s), R::focusedEditorTerminal("VS Code"));
    EXPECT_EQ(model->terminalJump()->result.message(), "Brought up the session's terminal in VS Code.");
    std::vector<std::string> requests;
    for (const auto& entry : fs::directory_iterator(paths.editorRequestsDirectory()))
        requests.push_back(readFile(entry.path().string()));
    // Exactly one request is written, naming the terminal's shell pid.
    EXPECT_EQ(requests, std::vector<std::string>{"{\"shellPid\":" + std::to_string(editor.shell) + "}"});
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return fs::exists(argsFile); }));
    EXPECT_EQ(readFile(argsFile), project + "\n") << "one argument: the absolute folder";
    desktop->stop(editor.pid);
}

TEST_F(NavigationDesktopTest, ShortcutIsAKeyGrabThatXdotoolPresses) {
    auto model = startModel();
    EXPECT_TRUE(model->hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=true"), 1);
    // Counts the log lines written for each handled press.
    auto presses = [&] { return logCount("app: next waiting agent session="); };
    ingestWaiting(*model);
    auto press = [&](const std::string& keys) {
        ASSERT_EQ(desktop->run({"xdotool", "key", keys}).status, 0);
    };

    // Ctrl+Alt+K is the controlOptionK choice named in the log line checked above.
    press("ctrl+alt+k");
    EXPECT_TRUE(waitFor([&] { return presses() == 1; }, 10'000));
    // CapsLock on changes nothing.
    press("Caps_Lock");
    press("ctrl+alt+k");
    EXPECT_TRUE(waitFor([&] { return presses() == 2; }, 10'000));
    press("Caps_Lock");

    model->setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_TRUE(model->hotKeyRegistered());
    // The old keys are pressed first; only the new Alt+Super+J press may raise the count to 3.
    press("ctrl+alt+k");
    press("alt+super+j");
    EXPECT_TRUE(waitFor([&] { return presses() == 3; }, 10'000));
    QTest::qWait(200);
    EXPECT_EQ(presses(), 3) << "the old shortcut no longer fires";

    // With the shortcut off, the press must leave the count at 3.
    model->setNextWaitingHotKey(HotKeyChoice::off);
    press("alt+super+j");
    QTest::qWait(300);
    EXPECT_EQ(presses(), 3);
}

TEST_F(NavigationDesktopTest, ShortcutHeldByAnotherClientIsNotRegistered) {
    int screen = 0;
    // A second X connection acts as another client that competes for the same key.
    xcb_connection_t* other = xcb_connect(nullptr, &screen);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0x006b);  // k
    ASSERT_TRUE(codes);
    const xcb_keycode_t k = codes[0];
    std::free(codes);
    xcb_key_symbols_free(symbols);
    // Another client holds Ctrl+Alt+K, and only with NumLock (Mod2) on.
    const uint16_t withNumLock = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2;
    ASSERT_EQ(xcb_request_check(other, xcb_grab_key_checked(other, 1, root, withNumLock, k, XCB_GRAB_MODE_ASYNC,
                                                            XCB_GRAB_MODE_ASYNC)),
              nullptr);

    auto model = startModel();
    EXPECT_FALSE(model->hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=false"), 1);
    // The variants we did get were given back: the other client can take them.
    const uint16_t plain = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    // Only if the app gave back its partial grabs can this client grab these variants itself.
    for (uint16_t variant : {plain, static_cast<uint16_t>(plain | XCB_MOD_MASK_LOCK)}) {
        xcb_generic_error_t* error = xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, variant, k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        EXPECT_EQ(error, nullptr) << "a partial grab was left behind";
        std::free(error);
        xcb_ungrab_key(other, k, root, variant);
    }
    // A different shortcut registers even while Ctrl+Alt+K is held.
    model->setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_TRUE(model->hotKeyRegistered());

    // Released by the other client, it registers again.
    xcb_ungrab_key(other, k, root, withNumLock);
    xcb_flush(other);
    model->setNextWaitingHotKey(HotKeyChoice::controlOptionK);
    EXPECT_TRUE(model->hotKeyRegistered());
    // Still one line with "true": the earlier attempt logged "false".
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=true"), 1);
    xcb_disconnect(other);
}

TEST_F(NavigationDesktopTest, RealAppJumpsOnTheShortcut) {
    if (!QFileInfo::exists(QString::fromStdString(appProgram))) GTEST_SKIP() << "harkwell is not built";
    // The real binary keeps its data under the desktop session's home, where the log is read from.
    const std::string home = desktop->home();
    const std::string data = home + "/.local/share/Harkwell";
    const std::string log = data + "/logs/app.log";
    pid_t app = desktop->start({appProgram}, {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_GT(app, 0);
    ASSERT_TRUE(DesktopSession::waitUntil(
        [&] { return readFile(log).find("app: shortcut controlOptionK registered=true") != std::string::npos; }, 30s))
        << readFile(log);

    const std::string project = base + "/src/real-proj";
    fs::create_directories(project);
    Terminal quiet = openTerminal("harkwell-quiet", std::nullopt);
    // The hook gets the app's data folder as its home, so the event reaches the running binary and
    // not the fixture.
    Terminal agent = openTerminal("real-proj", payload("real", project), "xterm", data);
    ASSERT_TRUE(DesktopSession::waitUntil(
        [&] { return readFile(log).find("app: ingest reason=") != std::string::npos; }, 30s));
    // The quiet xterm is made active first, so the shortcut's jump has to move the focus.
    activate(quiet);

    ASSERT_EQ(desktop->run({"xdotool", "key", "ctrl+alt+k"}).status, 0);
    const std::string line = "app: jump to terminal session=claudeCode|real tty=" + agent.tty +
                             " result=brought-forward-window";
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return readFile(log).find(line) != std::string::npos; }, 20s))
        << readFile(log);
    EXPECT_NE(readFile(log).find("app: next waiting agent session=claudeCode|real"), std::string::npos);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == agent.window; }));
    EXPECT_EQ(desktop->stop(app), 0);
    desktop->stop(agent.pid);
    desktop->stop(quiet.pid);
}

}  // namespace
}  // namespace harkwell

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no desktop.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir folder;
    // The desktop comes up in a temporary folder before the QApplication; exportToProcess points
    // the environment at it and xcb is forced.
    harkwell::testing::DesktopSession session(folder.path().toStdString(), {.windowManager = true});
    if (!session.ok()) {
        std::fprintf(stderr, "test desktop: %s\n", session.error().c_str());
        return 1;
    }
    session.exportToProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // Published only after the desktop came up, so SetUp can rely on it.
    harkwell::desktop = &session;
    return RUN_ALL_TESTS();
}
