#pragma once
// The app's one model. Every view reads its properties and calls its
// operations; it owns the ingestion service, the spool monitor and the seams
// to the other services. Everything here runs on the main thread.
//
// Observation: assigning a property its current value notifies nobody, but
// the property's change handler (saving a setting, re-registering the
// shortcut, reloading the selected session...) still runs.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/model/AppServices.h"
#include "app/model/DeliveryQueue.h"
#include "app/model/IngestionService.h"
#include "app/model/NotificationService.h"
// Only for the QML types that keep their own keys in the settings file
// through preferenceStore().
#include "app/model/PreferenceStore.h"
#include "app/platform/DesktopActions.h"
#include "app/platform/GlobalHotKey.h"
#include "app/state/AppEnums.h"
#include "app/state/ReminderProgress.h"
#include "core/capture/Date.h"
#include "core/capture/DiagnosticLog.h"
#include "core/capture/HarkwellPaths.h"
#include "core/integration/ProviderDetector.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionSnapshot.h"
#include "core/sessions/WaitingCycle.h"
#include "core/terminal/TerminalJumpResult.h"
#include "core/terminal/platform/JumpPlatform.h"
#include "core/terminal/platform/ProcessTable.h"

Q_MOC_INCLUDE("app/model/Integrations.h")

namespace harkwell {

class ContinuousTimer;
class Integrations;
class SessionListModel;
struct EditorFacts;
class Sessions;
class Settings;
class SpoolMonitor;
class StoredEventListModel;
class Updater;
class DetachedTasks;
class TerminalJumper;

Q_MOC_INCLUDE("app/model/ListModels.h")
Q_MOC_INCLUDE("app/model/Sessions.h")
Q_MOC_INCLUDE("app/model/Updater.h")

// What the model is built from; tests replace any part.
struct AppModelOptions {
    std::optional<HarkwellPaths> paths;            // default: HarkwellPaths::standard()
    QString settingsFile;                          // default: PreferenceStore::defaultFile()
    std::optional<std::vector<std::string>> arguments;  // default: the process's own, program path first
    std::unique_ptr<AppServices> services;         // default: the do-nothing seams
    std::shared_ptr<const Clock> clock;            // default: the system clock
    std::shared_ptr<const Calendar> calendar;      // default: the process's time zone
    std::chrono::milliseconds pollInterval{5000};  // spool poll
    std::chrono::milliseconds tickInterval{30000}; // periodic loop

    // Desktop notifications; absent (the default) there is no service, the
    // permission stays unknown and nothing is shown.
    std::unique_ptr<NotificationService> notifier;

    // Agent detection, set-up and the test event.
    std::optional<std::string> home;                   // the user's home folder; default: userHomeFolder()
    std::function<ProviderDetector()> detector;        // default: ProviderDetector::live(true) in `home`, per pass
    std::optional<std::string> bundledHelper;          // default: <exe dir>/../libexec/harkwell/harkwell-hook
    std::chrono::milliseconds testEventPause{100};     // between lookups for the test session
    std::chrono::milliseconds testEventTimeout{10000}; // the hook program's longest run

    // Navigation's platform layers; the app entry installs the real ones.
    std::shared_ptr<JumpPlatform> jumpPlatform;         // default: a desktop where nothing can be activated
    std::shared_ptr<const ProcessTable> processTable;  // default: the running system's
    std::unique_ptr<GlobalHotKey> hotKey;               // default: services->registerHotKey

    // The set-up and settings screens' desktop: settings program, file
    // manager, editors' programs. Default: nothing is opened or started.
    std::shared_ptr<DesktopActions> desktopActions;
    std::optional<std::vector<std::string>> editorSearchPath;  // default: $PATH
    std::optional<std::string> appProgramFolder;  // <prefix>/bin; default: the running program's folder
};

// The outcome of the latest terminal jump and the session it was for.
struct TerminalJump {
    std::string sessionID;
    TerminalJumpResult result;

    bool operator==(const TerminalJump&) const = default;
};

class AppModel final : public QObject {
    Q_OBJECT

    // The stored sessions, their lists, counts and activity, the demo.
    Q_PROPERTY(harkwell::Sessions* sessions READ sessionsObject CONSTANT)

