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
#include "app/model/IngestionService.h"
#include "app/model/NotificationService.h"
// Only for the QML types that keep their own keys in the settings file
// through preferenceStore().
#include "app/model/PreferenceStore.h"
#include "app/platform/DesktopActions.h"
#include "app/platform/GlobalHotKey.h"
#include "app/platform/SingleInstance.h"
#include "app/state/AppEnums.h"
#include "core/capture/Date.h"
#include "core/capture/DiagnosticLog.h"
#include "core/capture/HarkwellPaths.h"
#include "core/integration/ProviderDetector.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionSnapshot.h"
#include "core/terminal/platform/JumpPlatform.h"
#include "core/terminal/platform/ProcessTable.h"

Q_MOC_INCLUDE("app/model/Integrations.h")

namespace harkwell {

class ContinuousTimer;
class Desktop;
class Diagnostics;
class Integrations;
class Navigation;
class Notifications;
class SessionListModel;
class Sessions;
class Settings;
class SpoolMonitor;
class StoredEventListModel;
class Updater;
struct DiagnosticsReport;

Q_MOC_INCLUDE("app/model/Diagnostics.h")
Q_MOC_INCLUDE("app/model/ListModels.h")
Q_MOC_INCLUDE("app/model/Navigation.h")
Q_MOC_INCLUDE("app/model/Notifications.h")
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

    // The lock this copy holds on its data folder (app.lock), kept by the
    // caller for the whole run; each poll takes it again when it went with
    // its folder. None: nothing is held (tests that need no lock).
    SingleInstance* instance = nullptr;
};

class AppModel final : public QObject {
    Q_OBJECT

    // The stored sessions, their lists, counts and activity, the demo.
    Q_PROPERTY(harkwell::Sessions* sessions READ sessionsObject CONSTANT)

    Q_PROPERTY(bool isIngesting READ isIngesting NOTIFY isIngestingChanged)
    Q_PROPERTY(QString startupError READ qmlStartupError NOTIFY startupErrorChanged)
    Q_PROPERTY(QString lastIngestionError READ qmlLastIngestionError NOTIFY lastIngestionErrorChanged)
    Q_PROPERTY(QDateTime now READ qmlNow NOTIFY nowChanged)

    // Where the main window stands, the terminal jump and the shortcut.
    Q_PROPERTY(harkwell::Navigation* navigation READ navigationObject CONSTANT)

    Q_PROPERTY(QString appVersion READ qmlAppVersion CONSTANT)

    // Desktop notifications: the permission, the latest result, the reminders.
    Q_PROPERTY(harkwell::Notifications* notifications READ notificationsObject CONSTANT)

    // The agents' integrations: one row per agent, the set-up review, detection,
    // test events and health.
    Q_PROPERTY(harkwell::Integrations* integrations READ integrationsObject CONSTANT)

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

    // ---- where the main window stands, the gestures that take the user to
    // a session, the shortcut and its waiting cycle
    Navigation& navigation() { return *navigation_; }
    const Navigation& navigation() const { return *navigation_; }
    Navigation* navigationObject() { return navigation_.get(); }

    // ---- desktop notifications and reminders
    Notifications& notifications() { return *notifications_; }
    const Notifications& notifications() const { return *notifications_; }
    Notifications* notificationsObject() { return notifications_.get(); }

    // ---- the diagnostics screen's report
    Q_PROPERTY(harkwell::Diagnostics* diagnostics READ diagnosticsObject CONSTANT)
    Diagnostics& diagnostics() { return *diagnostics_; }
    const Diagnostics& diagnostics() const { return *diagnostics_; }
    Diagnostics* diagnosticsObject() { return diagnostics_.get(); }

    // ---- the agents' integrations: detection, set-up, test events, health
    Integrations& integrations() { return *integrations_; }
    const Integrations& integrations() const { return *integrations_; }
    Integrations* integrationsObject() const { return integrations_.get(); }

    // ---- status texts and clock
    // Why the store could not be opened; cleared when a later poll opens a
    // store that was busy at start-up.
    const std::optional<std::string>& startupError() const { return startupError_; }
    const std::optional<std::string>& lastIngestionError() const { return lastIngestionError_; }
    void setLastIngestionError(std::optional<std::string> value);
    // Why the app writes no log (its logs folder is a link, another user's,
    // ...); checked at launch and on each poll. Also said on standard error,
    // since the log itself can't say it.
    const std::optional<std::string>& logFolderError() const { return logFolderError_; }
    Date now() const { return now_; }
    void setNow(Date value);


