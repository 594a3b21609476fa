#pragma once
// Navigation: where the main window stands (its section and selected
// session) and the gestures that take the user to a session. Each tries the
// session's terminal where that applies and falls back to the main window
// when the jump misses; the jump's process-table work runs off the main
// thread and its outcome comes back here. Also the shortcut that brings the
// next waiting agent forward, and the cycle its presses step through.
//
// What navigation reads of the settings and how it opens the main window
// comes through its context. Every operation runs on the main thread and
// never fails; the asynchronous ones run `done` (optional) there when
// finished.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/GlobalHotKey.h"
#include "app/state/AppEnums.h"
#include "app/state/TerminalJump.h"
#include "core/capture/DiagnosticLog.h"
#include "core/capture/Date.h"
#include "core/sessions/SessionSnapshot.h"
#include "core/sessions/WaitingCycle.h"
#include "core/terminal/platform/JumpPlatform.h"
#include "core/terminal/platform/ProcessTable.h"

namespace harkwell {

class DetachedTasks;
class Sessions;
class TerminalJumper;

// What navigation is given by the rest of the app.
struct NavigationContext {
    const DiagnosticLog& log;            // the app log, its lines stamped by `clock`
    std::shared_ptr<const Clock> clock;  // the real time, for the waiting cycle
    // The lists it selects in, and the demo a reveal may end.
    Sessions& sessions;
    // The settings it follows, read afresh on each use.
    std::function<bool()> jumpToTerminalOnClick;
    std::function<HotKeyChoice()> hotKeyChoice;
    // Shows, raises and activates the main window.
    std::function<void()> openMainWindow;
    SidebarSection section = SidebarSection::overview;  // the first one shown

    // The terminal jump.
    std::shared_ptr<JumpPlatform> jumpPlatform;        // default: nothing can be brought forward
    std::shared_ptr<const ProcessTable> processTable;  // default: the running system's
    std::string editorsFolder;                         // the editors' window records
    std::string editorRequestsFolder;                  // and their request files

    // The shortcut: registered with `hotKey`, or without one through
    // `registerHotKey`.
    std::unique_ptr<GlobalHotKey> hotKey;
    std::function<bool(HotKeyChoice)> registerHotKey;
};

class Navigation final : public QObject {
    Q_OBJECT
    Q_PROPERTY(harkwell::Navigation::Section section READ qmlSection WRITE setQmlSection NOTIFY sectionChanged)
    // A storage identifier; empty for none.
    Q_PROPERTY(QString selectedSessionID READ qmlSelectedSessionID WRITE setQmlSelectedSessionID NOTIFY
                   selectedSessionIDChanged)
    // The latest terminal jump: empty texts and false before the first.
    Q_PROPERTY(QString jumpSessionID READ jumpSessionID NOTIFY terminalJumpChanged)
    Q_PROPERTY(QString jumpMessage READ jumpMessage NOTIFY terminalJumpChanged)
    Q_PROPERTY(QString jumpLogCode READ jumpLogCode NOTIFY terminalJumpChanged)
    Q_PROPERTY(bool jumpReached READ jumpReached NOTIFY terminalJumpChanged)
    // The chosen shortcut's label, and whether the desktop accepted it.
    Q_PROPERTY(QString nextWaitingHotKeyLabel READ qmlNextWaitingHotKeyLabel NOTIFY nextWaitingHotKeyLabelChanged)
    Q_PROPERTY(bool hotKeyRegistered READ hotKeyRegistered NOTIFY hotKeyRegisteredChanged)

public:
    // The QML form of SidebarSection (see QmlEnumTable.h).
    enum class Section { Welcome, Overview, Activity, Integrations, Notifications, Settings, Diagnostics };
    Q_ENUM(Section)

    explicit Navigation(NavigationContext context, QObject* parent = nullptr);
    ~Navigation() override;

    SidebarSection section() const { return section_; }
    void setSection(SidebarSection value);
    const std::optional<std::string>& selectedSessionID() const { return selectedSessionID_; }
    // Every assignment reloads the session's events, also of the same
    // session: its timeline may have grown.
    void setSelectedSessionID(std::optional<std::string> value);
    const std::optional<TerminalJump>& terminalJump() const { return terminalJump_; }
    WaitingCycle& waitingCycle() { return waitingCycle_; }

    // Registers the chosen shortcut, logs the outcome and keeps it in hotKeyRegistered().
    void registerHotKey();
    bool hotKeyRegistered() const { return hotKeyRegistered_; }

    // Shows the session in the main window's overview and opens the window.
    void reveal(const std::string& sessionID);
    // Brings the session's terminal forward and records the outcome in terminalJump().
    void jumpToTerminal(const SessionSnapshot& session, std::function<void(TerminalJumpResult)> done = {});
    // Brings the session's terminal forward, else reveals it.
    void bringUp(const SessionSnapshot& session, std::function<void()> done = {});
    // The next session waiting for the user, in the waiting cycle's order.
    void goToNextWaitingAgent(std::function<void()> done = {});
    // A click on a delivered notification: the terminal first when
    // jumpToTerminalOnClick is on, else (or when it missed) the main window.
    void openFromNotification(const std::string& sessionID, std::function<void()> done = {});

    // ---- QML forms, by storage identifier
    Q_INVOKABLE void reveal(const QString& sessionID) { reveal(sessionID.toStdString()); }
    Q_INVOKABLE void bringUp(const QString& sessionID);
    Q_INVOKABLE void goToNextWaitingAgentNow() { goToNextWaitingAgent(); }
    // "Show in Terminal" of the session detail.
    Q_INVOKABLE void jumpToTerminal(const QString& sessionID);
    Section qmlSection() const;
    // A number that is no case's form is ignored.
    void setQmlSection(Section value);
    QString qmlSelectedSessionID() const;
    void setQmlSelectedSessionID(const QString& value);
    QString jumpSessionID() const;
    QString jumpMessage() const;
    QString jumpLogCode() const;
    bool jumpReached() const;
    QString qmlNextWaitingHotKeyLabel() const;

signals:
    void sectionChanged();
    // The user left the welcome screen for another section.
    void welcomeLeft();
    void selectedSessionIDChanged();
    void terminalJumpChanged();
    void hotKeyRegisteredChanged();
    // Emitted by the owner whenever the chosen shortcut changes.
    void nextWaitingHotKeyLabelChanged();

private:
    void appendLog(std::string_view message) const;
    void setTerminalJump(std::optional<TerminalJump> value);

    const DiagnosticLog& log_;
    std::shared_ptr<const Clock> clock_;
    Sessions& sessions_;
    std::function<bool()> jumpToTerminalOnClick_;
    std::function<HotKeyChoice()> hotKeyChoice_;
    std::function<void()> openMainWindow_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::function<bool(HotKeyChoice)> registerHotKey_;

    SidebarSection section_;
    std::optional<std::string> selectedSessionID_;
    std::optional<TerminalJump> terminalJump_;
    WaitingCycle waitingCycle_;
    bool hotKeyRegistered_ = true;
    bool hotKeyActionSet_ = false;
    std::unique_ptr<TerminalJumper> jumper_;
    // The jumper's background steps run here; destroyed first, so no jump
    // finishes into a navigation being torn down.
    std::unique_ptr<DetachedTasks> tasks_;
};

}  // namespace harkwell
