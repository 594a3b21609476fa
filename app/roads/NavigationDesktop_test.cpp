// Navigation on a real (private) X11 desktop: Xvfb with openbox and xterms.
// A hook event recorded inside an xterm carries its pseudo-terminal, and the
// jump activates exactly that xterm through EWMH (and says so only once the
// window manager did); the global shortcut is a real key grab that xdotool
// presses; an editor's integrated terminal is reached through the
// extension's files and a stand-in editor executable.
//
// Its own main(): the desktop comes up before the QApplication, so Qt runs
// on xcb against it.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Navigation.h"
#include "app/model/AppTestSupport.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/platform/EwmhWindows.h"
#include "app/platform/X11GlobalHotKey.h"
#include "app/platform/X11JumpPlatform.h"
#include "app/platform/X11TextProperty.h"
#include "app/testing/DesktopPrograms.h"
#include "app/testing/DesktopSession.h"

#include <xcb/xcb_keysyms.h>

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::AppFixture;
using testing::AppProcess;
using testing::DesktopSession;
using testing::readTextFile;
using testing::shellQuoted;
using testing::TerminalWindow;
using testing::withoutLineEnd;
using testing::writeProgram;
using testing::waitFor;
using R = TerminalJumpResult;

DesktopSession* desktop = nullptr;
const std::string hookProgram = HARKWELL_BINARY_DIR "/hook/harkwell-hook";
const std::string appProgram = HARKWELL_BINARY_DIR "/app/harkwell";

// A positive signal that the app has handled every X event the server sent
// it so far, and run what those queued: a property change on a window of its
// own reaches the app's connection after them, and its handler queues the
// signal behind their work.
class XEventBarrier final : public QAbstractNativeEventFilter {
public:
    XEventBarrier() : x_(qtX11Connection()) {
        window_ = xcb_generate_id(x_.connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x_.connection, XCB_COPY_FROM_PARENT, window_, x_.root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        atom_ = internAtom(x_.connection, "HARKWELL_TEST_BARRIER");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~XEventBarrier() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_destroy_window(x_.connection, window_);
        xcb_flush(x_.connection);
    }
    XEventBarrier(const XEventBarrier&) = delete;
    XEventBarrier& operator=(const XEventBarrier&) = delete;

    // Call it once whatever ran before (xdotool) has returned.
    bool pass() {
        const uint32_t mark = ++sent_;
        xcb_change_property(x_.connection, XCB_PROP_MODE_REPLACE, window_, atom_, XCB_ATOM_CARDINAL, 32, 1, &mark);
        xcb_flush(x_.connection);
        return waitFor([&] { return *reached_ == mark; }, 10'000);
    }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (notify->window != window_ || notify->atom != atom_) return false;
        // Queued, as the hot key queues its action.
        QTimer::singleShot(0, QCoreApplication::instance(), [reached = reached_, mark = sent_] { *reached = mark; });
        return true;
    }

    X11Connection x_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t atom_ = XCB_NONE;
    uint32_t sent_ = 0;
    std::shared_ptr<uint32_t> reached_ = std::make_shared<uint32_t>(0);
};

class NavigationDesktopTest : public ::testing::Test, protected AppFixture {
protected:
    std::string base = dir.path().toStdString();

    void SetUp() override {
        ASSERT_TRUE(desktop);
        if (!QFileInfo::exists(QString::fromStdString(hookProgram))) GTEST_SKIP() << "harkwell-hook is not built";
    }

    // An xterm (or `program`, an xterm under another name) titled `title`
    // that optionally runs the hook with `payload`, then waits.
    TerminalWindow openTerminal(const std::string& title, const std::optional<std::string>& payload,
                                const std::string& program = "xterm", const std::string& home = "") {
        static int count = 0;
        std::string command;
        if (payload) {
            const std::string file = base + "/payload-" + std::to_string(++count) + ".json";
            std::ofstream(file) << *payload;
            command = shellQuoted(hookProgram) + " --home " + shellQuoted(home.empty() ? paths.home : home) +
                      " claude-code < " + shellQuoted(file);
        }
        TerminalWindow t = testing::openTerminal(*desktop, title, command, program);
        EXPECT_TRUE(t.ok()) << title << ": window " << t.window << " tty '" << t.tty << "'";
        return t;
    }