    // ---- settings (see Settings.h), created with the model: each
    // assignment saves and applies, also of an equal value; the model applies
    // them through the settings' signals.
    Q_PROPERTY(harkwell::Settings* settings READ settingsObject CONSTANT)
    Q_MOC_INCLUDE("app/model/Settings.h")
    Settings& settings() { return *settings_; }
    const Settings& settings() const { return *settings_; }
    Settings* settingsObject() { return settings_.get(); }

    // ---- services and bookkeeping
    const HarkwellPaths& paths() const { return paths_; }
    const DiagnosticLog& log() const { return log_; }
    // The settings file (settings().store()), which also keeps the health
    // records and the QML types' own keys.
    PreferenceStore& preferenceStore();
    IngestionService* ingestion() { return ingestion_.get(); }
    const std::vector<std::string>& arguments() const { return arguments_; }
    bool isIngesting() const { return isIngesting_; }
    bool ingestRequested() const { return ingestRequested_; }
    const SpoolMonitor* monitor() const { return monitor_.get(); }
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
    Q_INVOKABLE void openMainWindow() {
        if (openMainWindow_) openMainWindow_();
    }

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


    // ---- QML-facing forms of the properties
    QString qmlStartupError() const;
    QString qmlLastIngestionError() const;
    QDateTime qmlNow() const;
    QString qmlAppVersion() const;

    // ---- the app menu, the tray panel and the Island
    Q_PROPERTY(harkwell::Updater* updater READ updaterObject CONSTANT)
    // The update service, created with the model and kept for its life.
    Updater& updater() { return *updater_; }
    Updater* updaterObject();

    // ---- the set-up, settings and welcome screens' desktop: the data
    // folder, the desktop's settings program, file manager and clipboard,
    // window access and the installed editors
    Q_PROPERTY(harkwell::Desktop* desktop READ desktopObject CONSTANT)
    Q_MOC_INCLUDE("app/model/Desktop.h")
    Desktop& desktop() { return *desktop_; }
    const Desktop& desktop() const { return *desktop_; }
    Desktop* desktopObject() { return desktop_.get(); }

signals:
    void isIngestingChanged();
    void ingestRequestedChanged();
    void startupErrorChanged();
    void lastIngestionErrorChanged();
    void logFolderErrorChanged();
    void nowChanged();
    void monitorChanged();
    // Start-up reached the periodic loop.
    void startedChanged();
    // An ingestion loop (one or more passes) ended.
    void ingestionFinished();

private:

    void start();
    void continueStart();
    // Before each poll's pass: the data folder's lock, the spool's signal
    // socket and the logs folder, each made again when its folder went.
    // False when another copy took the folder: this one stops and quits.
    bool keepDataFolder();
    void checkLogFolder();
    void enterLoop();
    void scheduleTick();
    void applyDeveloperNavigationFlags();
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
    void setIsIngesting(bool value);
    void setIngestRequested(bool value);
    // The sessions part, its history answers followed by the error shown.
    void setUpSessions();
    // The navigation part, and what it follows of the settings.
    void setUpNavigation(AppModelOptions& options);
    // Applies the settings' changes where they matter.
    void setUpSettings();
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
    std::optional<std::string> startupError_;
    std::optional<std::string> lastIngestionError_;
    std::optional<std::string> logFolderError_;
    Date now_;

    std::unique_ptr<Navigation> navigation_;

    // The Island as applied from the settings.
    bool islandCreated_ = false;

    // Ingestion bookkeeping.
    bool isIngesting_ = false;
    bool ingestRequested_ = false;
    // The store could not open for a reason that may pass (busy, locked,
    // I/O): each ingestion request tries again.
    bool storeMayOpenLater_ = false;
    // Why the store could not be opened at the last try: said again when a
    // retry opens it, since a full disk may have kept the first line out of
    // the log.
    std::string storeHeldBackBy_;
    bool started_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastPassStart_;

    // The data folder as each poll keeps it.
    SingleInstance* instance_ = nullptr;
    // Another copy holds the data folder now: no more passes.
    bool dataFolderLost_ = false;
    // What was last said about the lock, so a failure that lasts is logged once.
    std::string lockError_;

    std::unique_ptr<Notifications> notifications_;
    // The notifications part, its clicks taken to navigation.
    void setUpNotifications(AppModelOptions& options);
    std::unique_ptr<Diagnostics> diagnostics_;
    // The diagnostics part; describeState fills in what the model knows.
    void setUpDiagnostics();
    void describeState(DiagnosticsReport& report) const;

    // The agents' integrations, over the parts of the model given to them.
    void setUpIntegrations(AppModelOptions& options);
    std::unique_ptr<Integrations> integrations_;
    std::unique_ptr<Updater> updater_;

    // The screens' desktop, over the desktop actions and the folders it names.
    void setUpDesktop(AppModelOptions& options);
    std::unique_ptr<Desktop> desktop_;
};

}  // namespace harkwell
