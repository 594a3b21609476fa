// Navigation in the model: every jump outcome against a fake desktop, the
// fallback to the main window, the waiting cycle, demo mode, notification
// clicks and the shortcut seam. Runs offscreen, so the real desktop layers
// are also checked for failing cleanly there.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Navigation.h"
#include "app/model/AppTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/platform/X11GlobalHotKey.h"
#include "app/platform/X11JumpPlatform.h"
#include "core/sessions/DemoData.h"
#include "core/terminal/FakeJumpPlatform.h"
#include "core/terminal/FakeProcessTable.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::FakeJumpPlatform;
using testing::FakeProcessTable;
using testing::hookEvent;
using testing::waitFor;
using R = TerminalJumpResult;

// A clock the test moves by hand. The mutex keeps set() on the test thread and now() from whatever
// thread reads it from racing.
class SettableClock final : public Clock {
public:
    explicit SettableClock(Date start) : at_(start) {}
    Date now() const override {
        std::lock_guard lock(mutex_);
        return at_;
    }
    void set(Date at) {
        std::lock_guard lock(mutex_);
        at_ = at;
    }

private:
    mutable std::mutex mutex_;
    Date at_;
};

// Records every registration request. off is always accepted and any other choice only while
// accepts holds. action keeps the callback the model installed so the test can press the key.
class RecordingHotKey final : public GlobalHotKey {
public:
    std::function<void()> action;
    std::vector<HotKeyChoice> registered;
    bool accepts = true;
    void setAction(std::function<void()> a) override { action = std::move(a); }
    bool registerChoice(HotKeyChoice choice) override {
        registered.push_back(choice);
        return choice == HotKeyChoice::off || accepts;
    }
};

// Adds a fake desktop and process table to the app fixture, and counts how often the model asked
// to open the main window.
class NavigationTest : public ::testing::Test, protected AppFixture {
protected:
    std::shared_ptr<FakeJumpPlatform> platform = std::make_shared<FakeJumpPlatform>();
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    int mainWindowOpened = 0;

    // The rows below rename pid 500 or add apps for it, and the table loop restores its name each
    // round.
    void SetUp() override {
        // A terminal host (500) with a tab on ttys003 holding the agent.
        processes->add(500, 1, std::nullopt, "host");
        processes->add(600, 500, "ttys003", "zsh");
        processes->add(601, 600, "ttys003", "claude");
    }

    // Passes the given clock through even when it is null.
    AppModelOptions navigationOptions(std::shared_ptr<const Clock> clock = nullptr) {
        AppModelOptions o = options();
        o.jumpPlatform = platform;
        o.processTable = processes;
        o.clock = std::move(clock);
        return o;
    }

    // The opener is installed before waiting, so any fallback during start-up is counted too.
    std::unique_ptr<AppModel> started(AppModelOptions o) {
        auto model = std::make_unique<AppModel>(std::move(o));
        model->setOpenMainWindow([this] { ++mainWindowOpened; });
        EXPECT_TRUE(waitFor([&] { return model->started(); }));
        return model;
    }

