// Navigation: the gestures that take the user to a session. Each tries the
// session's terminal where that applies and falls back to the main window
// when the jump misses; the jump's process-table work runs off the main
// thread and its outcome comes back here.
#include "app/model/AppModelInternal.h"

#include <QApplication>
#include <QPointer>

#include "app/model/DetachedTasks.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "core/terminal/TerminalJumper.h"

namespace harkwell {
namespace {

// Where no desktop layer is installed (tests, a headless run): nothing can
// be brought forward, so every jump misses and the main window takes over.
class NoDesktop final : public JumpPlatform {
public:
    bool canActivate() override { return false; }
    std::optional<RunningApp> application(const TerminalHost::Process&) override { return std::nullopt; }
    bool isRunning(TerminalApp) override { return false; }
    int32_t automationPermission(TerminalApp) override { return -600; }
    ScriptRun runScript(TerminalApp, const std::string&) override { return {ScriptError{0, std::nullopt}, {}}; }
    std::vector<std::string> windowTitles(const RunningApp&) override { return {}; }
    bool raiseWindow(const RunningApp&, size_t) override { return false; }
    void activate(const RunningApp&, std::optional<size_t>) override {}
    bool confirmActive(const RunningApp&, std::optional<size_t>) override { return false; }
    void openInEditor(const RunningApp&, const std::optional<std::string>&) override {}
};

void beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace

void AppModel::setUpNavigation(AppModelOptions& options) {
    tasks_ = std::make_unique<DetachedTasks>();
    std::shared_ptr<const ProcessTable> processes = options.processTable;
    if (!processes) processes = std::shared_ptr<const ProcessTable>(&systemProcessTable(), [](const ProcessTable*) {});
    TerminalJumper::Setup setup;
    setup.platform = options.jumpPlatform ? options.jumpPlatform : std::make_shared<NoDesktop>();
    setup.processes = std::move(processes);
    setup.executor = tasks_.get();
    setup.editorsFolder = paths_.editorsDirectory();
    setup.editorRequestsFolder = paths_.editorRequestsDirectory();
    setup.clock = clock_;
    setup.homeFolder = userHomeFolder();
    jumper_ = std::make_unique<TerminalJumper>(std::move(setup));
    hotKey_ = std::move(options.hotKey);
}

// ---------------------------------------------------------------- shortcut

bool AppModel::registerShortcut(HotKeyChoice choice) {
    if (!hotKey_) return services_->registerHotKey(choice);
    if (!hotKeyActionSet_) {
        // Held weakly: a press after the model is gone does nothing.
        hotKey_->setAction([model = QPointer<AppModel>(this)] {
            if (model) model->goToNextWaitingAgent();
        });
        hotKeyActionSet_ = true;
    }
    return hotKey_->registerChoice(choice);
}

// ---------------------------------------------------------------- gestures

void AppModel::reveal(const std::string& sessionID) {
    if (const auto& demo = sessions_->demo()) {
        bool demoSession = false;
        for (const SessionSnapshot& session : demo->sessions) demoSession = demoSession || session.id() == sessionID;
        if (!demoSession) exitDemo();
    }
    setSection(SidebarSection::overview);
    if (sessions_->statusFilter() != StatusFilter::all) sessions_->setStatusFilter(StatusFilter::all);
    setSelectedSessionID(sessionID);
    // The shell's action shows, raises and activates the main window.
    openMainWindow();
}

void AppModel::jumpToTerminal(const SessionSnapshot& session, std::function<void(TerminalJumpResult)> done) {
    jumper_->jump(session.tty, session.cwd,
                  [this, id = session.id(), tty = session.tty, done = std::move(done)](TerminalJumpResult result) {
                      setTerminalJump(TerminalJump{id, result});
                      appendLog("app: jump to terminal session=" + id + " tty=" + (tty ? *tty : "none") +
                                " result=" + result.logCode());
                      if (done) done(std::move(result));
                  });
}

void AppModel::bringUp(const SessionSnapshot& session, std::function<void()> done) {
    if (sessions_->demoActive()) {
        reveal(session.id());
        if (done) done();
        return;
    }
    jumpToTerminal(session, [this, id = session.id(), done = std::move(done)](const TerminalJumpResult& result) {
        if (!result.reached()) reveal(id);
        if (done) done();
    });
}

void AppModel::goToNextWaitingAgent(std::function<void()> done) {
    const std::vector<SessionSnapshot> waiting = sessions_->attentionSessions();
    std::vector<std::string> ids;
    for (const SessionSnapshot& session : waiting) ids.push_back(session.id());
    // The real time: presses seconds apart must step on even between ticks of the model clock.
    auto pick = waitingCycle_.next(ids, clock_->now());
    if (!pick) {
        beep();
        if (done) done();
        return;
    }
    appendLog("app: next waiting agent session=" + *pick);
    for (const SessionSnapshot& session : waiting) {
        if (session.id() == *pick) return bringUp(session, std::move(done));
    }
    if (done) done();
}

void AppModel::openFromNotification(const std::string& sessionID, std::function<void()> done) {
    if (settings_->jumpToTerminalOnClick()) {
        for (const SessionSnapshot& session : sessions_->stored()) {
            if (session.id() != sessionID) continue;
            jumpToTerminal(session, [this, sessionID, done = std::move(done)](const TerminalJumpResult& result) {
                if (!result.reached()) reveal(sessionID);
                if (done) done();
            });
            return;
        }
    }
    reveal(sessionID);
    if (done) done();
}

// ---------------------------------------------------------------- QML forms

void AppModel::bringUp(const QString& sessionID) {
    const std::string id = sessionID.toStdString();
    if (auto session = sessions_->shownSession(id)) return bringUp(*session);
    reveal(id);
}

void AppModel::jumpToTerminal(const QString& sessionID) {
    if (auto session = sessions_->shownSession(sessionID.toStdString())) jumpToTerminal(*session);
}

void AppModel::setTerminalJump(std::optional<TerminalJump> value) {
    assign(terminalJump_, std::move(value), &AppModel::terminalJumpChanged);
}

QVariantMap AppModel::qmlTerminalJump() const {
    QVariantMap map;
    if (!terminalJump_) return map;
    map["sessionID"] = qtext(terminalJump_->sessionID);
    map["message"] = qtext(terminalJump_->result.message());
    map["logCode"] = qtext(terminalJump_->result.logCode());
    map["reached"] = terminalJump_->result.reached();
    return map;
}

QString AppModel::qmlNextWaitingHotKeyLabel() const { return qtext(label(settings_->nextWaitingHotKey())); }

}  // namespace harkwell