    // The xterm titled `title` in which session `id` runs, in the project folder src/<folder>.
    TerminalWindow openAgent(const std::string& title, const std::string& id, const std::string& folder) {
        const std::string project = base + "/src/" + folder;
        fs::create_directories(project);
        return openTerminal(title, payload(id, project));
    }

    void activate(const TerminalWindow& t) {
        ASSERT_EQ(desktop->run({"xdotool", "windowactivate", "--sync", std::to_string(t.window)}).status, 0);
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == t.window; }));
    }

    std::unique_ptr<AppModel> startModel() {
        AppModelOptions o = options();
        o.jumpPlatform = makeDesktopJumpPlatform();
        o.hotKey = makeGlobalHotKey();
        auto model = std::make_unique<AppModel>(std::move(o));
        model->setOpenMainWindow([this] { ++mainWindowOpened; });
        EXPECT_TRUE(waitFor([&] { return model->started(); }));
        return model;
    }

    std::optional<SessionSnapshot> session(AppModel& model, const std::string& id) {
        std::optional<SessionSnapshot> found;
        waitFor([&] {
            for (const SessionSnapshot& s : model.sessions().stored())
                if (s.key.sessionID == id) found = s;
            if (!found) model.ingestNow("test");
            return found.has_value();
        }, 20'000);
        return found;
    }

    R jump(AppModel& model, const SessionSnapshot& s) {
        bool done = false;
        model.navigation().bringUp(s, [&] { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return model.navigation().terminalJump() ? model.navigation().terminalJump()->result : R::noTerminalRecorded();
    }

    static std::string payload(const std::string& session, const std::string& cwd) {
        return R"({"hook_event_name":"PermissionRequest","session_id":")" + session + R"(","cwd":")" + cwd +
               R"(","tool_name":"Bash"})";
    }

    // The window no longer takes the input focus (ICCCM input hint off, and
    // xterm offers no WM_TAKE_FOCUS), so the window manager refuses to make
    // it active. Checked: the change is on the server before any later
    // request, so openbox sees it before it sees the jump's.
    static void refuseFocus(unsigned long window) {
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        X11Property hints;
        ASSERT_TRUE(readProperty(x, static_cast<xcb_window_t>(window), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints));
        std::vector<uint32_t> fields = hints.values32();
        fields.resize(9, 0);
        fields[0] |= 1;  // InputHint
        fields[1] = 0;   // input: False
        EXPECT_EQ(xcb_request_check(x, xcb_change_property_checked(x, XCB_PROP_MODE_REPLACE,
                                                                   static_cast<xcb_window_t>(window), XCB_ATOM_WM_HINTS,
                                                                   XCB_ATOM_WM_HINTS, 32, 9, fields.data())),
                  nullptr);
        xcb_disconnect(x);
    }

    // A waiting session without a terminal: each press reveals it.
    void ingestWaiting(AppModel& model) {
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
    TerminalWindow one = openTerminal("harkwell-one", payload("one", base + "/src/elsewhere"));
    TerminalWindow two = openTerminal("proj-two", payload("two", projectTwo));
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
    EXPECT_EQ(logCount("app: jump to terminal session=claudeCode|two tty=" + two.tty + " result=brought-forward-window"),
              1);

    // No title names the first session's folder: its xterm still comes forward.
    auto sessionOne = session(*model, "one");
    ASSERT_TRUE(sessionOne);
    EXPECT_EQ(jump(*model, *sessionOne), R::broughtForward("XTerm", false, false));
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == one.window; }));

    // Closed: nothing runs on the terminal any more, and the main window takes over.
    desktop->stop(two.pid);
    // Its shell leaves the terminal on the hang-up a moment after the window
    // goes; until then the terminal still has a process to bring forward.
    ASSERT_TRUE(DesktopSession::waitUntil(
        [&] { return desktop->windowsNamed("^proj-two$").empty() && ::kill(two.shell, 0) != 0; }));
    const R closed = jump(*model, *sessionTwo);
    // The system hands a freed terminal number to the next terminal at once;
    // when one opened meanwhile on another test's display, its processes run
    // on the number but no window here hosts them.
    EXPECT_TRUE(closed == R::tabNotFound(two.tty) || closed == R::noSupportedTerminalRunning()) << closed.logCode();
    EXPECT_EQ(mainWindowOpened, 1);
    EXPECT_EQ(model->navigation().selectedSessionID(), sessionTwo->id());
    desktop->stop(one.pid);
}