    // Waiting also for isIngesting to turn false matters: a call made while a pass runs gets done
    // at once while the loop carries on.
    void ingest(AppModel& model, std::vector<AgentEvent> events) {
        for (const AgentEvent& e : events) spool(e);
        bool done = false;
        model.ingestNow("test", [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done && !model.isIngesting(); }));
    }

    // A permission request with a fixed working folder; a tty is recorded only when given.
    static AgentEvent waiting(const std::string& id, Date at, std::optional<std::string> tty = std::nullopt) {
        AgentEvent e = hookEvent(id, EventCategory::attentionRequested, at, AttentionKind::permission);
        e.tty = std::move(tty);
        e.cwd = "/work/proj";
        return e;
    }

    // When the session is missing, the test failure is recorded and a default snapshot comes back
    // so the caller can go on.
    static SessionSnapshot find(const AppModel& model, const std::string& sessionID) {
        for (const SessionSnapshot& s : model.sessions().stored()) {
            if (s.key.sessionID == sessionID) return s;
        }
        ADD_FAILURE() << "no session " << sessionID;
        return {};
    }

    // The call receives a completion callback; this waits until it has run.
    template <class Call> void await(Call call) {
        bool done = false;
        call([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
};

// One session has a tty and one has none. Each row sets up the desktop, brings up a session and
// checks the kind, the log line, the single change signal and where the view ends up.
TEST_F(NavigationTest, EveryJumpOutcomeEitherReachesTheTerminalOrFallsBackToTheMainWindow) {
    auto model = started(navigationOptions());
    const Date now = currentDate();
    ingest(*model, {waiting("with-tty", now - 5s, "ttys003"), waiting("no-tty", now - 4s)});
    const std::string editors = paths.editorsDirectory();

    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* session;
        R::Kind kind;
        const char* logCode;
    };
    // Each row gives a name for the trace, the arrangement, which session to bring up, the
    // expected kind and the code expected in the log line.
    const std::vector<Row> rows = {
        {"terminal app tab", [&] {
             platform->addApp(500, "Terminal").terminal = TerminalApp::terminal;
             platform->scripts[TerminalApp::terminal] = {std::nullopt, "found"};
         }, "with-tty", R::Kind::focused, "focused-terminal"},
        {"editor terminal", [&] {
             // The editor's window file names this test process as its host and pid 600, the tab's
             // shell, as one of its shells.
             platform->addApp(500, "VS Code").editor = EditorBridge::editors()[0];
             std::filesystem::create_directories(editors);
             std::ofstream(editors + "/window-1.json")
                 << R"({"hostPid": )" << ::getpid() << R"(, "folders": [], "shellPids": [600]})";
         }, "with-tty", R::Kind::focusedEditorTerminal, "focused-editor-terminal"},
        {"app brought forward", [&] { platform->addApp(500, "XTerm"); }, "with-tty", R::Kind::broughtForward,
         "brought-forward-app"},
        {"tab not found", [&] { platform->addApp(500, "Terminal").terminal = TerminalApp::terminal; }, "with-tty",
         R::Kind::tabNotFound, "tab-not-found"},
        {"automation denied", [&] {
             platform->runningTerminals = {TerminalApp::iTerm2};
             // Each of these two rows sets a permission code for a running terminal, and each code
             // leads to the kind expected on its row.
             platform->permissions[TerminalApp::iTerm2] = -1743;
         }, "with-tty", R::Kind::automationDenied, "automation-denied-iTerm2"},
        {"failed", [&] {
             platform->runningTerminals = {TerminalApp::ghostty};
             platform->permissions[TerminalApp::ghostty] = -600;
         }, "with-tty", R::Kind::failed, "failed-ghostty"},
        {"no terminal recorded", [] {}, "no-tty", R::Kind::noTerminalRecorded, "no-terminal-recorded"},
        {"nothing to bring forward", [] {}, "with-tty", R::Kind::noSupportedTerminalRunning,
         "no-supported-terminal-running"},
        {"inside tmux", [&] { processes->table[500].name = "tmux"; }, "with-tty", R::Kind::insideTmux,
         "inside-tmux"},
    };
    // Everything a row may change is put back first, so no row leans on an earlier one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform->reset();
        processes->table[500].name = "host";
        std::filesystem::remove_all(editors);
        row.arrange();
        model->navigation().setSection(SidebarSection::activity);
        model->navigation().setSelectedSessionID(std::nullopt);
        mainWindowOpened = 0;
        QSignalSpy changed(&model->navigation(), &Navigation::terminalJumpChanged);
        const SessionSnapshot session = find(*model, row.session);

        await([&](auto done) { model->navigation().bringUp(session, done); });

        ASSERT_TRUE(model->navigation().terminalJump());
        EXPECT_EQ(model->navigation().terminalJump()->sessionID, session.id());
        EXPECT_EQ(model->navigation().terminalJump()->result.kind, row.kind);
        EXPECT_EQ(changed.count(), 1);
        const std::string tty = session.tty ? *session.tty : "none";
        EXPECT_EQ(logCount("app: jump to terminal session=" + session.id() + " tty=" + tty + " result=" + row.logCode),
                  1);
        // Only these three kinds count as reaching the terminal. They leave the section and the
        // empty selection alone and open no window. Every other kind opens the main window once,
        // switches to overview and selects the session.
        const bool reached = row.kind == R::Kind::focused || row.kind == R::Kind::focusedEditorTerminal ||
                             row.kind == R::Kind::broughtForward;
        EXPECT_EQ(mainWindowOpened, reached ? 0 : 1);
        EXPECT_EQ(model->navigation().section(), reached ? SidebarSection::activity : SidebarSection::overview);
        EXPECT_EQ(model->navigation().selectedSessionID(), reached ? std::nullopt : std::optional<std::string>(session.id()));
    }
}

