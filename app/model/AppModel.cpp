// The app model: construction, teardown, the plain fields and their QML forms.
#include "app/model/AppModel.h"

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include <algorithm>

#include "app/model/ContinuousTimer.h"
#include "app/model/Desktop.h"
#include "app/model/DetachedTasks.h"
#include "app/model/Diagnostics.h"
#include "app/model/Integrations.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/PreferenceStore.h"
#include "app/model/PropertyValues.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/model/SpoolMonitor.h"
#include "app/model/Updater.h"
#include "app/platform/QtValues.h"
#include "core/capture/ExecutableSearch.h"
#include "core/capture/FileIO.h"
#include "core/terminal/TerminalJumper.h"

namespace harkwell {
namespace {

// The installed layout: bin/harkwell next to libexec/harkwell/harkwell-hook.
std::string defaultBundledHelper() {
    const std::filesystem::path exeDir = QCoreApplication::applicationDirPath().toStdString();
    return (exeDir.parent_path() / "libexec" / "harkwell" / HookInstallSpec::helperExecutableName).string();
}

std::vector<std::string> processArguments() {
    std::vector<std::string> list;
    for (const QString& argument : QCoreApplication::arguments()) list.push_back(argument.toStdString());
    return list;
}

}  // namespace

AppModel::AppModel(AppModelOptions options, QObject* parent)
    : QObject(parent),
      // 1. Services fixed at construction; the data folder is resolved once.
      paths_(options.paths ? *options.paths : HarkwellPaths::standard()),
      clock_(options.clock ? options.clock : std::make_shared<SystemClock>()),
      calendar_(options.calendar ? options.calendar : std::make_shared<SystemCalendar>()),
      arguments_(options.arguments ? *options.arguments : processArguments()),
      services_(options.services ? std::move(options.services) : std::make_unique<AppServices>()),
      // The settings, read straight into their fields: no change handler
      // runs, nothing is written back.
      settings_(std::make_unique<Settings>(options.settingsFile.isEmpty() ? PreferenceStore::defaultFile()
                                                                         : options.settingsFile)),
      // 2. The app log.
      log_(paths_.appLogFile(), DiagnosticLog::standardMaxBytes),
      pollInterval_(options.pollInterval),
      tickInterval_(options.tickInterval),
      now_(clock_->now()),
      instance_(options.instance) {
    setUpSessions();
    services_->attach(*this);
    updater_ = std::make_unique<Updater>(settings_->store());

    setUpNavigation(options);
    setUpNotifications(options);
    setUpDiagnostics();
    setUpDesktop(options);
    setUpSettings();
    // 3. The integrations, with their health records as stored.
    setUpIntegrations(options);

    // 4. Appearance.
    services_->applyAppearance(settings_->appearance());

    // 5. The store: opened here, on the main thread, so its failure is known
    // before anything runs; every later database call goes to the worker.
    // Another program holding the file at login must not cost the whole run
    // its ingestion: such a store is tried again on each wake.
    StoreOpening opened = StoreOpening::open(paths_);
    if (opened.engine) {
        adoptStore(std::move(opened.engine));
    } else {
        startupError_ = opened.startupError();
        storeMayOpenLater_ = opened.mayPass;
        storeHeldBackBy_ = opened.error;
    }

    // 6. The launch line, where the log can be written.
    checkLogFolder();
    appendLog("app: launch version=" + appVersion() + " store=" + (ingestion_ ? "ok" : "unavailable"));
    if (storeMayOpenLater_) {
        appendLog("app: store unavailable, trying again on each poll: " + opened.error);
    } else if (!ingestion_) {
        appendLog("app: store unavailable: " + opened.error);
    }
    if (const auto& why = settings_->store().problem())
        appendLog("app: settings file not used, starting with the defaults: " + *why);

    sessions_->refresh();
    integrations_->refresh();

    // 7. Start-up runs once the event loop does.
    QTimer::singleShot(0, this, &AppModel::start);
}

AppModel::~AppModel() {
    // No new wakes, no loop pass; then let a running database operation
    // finish and join the worker, dropping replies that would reach a model
    // half torn down.
    monitor_.reset();
    tick_.reset();
    if (ingestion_) ingestion_->stop();
    sessions_->useStore(nullptr);
    ingestion_.reset();
}

void AppModel::appendLog(std::string_view message) const { log_.append(message, clock_->now()); }

void AppModel::setUpDesktop(AppModelOptions& options) {
    DesktopContext context;
    context.actions = std::move(options.desktopActions);
    context.home = options.home ? *options.home : userHomeFolder();
    context.dataFolder = paths_.home;
    context.editorSearchPath =
        options.editorSearchPath ? std::move(*options.editorSearchPath) : ExecutableSearch::environmentSearchPath();
    context.log = [this](std::string_view message) { appendLog(message); };
    desktop_ = std::make_unique<Desktop>(std::move(context));
    // Whether a settings program is there is asked again with the permission.
    connect(notifications_.get(), &Notifications::authorizationChanged, desktop_.get(),
            &Desktop::canOpenNotificationSettingsChanged);
}

void AppModel::setUpIntegrations(AppModelOptions& options) {
    IntegrationsContext context(paths_);
    context.home = desktop_->home();
    context.appProgramFolder = options.appProgramFolder ? std::move(*options.appProgramFolder)
                                                        : QCoreApplication::applicationDirPath().toStdString();
    context.bundledHelperCandidate = options.bundledHelper ? *options.bundledHelper : defaultBundledHelper();
    context.makeDetector = options.detector ? std::move(options.detector) : [home = options.home] {
        ProviderDetector detector = ProviderDetector::live(true);
        if (home) detector.homeDirectory = *home;
        return detector;
    };
    context.testEventPause = options.testEventPause;
    context.testEventTimeout = options.testEventTimeout;
    context.clock = clock_;
    context.now = [this] { return now_; };
    context.store = &preferenceStore();
    context.log = [this](std::string_view message) { appendLog(message); };
    context.latestStoredLiveEvent = [this](Provider provider) { return sessions_->latestLiveSeen(provider); };
    context.hasStoredSession = [this](const SessionKey& key) {
        return std::ranges::any_of(sessions_->stored(),
                                   [&key](const SessionSnapshot& session) { return session.key == key; });
    };
    context.ingest = [this](const std::string& reason, std::function<void()> done) {
        ingestNow(reason, std::move(done));
    };
    context.deleteTestSession = [this](const SessionKey& key, std::function<void()> done) {
        auto reload = [this, done = std::move(done)] { sessions_->reload(done); };
        if (!ingestion_) return reload();
        ingestion_->deleteSession(key, [reload](ServiceResult<Done>) { reload(); });
    };
    context.revealInFiles = [this](const std::string& path) { desktop_->revealInFiles(qtext(path)); };
    context.installedEditors = [this] { return desktop_->installedEditors(); };
    context.openEditorPage = [this](const std::string& bundleIdentifier) {
        desktop_->openEditorExtensionPage(bundleIdentifier);
    };
    integrations_ = std::make_unique<Integrations>(std::move(context));
    // The cards' health and last event follow the model clock and the stored sessions.
    connect(this, &AppModel::nowChanged, integrations_.get(), &Integrations::refresh);
    connect(sessions_.get(), &Sessions::sessionsChanged, integrations_.get(), &Integrations::refresh);
}

PreferenceStore& AppModel::preferenceStore() { return settings_->store(); }

Updater* AppModel::updaterObject() { return updater_.get(); }

// ---------------------------------------------------------------- fields

void AppModel::setIsIngesting(bool value) { assignNotifying(this, isIngesting_, value, &AppModel::isIngestingChanged); }
void AppModel::setIngestRequested(bool value) { assignNotifying(this, ingestRequested_, value, &AppModel::ingestRequestedChanged); }

void AppModel::setStartupError(std::optional<std::string> value) {
    assignNotifying(this, startupError_, std::move(value), &AppModel::startupErrorChanged);
}

void AppModel::setLastIngestionError(std::optional<std::string> value) {
    assignNotifying(this, lastIngestionError_, std::move(value), &AppModel::lastIngestionErrorChanged);
}

void AppModel::checkLogFolder() {
    std::optional<std::string> error;
    try {
        paths_.ensurePrivateSubfolder(paths_.logsDirectory());
    } catch (const std::exception& refused) {
        error = std::string("Harkwell writes no log: ") + refused.what();
    }
    if (error == logFolderError_) return;
    // The log can't say it, so standard error does (a terminal, the
    // desktop's session log), once per change.
    if (error) (void)writeAll(STDERR_FILENO, *error + "\n");
    logFolderError_ = std::move(error);
    emit logFolderErrorChanged();
}

void AppModel::setNow(Date value) {
    const bool listsChange = sessions_->clockChangesLists(value);
    if (assignNotifying(this, now_, value, &AppModel::nowChanged) && listsChange) sessions_->refresh();
}

// ---------------------------------------------------------------- QML forms

QString AppModel::qmlStartupError() const { return startupError_ ? qtext(*startupError_) : QString(); }
QString AppModel::qmlLastIngestionError() const {
    return lastIngestionError_ ? qtext(*lastIngestionError_) : QString();
}
QDateTime AppModel::qmlNow() const { return qdate(now_); }
QString AppModel::qmlAppVersion() const { return qtext(appVersion()); }

}  // namespace harkwell