TEST_F(NavigationDesktopTest, JumpPicksTheXtermWhoseCompoundTextTitleNamesTheProject) {
    auto model = startModel();
    // An em dash is beyond Latin-1, so xterm writes this title as COMPOUND_TEXT.
    const std::string title = "dash-proj \u2014 agent";
    TerminalWindow agent = openAgent(title, "dash", "dash-proj");
    TerminalWindow other = openTerminal("harkwell-other", std::nullopt);
    ASSERT_TRUE(agent.ok() && other.ok());
    ASSERT_NE(desktop->windowProperty(agent.window, "WM_NAME").find("WM_NAME(COMPOUND_TEXT)"), std::string::npos)
        << desktop->windowProperty(agent.window, "WM_NAME");
    EXPECT_EQ(EwmhWindows(qtX11Connection()).title(static_cast<xcb_window_t>(agent.window)), title);

    auto s = session(*model, "dash");
    ASSERT_TRUE(s);
    activate(other);
    const R result = jump(*model, *s);
    EXPECT_EQ(result, R::broughtForward("XTerm", true, false)) << result.logCode();
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == agent.window; }));
    EXPECT_EQ(logCount("app: jump to terminal session=claudeCode|dash tty=" + agent.tty + " result=brought-forward-window"),
              1);
    desktop->stop(agent.pid);
    desktop->stop(other.pid);
}

TEST_F(NavigationDesktopTest, TitlesAreDecodedByTheirType) {
    const X11Connection x = qtX11Connection();
    ASSERT_TRUE(x.display) << "Qt opened no Xlib display";
    struct Case {
        const char* type;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"STRING", "caf\xE9 - proj", "caf\u00E9 - proj"},
        {"UTF8_STRING", "proj \u2014 agent", "proj \u2014 agent"},
        {"UTF8_STRING", "bad \xFF", "bad \uFFFD"},
        // xterm's form: a UTF-8 segment between escapes.
        {"COMPOUND_TEXT", "proj \x1B%G\xE2\x80\x94\x1B%@ agent", "proj \u2014 agent"},
        // ISO 8859-2 designated to the right half.
        {"COMPOUND_TEXT", "\x1B-B\xB1\xF3" "d\xBC", "\u0105\u00F3d\u017A"},
        // An encoding nobody converts: nothing rather than the raw bytes.
        {"HARKWELL_TEST_ENCODING", "proj", ""},
    };
    for (const Case& c : cases) {
        X11Property property;
        property.type = internAtom(x.connection, c.type);
        property.format = 8;
        property.bytes = c.bytes;
        EXPECT_EQ(textPropertyToUtf8(x, property, internAtom(x.connection, "UTF8_STRING")), c.text) << c.type;
    }
}

TEST_F(NavigationDesktopTest, AWindowTheWindowManagerWontActivateIsAMissAndTheMainWindowTakesOver) {
    auto model = startModel();
    TerminalWindow agent = openAgent("stubborn", "stubborn", "stubborn");
    TerminalWindow other = openTerminal("harkwell-in-front", std::nullopt);
    ASSERT_TRUE(agent.ok() && other.ok());
    activate(other);
    refuseFocus(agent.window);

    auto s = session(*model, "stubborn");
    ASSERT_TRUE(s);
    // The window's title names the project and its raise is asked for, but
    // openbox never makes it active: neither the window nor the app came forward.
    const R result = jump(*model, *s);
    EXPECT_EQ(result, R::noSupportedTerminalRunning(true)) << result.logCode();
    EXPECT_EQ(mainWindowOpened, 1);
    EXPECT_EQ(model->navigation().selectedSessionID(), s->id());
    EXPECT_EQ(desktop->activeWindow(), other.window);
    EXPECT_EQ(logCount("app: jump to terminal session=claudeCode|stubborn tty=" + agent.tty +
                       " result=no-supported-terminal-running"),
              1);
    desktop->stop(agent.pid);
    desktop->stop(other.pid);
}