// Sessions a, b and c were waiting since 30, 20 and 10 s before start, and the cycle takes them in
// that order, oldest first.
TEST_F(NavigationTest, WaitingCycleStepsOnWithinTenSecondsAndStartsOverAfter) {
    const Date start = currentDate();
    auto clock = std::make_shared<SettableClock>(start);
    auto model = started(navigationOptions(clock));
    ingest(*model, {waiting("a", start - 30s), waiting("b", start - 20s), waiting("c", start - 10s)});
    ASSERT_EQ(model->sessions().attentionSessions().size(), 3u);

    auto press = [&](double seconds) {
        clock->set(start + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
        await([&](auto done) { model->navigation().goToNextWaitingAgent(done); });
        // The selected ID has the form provider|session, so only the part after the bar is
        // compared; "-" stands for no selection.
        return model->navigation().selectedSessionID() ? model->navigation().selectedSessionID()->substr(model->navigation().selectedSessionID()->find('|') + 1)
                                          : std::string("-");
    };
    EXPECT_EQ(press(0), "a");
    EXPECT_EQ(press(3), "b");
    EXPECT_EQ(press(6), "c");
    // The press at 9 s wraps back to a, three seconds after the last one.
    EXPECT_EQ(press(9), "a");
    // 19.5 s is 10.5 s after the press at 9 s, which is past the window.
    EXPECT_EQ(press(19.5), "a");  // a pause of 10 s or more starts again at the first
    EXPECT_EQ(press(22), "b");
    // a was picked at 0, 9 and 19.5 s and b at 3 and 22 s, which gives these counts.
    EXPECT_EQ(logCount("app: next waiting agent session=claudeCode|a"), 3);
    EXPECT_EQ(logCount("app: next waiting agent session=claudeCode|b"), 2);
    // None of them recorded a terminal: each press revealed its session.
    EXPECT_EQ(logCount("app: jump to terminal session=claudeCode|c tty=none result=no-terminal-recorded"), 1);
    // Six presses, none with a recorded terminal, each fell back to the main window.
    EXPECT_EQ(mainWindowOpened, 6);
}

// A session that only had a prompt submitted is not waiting, so the press changes nothing, not
// even the cycle's last pick.
TEST_F(NavigationTest, NoWaitingSessionMeansNoPickNoJumpAndNoLogLine) {
    auto model = started(navigationOptions());
    ingest(*model, {hookEvent("busy", EventCategory::promptSubmitted, currentDate())});
    const size_t lines = logLines().size();
    await([&](auto done) { model->navigation().goToNextWaitingAgent(done); });
    EXPECT_EQ(logLines().size(), lines);
    EXPECT_FALSE(model->navigation().terminalJump());
    EXPECT_EQ(mainWindowOpened, 0);
    EXPECT_FALSE(model->navigation().waitingCycle().last);
}

// Covers three paths during a demo: clicks and the shortcut reveal demo sessions without a jump;
// revealing a stored session ends the demo; a notification jump that misses ends it too.
TEST_F(NavigationTest, DemoModeRevealsWithoutJumpingAndEndsOnlyForOtherSessions) {
    auto model = started(navigationOptions());
    ingest(*model, {waiting("stored", currentDate() - 1s, "ttys003")});
    platform->addApp(500, "XTerm");
    const DemoData data = DemoData::make(currentDate(), 900);
    DemoSnapshot demo;
    demo.sessions = data.sessions;
    model->sessions().setDemo(demo);
    const std::string demoID = data.sessions.front().id();

    // An Island click on a demo session: revealed, no jump, demo goes on.
    model->navigation().bringUp(QString::fromStdString(demoID));
    EXPECT_TRUE(model->sessions().demoActive());
    EXPECT_EQ(model->navigation().selectedSessionID(), demoID);
    EXPECT_FALSE(model->navigation().terminalJump());
    // The shortcut too picks among the demo's waiting sessions without a jump.
    await([&](auto done) { model->navigation().goToNextWaitingAgent(done); });
    EXPECT_EQ(logCount("app: next waiting agent session="), 1);
    ASSERT_TRUE(model->navigation().selectedSessionID());
    EXPECT_TRUE(std::any_of(data.sessions.begin(), data.sessions.end(),
                            [&](const SessionSnapshot& s) { return s.id() == *model->navigation().selectedSessionID(); }));
    EXPECT_TRUE(model->sessions().demoActive());
    EXPECT_FALSE(model->navigation().terminalJump());
    // An empty journal shows the desktop was never asked for anything.
    EXPECT_EQ(platform->journal, std::vector<std::string>{});

    // Revealing a stored session leaves demo mode first.
    const std::string stored = find(*model, "stored").id();
    model->navigation().reveal(stored);
    EXPECT_FALSE(model->sessions().demoActive());
    EXPECT_EQ(model->navigation().selectedSessionID(), stored);
    EXPECT_EQ(logCount("app: demo ended"), 1);
    // exitDemo with no demo running logs nothing and leaves the selection alone.
    model->exitDemo();  // none runs: nothing happens
    EXPECT_EQ(logCount("app: demo ended"), 1);
    EXPECT_EQ(model->navigation().selectedSessionID(), stored);

    // A notification click jumps even during a demo; a miss then ends it.
    model->sessions().setDemo(demo);
    platform->apps.clear();
    await([&](auto done) { model->navigation().openFromNotification(stored, done); });
    EXPECT_EQ(model->navigation().terminalJump()->result.kind, R::Kind::noSupportedTerminalRunning);
    EXPECT_FALSE(model->sessions().demoActive());
}

// With jump-on-click on, a click jumps; an unknown ID is revealed as given; with the setting off,
// no jump is ever tried.
TEST_F(NavigationTest, NotificationClicks) {
    auto model = started(navigationOptions());
    ingest(*model, {waiting("s", currentDate() - 1s, "ttys003")});
    const std::string id = find(*model, "s").id();
    platform->addApp(500, "XTerm");

    // On (the default): the jump reaches the terminal, the main window stays shut.
    await([&](auto done) { model->navigation().openFromNotification(id, done); });
    // XTerm has no tab scripting here, so the best result is bringing the app forward.
    EXPECT_EQ(model->navigation().terminalJump()->result, R::broughtForward("XTerm", false, false));
    EXPECT_EQ(mainWindowOpened, 0);

    // A session no longer stored (and the test notification's "test"): revealed as given.
    model->sessions().setProviderFilter(Provider::codexCLI);
    await([&](auto done) { model->navigation().openFromNotification("test", done); });
    EXPECT_EQ(model->navigation().selectedSessionID(), "test");
    EXPECT_EQ(model->navigation().section(), SidebarSection::overview);
    EXPECT_EQ(model->sessions().providerFilter(), Provider::codexCLI);  // filters other than status stay
    EXPECT_EQ(mainWindowOpened, 1);

    // Off: never a jump, terminalJump untouched.
    model->settings().setJumpToTerminalOnClick(false);
    QSignalSpy jumps(&model->navigation(), &Navigation::terminalJumpChanged);
    const size_t journal = platform->journal.size();
    await([&](auto done) { model->navigation().openFromNotification(id, done); });
    EXPECT_EQ(jumps.count(), 0);
    EXPECT_EQ(platform->journal.size(), journal);
    EXPECT_EQ(model->navigation().selectedSessionID(), id);
    EXPECT_EQ(mainWindowOpened, 2);
    // The single jump log line is still the first click's, since the later clicks never jumped.
    EXPECT_EQ(logCount("app: jump to terminal"), 1);
}

// The injected hot key is registered with the default choice at start-up, its press runs the
// waiting cycle, and a refused choice is reported unregistered.
TEST_F(NavigationTest, ShortcutPressRunsTheNextWaitingAgentAndHoldsTheModelWeakly) {
    auto hotKey = std::make_unique<RecordingHotKey>();
    RecordingHotKey* keys = hotKey.get();
    AppModelOptions o = navigationOptions();
    o.hotKey = std::move(hotKey);
    auto model = started(std::move(o));
    EXPECT_EQ(keys->registered, std::vector<HotKeyChoice>{HotKeyChoice::controlOptionK});
    EXPECT_EQ(recorder->countOf("hotKey:controlOptionK"), 0) << "the injected hot key replaces the seam";
    ASSERT_TRUE(keys->action);

    ingest(*model, {waiting("w", currentDate() - 1s)});
    keys->action();
    EXPECT_EQ(logCount("app: next waiting agent session=claudeCode|w"), 1);

    // With accepts false, optionCommandJ is refused while off still registers, so the two log
    // lines differ.
    keys->accepts = false;
    model->settings().setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_FALSE(model->navigation().hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut optionCommandJ registered=false"), 1);
    model->settings().setNextWaitingHotKey(HotKeyChoice::off);
    EXPECT_TRUE(model->navigation().hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut off registered=true"), 1);

    // The action is copied first so it outlives the model that installed it.
    auto action = keys->action;
    model.reset();
    action();  // the model is gone: nothing happens
}

// With the real offscreen layers, the default shortcut cannot be grabbed while off still
// registers, and the jump reports that no terminal could be brought forward.
TEST_F(NavigationTest, OffscreenTheRealLayersFailCleanlyAndTheMainWindowTakesOver) {
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    AppModelOptions o = options();
    o.jumpPlatform = makeDesktopJumpPlatform();
    o.hotKey = makeGlobalHotKey();
    // A terminal whose host would be found: only the display stands in the way.
    o.processTable = processes;
    auto model = started(std::move(o));
    EXPECT_FALSE(model->navigation().hotKeyRegistered());
    EXPECT_EQ(logCount("app: shortcut controlOptionK registered=false"), 1);
    model->settings().setNextWaitingHotKey(HotKeyChoice::off);
    EXPECT_TRUE(model->navigation().hotKeyRegistered());

    ingest(*model, {waiting("s", currentDate() - 1s, "ttys003")});
    const SessionSnapshot session = find(*model, "s");
    await([&](auto done) { model->navigation().bringUp(session, done); });
    ASSERT_TRUE(model->navigation().terminalJump());
    EXPECT_EQ(model->navigation().terminalJump()->result, R::noSupportedTerminalRunning(true));
    EXPECT_EQ(model->navigation().terminalJump()->result.message(),
              "The session's terminal couldn't be brought forward on this display.");
    EXPECT_EQ(mainWindowOpened, 1);
    EXPECT_EQ(model->navigation().selectedSessionID(), session.id());
}

// Checks that QML reads the jump fields, the shortcut label and the picker rows.
TEST_F(NavigationTest, QmlSeesTheJumpAndTheShortcutLabels) {
    auto model = started(navigationOptions());
    ingest(*model, {waiting("s", currentDate() - 1s, "ttys003")});
    platform->addApp(500, "XTerm");
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("app", model.get());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property string jumped: app.navigation.jumpSessionID
            property string message: app.navigation.jumpMessage
            property bool reached: app.navigation.jumpReached
            property string shortcut: app.navigation.nextWaitingHotKeyLabel
            property int choices: app.settings.hotKeyChoices.rowCount()
            function show(id) { app.navigation.jumpToTerminal(id) }
        }
    )",
                      QUrl("qrc:/navigation.qml"));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("jumped").toString(), "");
    EXPECT_EQ(view->property("shortcut").toString(), "Ctrl+Alt+K");
    // The picker's rows, each storing its choice.
    SettingChoices& choices = *model->settings().hotKeyChoices();
    EXPECT_EQ(view->property("choices").toInt(), 4);
    const std::pair<HotKeyChoice, QString> rows[] = {{HotKeyChoice::controlOptionK, "Ctrl+Alt+K"},
                                                     {HotKeyChoice::controlOptionCommandK, "Ctrl+Alt+Super+K"},
                                                     {HotKeyChoice::optionCommandJ, "Alt+Super+J"},
                                                     {HotKeyChoice::off, "Off"}};
    // Going from the last row back to the first leaves row 0, controlOptionK, picked at the end,
    // so the jump below runs under the default shortcut.
    for (int row = 3; row >= 0; --row) {
        EXPECT_EQ(choices.data(choices.index(row), SettingChoices::LabelRole), rows[row].second);
        choices.pick(row);
        EXPECT_EQ(model->settings().nextWaitingHotKey(), rows[row].first);
    }

    const QString id = QString::fromStdString(find(*model, "s").id());
    // jumpToTerminal takes the ID as a QVariant and finishes later, so the test polls until
    // jumpSessionID shows it.
    QMetaObject::invokeMethod(view.get(), "show", Q_ARG(QVariant, id));
    ASSERT_TRUE(waitFor([&] { return view->property("jumped").toString() == id; }));
    EXPECT_EQ(view->property("message").toString(),
              "Brought XTerm forward. None of its window titles names this project's folder.");
    EXPECT_TRUE(view->property("reached").toBool());
    EXPECT_EQ(mainWindowOpened, 0) << "Show in Terminal never opens the main window";

    // The label is bound to the setting, so it follows the change with no extra call.
    model->settings().setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_EQ(view->property("shortcut").toString(), "Alt+Super+J");
}

}  // namespace
}  // namespace harkwell
