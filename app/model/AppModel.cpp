// The app model: construction, teardown, the plain fields and their QML forms.
#include "app/model/AppModelInternal.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/model/ContinuousTimer.h"
#include "app/model/DetachedTasks.h"
#include "app/model/Diagnostics.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/PreferenceStore.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/model/SpoolMonitor.h"
#include "app/model/Updater.h"
#include "core/terminal/TerminalJumper.h"

namespace harkwell {
namespace {

constexpr int64_t appLogCap = 262'144;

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
      log_(paths_.appLogFile(), appLogCap),
      pollInterval_(options.pollInterval),
      tickInterval_(options.tickInterval),
      now_(clock_->now()) {
    setUpSessions();
    services_->attach(*this);
    updater_ = std::make_unique<Updater>(settings_->store());

    // Integration flows: the detector, the app's own hook program and the test
    // event's timing.
    home_ = options.home ? *options.home : userHomeFolder();
    makeDetector_ = options.detector ? std::move(options.detector) : [home = options.home] {
        ProviderDetector detector = ProviderDetector::live(true);
        if (home) detector.homeDirectory = *home;
        return detector;
    };
    bundledHelperCandidate_ = options.bundledHelper ? *options.bundledHelper : defaultBundledHelper();
    testEventPause_ = options.testEventPause;
    testEventTimeout_ = options.testEventTimeout;
    // The integrations view follows every value it is made from.
    for (auto changed : {&AppModel::detectionsChanged, &AppModel::integrationStatesChanged,
                         &AppModel::integrationErrorsChanged, &AppModel::backupsChanged,
                         &AppModel::helperStatusChanged, &AppModel::healthRecordsChanged, &AppModel::nowChanged,
                         &AppModel::testingProvidersChanged, &AppModel::testEventResultsChanged})
        connect(this, changed, this, &AppModel::refreshIntegrationsView);
    connect(sessions_.get(), &Sessions::sessionsChanged, this, &AppModel::refreshIntegrationsView);

    setUpNavigation(options);
    setUpNotifications(options);
    setUpDiagnostics();
    setUpScreens(options);
    setUpSettings();

    // 3. The health records, as stored.
    healthRecords_ = preferenceStore().healthRecords();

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
    }

    // 6. The launch line.
    appendLog("app: launch version=" + appVersion() + " store=" + (ingestion_ ? "ok" : "unavailable"));
    if (storeMayOpenLater_) appendLog("app: store unavailable, trying again on each poll: " + opened.error);

    sessions_->refresh();
    refreshIntegrationsView();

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

PreferenceStore& AppModel::preferenceStore() { return settings_->store(); }

Updater* AppModel::updaterObject() { return updater_.get(); }

// ---------------------------------------------------------------- fields

void AppModel::setIsIngesting(bool value) { assign(isIngesting_, value, &AppModel::isIngestingChanged); }
void AppModel::setIngestRequested(bool value) { assign(ingestRequested_, value, &AppModel::ingestRequestedChanged); }

void AppModel::setDetections(std::vector<ProviderDetection> value) {
    assign(detections_, std::move(value), &AppModel::detectionsChanged);
}
void AppModel::setIntegrationStates(std::map<Provider, HookInstallState> value) {
    assign(integrationStates_, std::move(value), &AppModel::integrationStatesChanged);
}
void AppModel::setIntegrationErrors(std::map<Provider, std::string> value) {
    assign(integrationErrors_, std::move(value), &AppModel::integrationErrorsChanged);
}
void AppModel::setIsDetecting(bool value) { assign(isDetecting_, value, &AppModel::isDetectingChanged); }
void AppModel::setDetectionRequested(bool value) {
    assign(detectionRequested_, value, &AppModel::detectionRequestedChanged);
}
void AppModel::setHelperStatus(std::optional<HelperStatus> value) {
    assign(helperStatus_, value, &AppModel::helperStatusChanged);
}
void AppModel::setBackups(std::map<Provider, std::vector<ConfigBackup>> value) {
    assign(backups_, std::move(value), &AppModel::backupsChanged);
}
void AppModel::setTestingProviders(std::set<Provider> value) {
    assign(testingProviders_, std::move(value), &AppModel::testingProvidersChanged);
}


void AppModel::setStartupError(std::optional<std::string> value) {
    assign(startupError_, std::move(value), &AppModel::startupErrorChanged);
}

void AppModel::setLastIngestionError(std::optional<std::string> value) {
    assign(lastIngestionError_, std::move(value), &AppModel::lastIngestionErrorChanged);
}


void AppModel::setNow(Date value) {
    const bool listsChange = sessions_->clockChangesLists(value);
    if (assign(now_, value, &AppModel::nowChanged) && listsChange) sessions_->refresh();
}

void AppModel::setHealthRecords(std::map<Provider, IntegrationHealthRecord> value) {
    assign(healthRecords_, std::move(value), &AppModel::healthRecordsChanged);
    preferenceStore().saveHealthRecords(healthRecords_);
}

// ---------------------------------------------------------------- QML forms

QString AppModel::qmlStartupError() const { return startupError_ ? qtext(*startupError_) : QString(); }
QString AppModel::qmlLastIngestionError() const {
    return lastIngestionError_ ? qtext(*lastIngestionError_) : QString();
}
QDateTime AppModel::qmlNow() const { return qdate(now_); }
QString AppModel::qmlAppVersion() const { return qtext(appVersion()); }

}  // namespace harkwell