    Q_PROPERTY(bool isIngesting READ isIngesting NOTIFY isIngestingChanged)
    Q_PROPERTY(QString startupError READ qmlStartupError NOTIFY startupErrorChanged)
    Q_PROPERTY(QString lastIngestionError READ qmlLastIngestionError NOTIFY lastIngestionErrorChanged)
    Q_PROPERTY(QString lastNotificationResult READ qmlLastNotificationResult NOTIFY lastNotificationResultChanged)
    Q_PROPERTY(QString notificationAuthorization READ qmlNotificationAuthorization NOTIFY notificationAuthorizationChanged)
    Q_PROPERTY(QDateTime now READ qmlNow NOTIFY nowChanged)

    Q_PROPERTY(QString section READ qmlSection WRITE setQmlSection NOTIFY sectionChanged)
    Q_PROPERTY(QString selectedSessionID READ qmlSelectedSessionID WRITE setQmlSelectedSessionID NOTIFY selectedSessionIDChanged)

    Q_PROPERTY(bool hotKeyRegistered READ hotKeyRegistered NOTIFY hotKeyRegisteredChanged)

    Q_PROPERTY(QString appVersion READ qmlAppVersion CONSTANT)

    // Desktop notifications.
    Q_PROPERTY(QString notificationAuthorizationLabel READ qmlNotificationAuthorizationLabel NOTIFY notificationAuthorizationChanged)

    // The agents' integrations: one row per agent, the set-up review, detection,
    // test events and health.
    Q_PROPERTY(harkwell::Integrations* integrations READ integrationsObject CONSTANT)
    Q_PROPERTY(QString diagnosticsReport READ qmlDiagnosticsReport NOTIFY diagnosticsReportChanged)
    // Navigation: the latest jump ({sessionID, message, logCode, reached};
    // empty before the first) and the shortcut's labels.
    Q_PROPERTY(QVariantMap terminalJump READ qmlTerminalJump NOTIFY terminalJumpChanged)
    Q_PROPERTY(QString nextWaitingHotKeyLabel READ qmlNextWaitingHotKeyLabel NOTIFY nextWaitingHotKeyChanged)

public:
    // Reads the settings, opens the store and queues start-up; never fails (a
    // store that cannot be opened is kept in startupError()).
    explicit AppModel(AppModelOptions options = {}, QObject* parent = nullptr);
    // Stops the monitor and the loop and joins the database worker.
    ~AppModel() override;

    // The compiled-in version, or "dev".
    static std::string appVersion();

    // ---- the stored sessions, their lists and counts, the activity, the
    // selected session's events, the demo and the list inputs
    Sessions& sessions() { return *sessions_; }
    const Sessions& sessions() const { return *sessions_; }
    Sessions* sessionsObject() { return sessions_.get(); }

    // ---- the agents' integrations: detection, set-up, test events, health
    Integrations& integrations() { return *integrations_; }
    const Integrations& integrations() const { return *integrations_; }
    Integrations* integrationsObject() const { return integrations_.get(); }

    // ---- status texts and clock
    NotificationAuthorization notificationAuthorization() const { return notificationAuthorization_; }
    void setNotificationAuthorization(NotificationAuthorization value);
    // Why the store could not be opened; cleared when a later poll opens a
    // store that was busy at start-up.
    const std::optional<std::string>& startupError() const { return startupError_; }
    const std::optional<std::string>& lastIngestionError() const { return lastIngestionError_; }
    void setLastIngestionError(std::optional<std::string> value);
    const std::optional<std::string>& lastNotificationResult() const { return lastNotificationResult_; }
    void setLastNotificationResult(std::optional<std::string> value);
    Date now() const { return now_; }
    void setNow(Date value);


    // ---- navigation and list state
    SidebarSection section() const { return section_; }
    void setSection(SidebarSection value);
    const std::optional<std::string>& selectedSessionID() const { return selectedSessionID_; }
    void setSelectedSessionID(std::optional<std::string> value);

    // ---- settings (see Settings.h), created with the model: each
    // assignment saves and applies, also of an equal value; the model applies
    // them through the settings' signals.
    Q_PROPERTY(harkwell::Settings* settings READ settingsObject CONSTANT)
    Q_MOC_INCLUDE("app/model/Settings.h")
    Settings& settings() { return *settings_; }
    const Settings& settings() const { return *settings_; }
    Settings* settingsObject() { return settings_.get(); }
    bool hotKeyRegistered() const { return hotKeyRegistered_; }