TEST_F(NavigationDesktopTest, JumpSwitchesToTheWorkspaceOfTheSessionsXterm) {
    auto model = startModel();
    TerminalWindow far = openAgent("far-proj", "far", "far-proj");
    TerminalWindow here = openTerminal("harkwell-here", std::nullopt);
    auto workspace = [](const std::vector<std::string>& query) { return withoutLineEnd(desktop->run(query).output); };
    // The agent's xterm sits on the second workspace; the user stays on the first.
    ASSERT_EQ(desktop->run({"xdotool", "set_desktop_for_window", std::to_string(far.window), "1"}).status, 0);
    ASSERT_TRUE(DesktopSession::waitUntil(
        [&] { return workspace({"xdotool", "get_desktop_for_window", std::to_string(far.window)}) == "1"; }));
    activate(here);
    ASSERT_EQ(workspace({"xdotool", "get_desktop"}), "0");

    auto s = session(*model, "far");
    ASSERT_TRUE(s);
    EXPECT_EQ(jump(*model, *s), R::broughtForward("XTerm", true, false));
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == far.window; }))
        << "active " << desktop->activeWindow() << ", wanted " << far.window;
    EXPECT_EQ(workspace({"xdotool", "get_desktop"}), "1");

    // Later tests open their windows on the first workspace again.
    desktop->run({"xdotool", "set_desktop", "0"});
    desktop->stop(far.pid);
    desktop->stop(here.pid);
}

TEST_F(NavigationDesktopTest, EditorTerminalThroughTheExtensionFilesAndTheEditorsOwnExecutable) {
    // The "editor" owning the terminal: an xterm run under the name "code".
    const std::string editorDir = base + "/editor";
    fs::create_directories(editorDir);
    fs::create_symlink("/usr/bin/xterm", editorDir + "/code");
    // The stand-in editor executable on a temporary PATH records its arguments.
    const std::string pathDir = base + "/path";
    fs::create_directories(pathDir);
    const std::string argsFile = base + "/editor-args";
    writeProgram(pathDir + "/code", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + shellQuoted(argsFile) +
                                        ".tmp && mv " + shellQuoted(argsFile) + ".tmp " + shellQuoted(argsFile));
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (pathDir + ":" + oldPath).c_str(), 1);
    auto model = startModel();
    ::setenv("PATH", oldPath.c_str(), 1);

    const std::string project = base + "/src/proj ed";
    fs::create_directories(project);
    TerminalWindow editor = openTerminal("main.rs - proj ed", payload("ed", project), editorDir + "/code");
    auto s = session(*model, "ed");
    ASSERT_TRUE(s);

    // Without the extension's record the editor is only brought forward.
    EXPECT_EQ(jump(*model, *s), R::broughtForward("VS Code", true, true));
    EXPECT_FALSE(fs::exists(paths.editorRequestsDirectory()));

    fs::create_directories(paths.editorsDirectory());
    std::ofstream(paths.editorsDirectory() + "/window-a.json")
        << R"({"hostPid": )" << editor.pid << R"(, "folders": [")" << project << R"("], "shellPids": [)"
        << editor.shell << "]}";
    EXPECT_EQ(jump(*model, *s), R::focusedEditorTerminal("VS Code"));
    EXPECT_EQ(model->navigation().terminalJump()->result.message(), "Brought up the session's terminal in VS Code.");
    std::vector<std::string> requests;
    for (const auto& entry : fs::directory_iterator(paths.editorRequestsDirectory()))
        requests.push_back(readTextFile(entry.path().string()));
    EXPECT_EQ(requests, std::vector<std::string>{"{\"shellPid\":" + std::to_string(editor.shell) + "}"});
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return fs::exists(argsFile); }));
    EXPECT_EQ(readTextFile(argsFile), project + "\n") << "one argument: the absolute folder";
    desktop->stop(editor.pid);
}

