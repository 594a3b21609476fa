// The navigation part: where the window stands, the shortcut, and the
// gestures with their fall-back from the terminal to the main window.
#include "app/model/Navigation.h"

#include <QApplication>
#include <QPointer>

#include "app/model/DetachedTasks.h"
#include "app/model/PropertyValues.h"
#include "app/model/QmlEnumTable.h"
#include "app/model/Sessions.h"
#include "core/capture/HarkwellPaths.h"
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

constexpr QmlEnumTable<SidebarSection, Navigation::Section, 7> sectionForms{{
    {SidebarSection::welcome, Navigation::Section::Welcome},
    {SidebarSection::overview, Navigation::Section::Overview},
    {SidebarSection::activity, Navigation::Section::Activity},
    {SidebarSection::integrations, Navigation::Section::Integrations},
    {SidebarSection::notifications, Navigation::Section::Notifications},
    {SidebarSection::settings, Navigation::Section::Settings},
    {SidebarSection::diagnostics, Navigation::Section::Diagnostics},
}};
static_assert(pairsAllCases(sectionForms));

void beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace

// Keeps references to the log and to sessions, so both must outlive this object. It moves the
// callbacks and the optional GlobalHotKey in from the context, which is left holding empty ones.
Navigation::Navigation(NavigationContext context, QObject* parent)
    : QObject(parent),
      log_(context.log),
      clock_(std::move(context.clock)),
      sessions_(context.sessions),
      jumpToTerminalOnClick_(std::move(context.jumpToTerminalOnClick)),
      hotKeyChoice_(std::move(context.hotKeyChoice)),
      openMainWindow_(std::move(context.openMainWindow)),
      hotKey_(std::move(context.hotKey)),
      registerHotKey_(std::move(context.registerHotKey)),
      section_(context.section) {
    // Made before the jumper because the jumper is handed its raw pointer as the executor. The
    // header's member order destroys it before jumper_.
    tasks_ = std::make_unique<DetachedTasks>();
    std::shared_ptr<const ProcessTable> processes = std::move(context.processTable);
    // With no table supplied, the system table is wrapped in a shared_ptr whose deleter does
    // nothing, so releasing the jumper never frees that shared table.
    if (!processes) processes = std::shared_ptr<const ProcessTable>(&systemProcessTable(), [](const ProcessTable*) {});
    TerminalJumper::Setup jumper;
    // With no desktop layer given, NoDesktop answers every query with a miss, so gestures fall
    // back to the main window.
    jumper.platform = context.jumpPlatform ? std::move(context.jumpPlatform) : std::make_shared<NoDesktop>();
    jumper.processes = std::move(processes);
    jumper.executor = tasks_.get();
    jumper.editorsFolder = std::move(context.editorsFolder);
    jumper.editorRequestsFolder = std::move(context.editorRequestsFolder);
    jumper.clock = clock_;
    jumper.homeFolder = userHomeFolder();
    jumper_ = std::make_unique<TerminalJumper>(std::move(jumper));

    // Removed history takes the selection with it.
    connect(&sessions_, &Sessions::sessionDeleted, this, [this](const std::string& storageID) {
        // Only the selected session's removal clears the selection. Deleting any other session
        // leaves it as it is.
        if (selectedSessionID_ == storageID) setSelectedSessionID(std::nullopt);
    });
    // Clearing history drops the selection whatever session it named, since every stored session
    // is gone.
    connect(&sessions_, &Sessions::historyCleared, this, [this] { setSelectedSessionID(std::nullopt); });
}

Navigation::~Navigation() = default;

// Each line is stamped with the context clock's current time, not a time passed in by the caller.
void Navigation::appendLog(std::string_view message) const { log_.append(message, clock_->now()); }

// ---------------------------------------------------------------- where the window stands

void Navigation::setSection(SidebarSection value) {
    // The old value is captured before assignNotifying so that welcomeLeft fires only on leaving
    // welcome. Welcome to overview emits it; welcome to welcome and overview to settings do not.
    const SidebarSection old = section_;
    assignNotifying(this, section_, value, &Navigation::sectionChanged);
    if (old == SidebarSection::welcome && value != SidebarSection::welcome) emit welcomeLeft();
}

void Navigation::setSelectedSessionID(std::optional<std::string> value) {
    assignNotifying(this, selectedSessionID_, std::move(value), &Navigation::selectedSessionIDChanged);
    // Every assignment reloads, also of the same session: its timeline may have grown.
    sessions_.select(selectedSessionID_);
}

void Navigation::setTerminalJump(std::optional<TerminalJump> value) {
    assignNotifying(this, terminalJump_, std::move(value), &Navigation::terminalJumpChanged);
}

// ---------------------------------------------------------------- shortcut

void Navigation::registerHotKey() {
    // The choice is read afresh on each call, so calling this again after the setting changes
    // registers the new shortcut.
    const HotKeyChoice choice = hotKeyChoice_();
    bool registered = false;
    // With no GlobalHotKey object, the context's registerHotKey callback does the work and its
    // boolean is the outcome.
    if (!hotKey_) {
        registered = registerHotKey_(choice);
    } else {
        // The press action is installed only once; later registrations only swap the key choice on
        // the same object.
        if (!hotKeyActionSet_) {
            // Held weakly: a press after navigation is gone does nothing.
            hotKey_->setAction([navigation = QPointer<Navigation>(this)] {
                if (navigation) navigation->goToNextWaitingAgent();
            });
            hotKeyActionSet_ = true;
        }
        registered = hotKey_->registerChoice(choice);
    }
    // hotKeyRegistered_ starts true, so the property notifies only when a registration fails, or
    // succeeds again after a failure.
    assignNotifying(this, hotKeyRegistered_, registered, &Navigation::hotKeyRegisteredChanged);
    // A failed registration logs, for example, "app: shortcut <raw choice> registered=false".
    appendLog("app: shortcut " + std::string(rawValue(choice)) + " registered=" + (hotKeyRegistered_ ? "true" : "false"));
}