    // ---- services and bookkeeping
    const HarkwellPaths& paths() const { return paths_; }
    const DiagnosticLog& log() const { return log_; }
    // The settings file (settings().store()), which also keeps the health
    // records and the QML types' own keys.
    PreferenceStore& preferenceStore();
    IngestionService* ingestion() { return ingestion_.get(); }
    AppServices& services() { return *services_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    bool isIngesting() const { return isIngesting_; }
    bool ingestRequested() const { return ingestRequested_; }
    // Notification records of earlier passes are still being delivered.
    bool isDelivering() const { return deliveries_.busy(); }
    const SpoolMonitor* monitor() const { return monitor_.get(); }
    WaitingCycle& waitingCycle() { return waitingCycle_; }
    // Start-up has run to the periodic loop.
    bool started() const { return started_; }
    // Appends one line to the app log, stamped with the current time.
    void appendLog(std::string_view message) const;

    // ---- the main window
    // The app shell installs the action that shows and raises the main window;
    // navigation, notification clicks, the tray, the Island and a second
    // launch all come through openMainWindow(). Without an action it does
    // nothing (tests, a headless run).
    void setOpenMainWindow(std::function<void()> action) { openMainWindow_ = std::move(action); }
    bool hasOpenMainWindow() const { return static_cast<bool>(openMainWindow_); }
    Q_INVOKABLE void openMainWindow() {
        if (openMainWindow_) openMainWindow_();
    }

    // ---- desktop notifications and reminders (main thread; `done` optional)
    NotificationService* notifier() { return notifier_.get(); }
    // Reads the permission into notificationAuthorization(); unknown without a service.
    void refreshAuthorization(std::function<void()> done = {});
    // Runs `then` once no read of the permission is under way: at once, or
    // when the reads under way have answered.
    void whenAuthorizationRead(std::function<void()> then);
    // Asks for the permission and logs the answer; nothing without a service.
    void requestNotificationPermission(std::function<void()> done = {});
    // Shows "Harkwell test notification" when the permission allows it.
    void sendTestNotification(std::function<void()> done = {});
    // One reminder pass over the waiting sessions (the periodic loop's).
    void sendDueReminders(std::function<void()> done = {});
    // Per waiting session (by storage identifier), the period being counted.
    const std::map<std::string, ReminderProgress>& reminderProgress() const { return reminderProgress_; }
    Q_INVOKABLE void refreshAuthorizationNow() { refreshAuthorization(); }
    Q_INVOKABLE void requestNotificationPermissionNow() { requestNotificationPermission(); }
    Q_INVOKABLE void sendTestNotificationNow() { sendTestNotification(); }
    QString qmlNotificationAuthorizationLabel() const;

    // ---- operations; `done` (optional) runs on the main thread when finished
    // Runs ingestion passes, coalescing: a call during a pass only asks for
    // one more pass and returns (its `done` runs at once). Passes start at
    // least 20 ms apart; a pass waiting for its turn counts as running.
    void ingestNow(const std::string& reason, std::function<void()> done = {});
    // Trims the store to the retention setting of the moment.
    void applyRetention(std::function<void()> done = {});

    // ---- demo and diagnostics
    // The demo's samples shown on the overview, the one waiting longest
    // selected; back to the stored sessions with nothing selected.
    Q_INVOKABLE void exploreDemo();
    Q_INVOKABLE void exitDemo();
    // The sanitized report of the diagnostics screen, as of now.
    std::string diagnosticsText() const;

    // Renews `diagnosticsReport`.
    Q_INVOKABLE void refreshDiagnostics();

    // ---- navigation: taking the user to a session (never fails; main thread)
    // The asynchronous ones run `done` (optional) on the main thread when finished.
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
    const std::optional<TerminalJump>& terminalJump() const { return terminalJump_; }
    // QML forms, by storage identifier.
    Q_INVOKABLE void reveal(const QString& sessionID) { reveal(sessionID.toStdString()); }
    Q_INVOKABLE void bringUp(const QString& sessionID);
    Q_INVOKABLE void goToNextWaitingAgentNow() { goToNextWaitingAgent(); }
    // "Show in Terminal" of the session detail.
    Q_INVOKABLE void jumpToTerminal(const QString& sessionID);

    // ---- QML-facing forms of the properties
    QString qmlStartupError() const;
    QString qmlLastIngestionError() const;
    QString qmlLastNotificationResult() const;
    QString qmlNotificationAuthorization() const;
    QDateTime qmlNow() const;
    QString qmlSection() const;
    void setQmlSection(const QString& value);
    QString qmlSelectedSessionID() const;
    void setQmlSelectedSessionID(const QString& value);
    QString qmlAppVersion() const;
    QString qmlDiagnosticsReport() const { return diagnosticsReport_; }
    QVariantMap qmlTerminalJump() const;
    QString qmlNextWaitingHotKeyLabel() const;

    // ---- the app menu, the tray panel and the Island
    Q_PROPERTY(harkwell::Updater* updater READ updaterObject CONSTANT)
    // The update service, created with the model and kept for its life.
    Updater& updater() { return *updater_; }
    Updater* updaterObject();

    // ---- the set-up, settings and welcome screens
    // The folders the screens name: home, dataFolder, backupsFolder,
    // installedHelper, and appProgramFolder (<prefix>/bin of the installed
    // layout, whose programs the command-line steps name).
    Q_PROPERTY(QVariantMap setupPaths READ qmlSetupPaths CONSTANT)
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted NOTIFY accessibilityTrustedChanged)
    // Whether the desktop has a notification settings program to open;
    // looked up again whenever the permission is read.
    Q_PROPERTY(bool canOpenNotificationSettings READ canOpenNotificationSettings NOTIFY notificationAuthorizationChanged)
public:
    QVariantMap qmlSetupPaths() const;