TEST_F(NavigationDesktopTest, ShortcutIsAKeyGrabThatXdotoolPresses) {
    auto model = startModel();
    EXPECT_TRUE(model->navigation().hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=true"), 1);
    auto presses = [&] { return logCount("app: next waiting agent session="); };
    ingestWaiting(*model);
    auto press = [&](const std::string& keys) {
        ASSERT_EQ(desktop->run({"xdotool", "key", keys}).status, 0);
    };

    press("ctrl+alt+k");
    EXPECT_TRUE(waitFor([&] { return presses() == 1; }, 10'000));
    // CapsLock on changes nothing.
    press("Caps_Lock");
    press("ctrl+alt+k");
    EXPECT_TRUE(waitFor([&] { return presses() == 2; }, 10'000));
    press("Caps_Lock");

    XEventBarrier barrier;
    model->settings().setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_TRUE(model->navigation().hotKeyRegistered());
    press("ctrl+alt+k");
    ASSERT_TRUE(barrier.pass());
    EXPECT_EQ(presses(), 2) << "the old shortcut no longer fires";
    press("alt+super+j");
    EXPECT_TRUE(waitFor([&] { return presses() == 3; }, 10'000));

    model->settings().setNextWaitingHotKey(HotKeyChoice::off);
    press("alt+super+j");
    ASSERT_TRUE(barrier.pass());
    EXPECT_EQ(presses(), 3);
}

TEST_F(NavigationDesktopTest, ShortcutHeldByAnotherClientIsNotRegistered) {
    int screen = 0;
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
    EXPECT_FALSE(model->navigation().hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=false"), 1);
    // The variants we did get were given back: the other client can take them.
    const uint16_t plain = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    for (uint16_t variant : {plain, static_cast<uint16_t>(plain | XCB_MOD_MASK_LOCK)}) {
        xcb_generic_error_t* error = xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, variant, k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        EXPECT_EQ(error, nullptr) << "a partial grab was left behind";
        std::free(error);
        xcb_ungrab_key(other, k, root, variant);
    }
    model->settings().setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_TRUE(model->navigation().hotKeyRegistered());

    // Released by the other client, it registers again.
    // Checked: the server has dropped the grab before the model asks (a flush
    // alone leaves the two clients' requests in either order).
    std::free(xcb_request_check(other, xcb_ungrab_key_checked(other, k, root, withNumLock)));
    model->settings().setNextWaitingHotKey(HotKeyChoice::controlOptionK);
    EXPECT_TRUE(model->navigation().hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=true"), 1);
    xcb_disconnect(other);
}

TEST_F(NavigationDesktopTest, RealAppJumpsOnTheShortcut) {
    if (!QFileInfo::exists(QString::fromStdString(appProgram))) GTEST_SKIP() << "harkwell is not built";
    AppProcess app(*desktop, appProgram, {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitForLog("app: shortcut controlOptionK registered=true")) << app.log();

    const std::string project = base + "/src/real-proj";
    fs::create_directories(project);
    TerminalWindow quiet = openTerminal("harkwell-quiet", std::nullopt);
    TerminalWindow agent = openTerminal("real-proj", payload("real", project), "xterm", app.dataFolder());
    ASSERT_TRUE(app.waitForLog("app: ingest reason=")) << app.log();
    activate(quiet);

    ASSERT_EQ(desktop->run({"xdotool", "key", "ctrl+alt+k"}).status, 0);
    const std::string line = "app: jump to terminal session=claudeCode|real tty=" + agent.tty +
                             " result=brought-forward-window";
    EXPECT_TRUE(app.waitForLog(line, 20s)) << app.log();
    EXPECT_NE(app.log().find("app: next waiting agent session=claudeCode|real"), std::string::npos);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop->activeWindow() == agent.window; }));
    EXPECT_EQ(app.stop(), 0);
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
    harkwell::testing::DesktopSession session(folder.path().toStdString(), {.windowManager = true});
    if (!session.ok()) {
        std::fprintf(stderr, "test desktop: %s\n", session.error().c_str());
        return 1;
    }
    session.exportToProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    harkwell::desktop = &session;
    return RUN_ALL_TESTS();
}