// ---------------------------------------------------------------- gestures

void Navigation::reveal(const std::string& sessionID) {
    // An active demo is left only for a session outside it, and the selection is cleared only when
    // exitDemo reports that the demo ended.
    if (const auto& demo = sessions_.demo()) {
        bool demoSession = false;
        for (const SessionSnapshot& session : demo->sessions) demoSession = demoSession || session.id() == sessionID;
        if (!demoSession && sessions_.exitDemo()) setSelectedSessionID(std::nullopt);
    }
    // Overview and the all filter are set before selecting, so a narrower status filter cannot
    // hide the session being revealed.
    setSection(SidebarSection::overview);
    if (sessions_.statusFilter() != StatusFilter::all) sessions_.setStatusFilter(StatusFilter::all);
    setSelectedSessionID(sessionID);
    // The shell's action shows, raises and activates the main window.
    openMainWindow_();
}

void Navigation::jumpToTerminal(const SessionSnapshot& session, std::function<void(TerminalJumpResult)> done) {
    // The callback captures id and tty by value, so they stay readable when the result arrives
    // later from the jumper.
    jumper_->jump(session.tty, session.cwd,
                  [this, id = session.id(), tty = session.tty, done = std::move(done)](TerminalJumpResult result) {
                      // Replaces the previous jump, so the QML jump properties always describe the
                      // latest attempt.
                      setTerminalJump(TerminalJump{id, result});
                      appendLog("app: jump to terminal session=" + id + " tty=" + (tty ? *tty : "none") +
                           " result=" + result.logCode());
                      if (done) done(std::move(result));
                  });
}

void Navigation::bringUp(const SessionSnapshot& session, std::function<void()> done) {
    // While a demo is active, no terminal is tried. The session is revealed at once and done runs
    // before this returns.
    if (sessions_.demoActive()) {
        reveal(session.id());
        if (done) done();
        return;
    }
    // A missed jump falls back to reveal; a reached one leaves the main window alone. done runs in
    // either case.
    jumpToTerminal(session, [this, id = session.id(), done = std::move(done)](const TerminalJumpResult& result) {
        if (!result.reached()) reveal(id);
        if (done) done();
    });
}

void Navigation::goToNextWaitingAgent(std::function<void()> done) {
    const std::vector<SessionSnapshot> waiting = sessions_.attentionSessions();
    std::vector<std::string> ids;
    for (const SessionSnapshot& session : waiting) ids.push_back(session.id());
    // The real time: presses seconds apart must step on even between ticks of the model clock.
    auto pick = waitingCycle_.next(ids, clock_->now());
    // An empty list, or no pick from the cycle, beeps (only under a QApplication) and still runs
    // done.
    if (!pick) {
        beep();
        if (done) done();
        return;
    }
    appendLog("app: next waiting agent session=" + *pick);
    // The picked id is matched back to its snapshot. If none matches, done still runs, so a caller
    // waiting on it finishes.
    for (const SessionSnapshot& session : waiting) {
        if (session.id() == *pick) return bringUp(session, std::move(done));
    }
    if (done) done();
}

void Navigation::openFromNotification(const std::string& sessionID, std::function<void()> done) {
    // The setting is read on each click, and only stored sessions are searched. An id found in
    // none of them skips the jump and is revealed directly.
    if (jumpToTerminalOnClick_()) {
        for (const SessionSnapshot& session : sessions_.stored()) {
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

void Navigation::bringUp(const QString& sessionID) {
    // A session in the shown lists is brought up. An id with none is still revealed, which selects
    // it in the overview.
    const std::string id = sessionID.toStdString();
    if (auto session = sessions_.shownSession(id)) return bringUp(*session);
    reveal(id);
}

void Navigation::jumpToTerminal(const QString& sessionID) {
    // An id with no shown session does nothing here, unlike the QML bringUp, which falls back to
    // reveal.
    if (auto session = sessions_.shownSession(sessionID.toStdString())) jumpToTerminal(*session);
}

Navigation::Section Navigation::qmlSection() const { return qmlForm(sectionForms, section_); }
void Navigation::setQmlSection(Section value) {
    if (auto section = fromQmlForm(sectionForms, value)) setSection(*section);
}
QString Navigation::qmlSelectedSessionID() const {
    // No selection reads as an empty string, matching what setQmlSelectedSessionID takes to mean
    // none.
    return selectedSessionID_ ? qtext(*selectedSessionID_) : QString();
}
void Navigation::setQmlSelectedSessionID(const QString& value) {
    // A storage identifier always holds "|", so empty text means no selection.
    setSelectedSessionID(value.isEmpty() ? std::nullopt : std::optional<std::string>(value.toStdString()));
}
// Before any jump each text reads empty. jumpReached needs both a recorded jump and a reached
// result.
QString Navigation::jumpSessionID() const { return terminalJump_ ? qtext(terminalJump_->sessionID) : QString(); }
QString Navigation::jumpMessage() const { return terminalJump_ ? qtext(terminalJump_->result.message()) : QString(); }
QString Navigation::jumpLogCode() const { return terminalJump_ ? qtext(terminalJump_->result.logCode()) : QString(); }
bool Navigation::jumpReached() const { return terminalJump_ && terminalJump_->result.reached(); }
// The choice is read on each access, so the label follows the setting once the owner emits
// nextWaitingHotKeyLabelChanged.
QString Navigation::qmlNextWaitingHotKeyLabel() const { return qtext(label(hotKeyChoice_())); }

}  // namespace harkwell