    // Read again when the screen appears and when the app becomes active.
    bool accessibilityTrusted() const { return accessibilityTrusted_; }
    Q_INVOKABLE void refreshAccessibilityTrust();
    // The installed VS Code-family editors, read now, in the editor table's order.
    std::vector<EditorFacts> installedEditors() const;
    // Starts the editor's own program on the extension's page.
    void openEditorExtensionPage(const std::string& bundleIdentifier);
    Q_INVOKABLE void copyText(const QString& text);
    Q_INVOKABLE void revealInFiles(const QString& path);
    Q_INVOKABLE void openNotificationSettings();
    bool canOpenNotificationSettings() const;
    Q_INVOKABLE void openAccessibilitySettings();

signals:
    void accessibilityTrustedChanged();

signals:
    void isIngestingChanged();
    void ingestRequestedChanged();
    void startupErrorChanged();
    void lastIngestionErrorChanged();
    void lastNotificationResultChanged();
    void notificationAuthorizationChanged();
    void nowChanged();
    void sectionChanged();
    void selectedSessionIDChanged();
    void hotKeyRegisteredChanged();
    void monitorChanged();
    // Start-up reached the periodic loop.
    void startedChanged();
    // An ingestion loop (one or more passes) ended.
    void ingestionFinished();
    void reminderProgressChanged();

    void diagnosticsReportChanged();
    void terminalJumpChanged();

private:
    // Stores `value` and emits `changed` only when it differs.
    template <class T> bool assign(T& field, T value, void (AppModel::*changed)());

    void start();
    void continueStart();
    void enterLoop();
    void scheduleTick();
    void applyDeveloperNavigationFlags();
    void registerHotKey();
    void updateIsland();
    // Starts a pass once the spacing since the last one allows.
    void runPass(std::string reason, std::function<void()> done);
    void startPass(std::string reason, std::function<void()> done);
    void finishPass(std::string reason, std::function<void()> done);
    // Opens the store that start-up could not, off the main thread, then does
    // what start-up did with it and runs the pass.
    void openStoreLater(std::string reason, std::function<void()> done);
    void setStartupError(std::optional<std::string> value);
    // The ingestion service over the opened store.
    void adoptStore(std::unique_ptr<IngestionEngine> engine);
    // Hands a pass's records to the delivery queue; the pass does not wait.
    void queueRecords(std::vector<NotificationRecord> records);
    void setIsIngesting(bool value);
    void setIngestRequested(bool value);
    void setHotKeyRegistered(bool value);
    // The sessions part, its history answers followed by the selection and
    // the error shown.
    void setUpSessions();
    void setTerminalJump(std::optional<TerminalJump> value);
    void setUpNavigation(AppModelOptions& options);
    // Applies the settings' changes where they matter.
    void setUpSettings();
    bool registerShortcut(HotKeyChoice choice);
    bool hasArgument(std::string_view argument) const;
    std::optional<std::string> argumentValue(std::string_view option) const;

    // Services, fixed at construction.
    std::function<void()> openMainWindow_;
    HarkwellPaths paths_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<const Calendar> calendar_;
    std::vector<std::string> arguments_;
    std::unique_ptr<AppServices> services_;
    std::unique_ptr<Settings> settings_;
    DiagnosticLog log_;
    std::unique_ptr<IngestionService> ingestion_;
    std::unique_ptr<SpoolMonitor> monitor_;
    std::unique_ptr<ContinuousTimer> tick_;
    std::chrono::milliseconds pollInterval_;
    std::chrono::milliseconds tickInterval_;

    // Store data.
    std::unique_ptr<Sessions> sessions_;

    // Status texts and clock.
    NotificationAuthorization notificationAuthorization_ = NotificationAuthorization::unknown;
    std::optional<std::string> startupError_;
    std::optional<std::string> lastIngestionError_;
    std::optional<std::string> lastNotificationResult_;
    Date now_;

    // Navigation.
    SidebarSection section_ = SidebarSection::overview;
    std::optional<std::string> selectedSessionID_;

    // The shortcut and the Island as applied from the settings.
    bool hotKeyRegistered_ = true;
    bool islandCreated_ = false;
    WaitingCycle waitingCycle_;

    // Ingestion bookkeeping.
    bool isIngesting_ = false;
    bool ingestRequested_ = false;
    // The store could not open for a reason that may pass (busy, locked,
    // I/O): each ingestion request tries again.
    bool storeMayOpenLater_ = false;
    bool started_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastPassStart_;

    // Desktop notifications and reminders. With `unresponsive` set the
    // server is not asked: an earlier delivery got no answer in time, and the
    // delivery fails with that error at once. `done` says whether this one
    // got no answer in time.
    void handle(const NotificationRecord& record, const std::optional<NotificationError>& unresponsive,
                std::function<void(std::optional<NotificationError> timedOut)> done);
    void deliverReminder(const NotificationContent& content, const SessionSnapshot& session,
                         const std::optional<NotificationError>& unresponsive,
                         std::function<void(std::optional<NotificationError> timedOut)> done);
    void setReminderProgress(std::map<std::string, ReminderProgress> value);
    // The current time of day in the locale's time style, for result texts.
    std::string timeOfDayText() const;
    std::unique_ptr<NotificationService> notifier_;
    std::map<std::string, ReminderProgress> reminderProgress_;
    DeliveryQueue deliveries_;
    int authorizationReads_ = 0;
    std::vector<std::function<void()>> authorizationWaiters_;
    // The time-out that made the queue's server unresponsive, for the items
    // that fail because of it.
    std::optional<NotificationError> lastTimeOut_;

    // The agents' integrations, over the parts of the model given to them.
    void setUpIntegrations(AppModelOptions& options);
    std::unique_ptr<Integrations> integrations_;
    QString diagnosticsReport_;
    // Navigation. The jumper's background steps run on tasks_, which is
    // destroyed first so no jump finishes into a model being torn down.
    std::unique_ptr<GlobalHotKey> hotKey_;
    bool hotKeyActionSet_ = false;
    std::unique_ptr<TerminalJumper> jumper_;
    std::optional<TerminalJump> terminalJump_;
    std::unique_ptr<DetachedTasks> tasks_;

    std::unique_ptr<Updater> updater_;

    // The set-up, settings and welcome screens.
    void setUpScreens(AppModelOptions& options);
    std::shared_ptr<DesktopActions> desktopActions_;
    std::vector<std::string> editorSearchPath_;
    std::string appProgramFolder_;
    bool accessibilityTrusted_ = false;

signals:
    // The settings' shortcut changed, re-emitted for nextWaitingHotKeyLabel.
    void nextWaitingHotKeyChanged();
};

}  // namespace harkwell
