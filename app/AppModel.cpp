/*
 * Holds the application state that the QML interface reads: services fixed at construction,
 * settings loaded from a preference store, and session and activity lists read from the local
 * event store through an ingestion service that answers through callbacks. Start-up is a chain of
 * callbacks that begins once the event loop runs. It covers the shortcut, the island, notification
 * authorization, retention, a reload and a launch ingest, then the spool monitor and the repeating
 * tick. Ingestion passes are serialized by isIngesting_ and ingestRequested_: a request that
 * arrives during a pass makes the running loop do one more pass instead of starting a second loop.
 * Every setter goes through assign, which emits its change signal only on a real change; setters
 * that affect the lists call refreshLists, which rebuilds the row models and the status counts.
 */
#include "app/AppModel.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

#include "app/ContinuousTimer.h"
#include "app/QtTextFolding.h"
#include "app/SpoolMonitor.h"
#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

// Size cap handed to the app log together with its file.
constexpr int64_t appLogCap = 262'144;
// Limit passed to the store's unfiltered event query, whose result fills the activity list on each
// reload.
constexpr int64_t activityLimit = 400;
// Limit passed to the store's per-session event query, whose result fills the selected session's
// timeline.
constexpr int64_t selectedEventsLimit = 300;

// Uses the explicit length, so the view needs no terminating NUL and embedded zero bytes are kept.
QString qtext(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Used only when the options carry no argument list; as with QCoreApplication::arguments, the
// first element is the program itself.
std::vector<std::string> processArguments() {
    std::vector<std::string> list;
    for (const QString& argument : QCoreApplication::arguments()) list.push_back(argument.toStdString());
    return list;
}

// Times in explanations: the user's locale, abbreviated date with short time.
std::string formatTime(Date date) {
    // The Date's tick count is read as milliseconds since the epoch and shown in local time.
    QDateTime local = QDateTime::fromMSecsSinceEpoch(date.time_since_epoch().count(), Qt::LocalTime);
    QLocale locale;
    return (locale.toString(local.date(), QLocale::ShortFormat) + ", " +
            locale.toString(local.time(), QLocale::ShortFormat))
        .toStdString();
}

}  // namespace

// Computed once per process; a version macro that is defined but empty also yields "dev".
std::string AppModel::appVersion() {
#ifdef HARKWELL_VERSION
    static const std::string version = std::string(HARKWELL_VERSION).empty() ? "dev" : HARKWELL_VERSION;
#else
    static const std::string version = "dev";
#endif
    return version;
}

// Moves the value in and emits the given change signal through the member-function pointer only
// when the value differs. The returned flag lets callers refresh the derived lists just on a real
// change. T needs operator==.
template <class T> bool AppModel::assign(T& field, T value, void (AppModel::*changed)()) {
    if (field == value) return false;
    field = std::move(value);
    emit(this->*changed)();
    return true;
}

// Each service in the options overrides its default, so tests can inject paths, clock, calendar,
// arguments and services; an empty settings file name selects the store's default file.
AppModel::AppModel(AppModelOptions options, QObject* parent)
    : QObject(parent),
      // 1. Services fixed at construction; the data folder is resolved once.
      paths_(options.paths ? *options.paths : HarkwellPaths::standard()),
      clock_(options.clock ? options.clock : std::make_shared<SystemClock>()),
      calendar_(options.calendar ? options.calendar : std::make_shared<SystemCalendar>()),
      arguments_(options.arguments ? *options.arguments : processArguments()),
      services_(options.services ? std::move(options.services) : std::make_unique<AppServices>()),
      store_(std::make_unique<PreferenceStore>(options.settingsFile.isEmpty() ? PreferenceStore::defaultFile()
                                                                             : options.settingsFile)),
      // 2. The app log.
      log_(paths_.appLogFile(), appLogCap),
      pollInterval_(options.pollInterval),
      tickInterval_(options.tickInterval),
      now_(clock_->now()) {
    // Attached before anything else calls into the services, including applyAppearance further
    // down.
    services_->attach(*this);

    // 3. Settings, straight into the fields: no change handler runs, nothing
    // is written back.
    preferences_ = store_->notificationPreferences();
    // Defaults when a key is absent: 15 stale minutes, 30 retention days, jump on click on, 10
    // reminder minutes, island off, menu-bar item on.
    staleThresholdMinutes_ = store_->integer(SettingsKey::staleThresholdMinutes, 15);
    retentionDays_ = store_->integer(SettingsKey::retentionDays, 30);
    healthRecords_ = store_->healthRecords();
    jumpToTerminalOnClick_ = store_->boolean(SettingsKey::jumpToTerminalOnClick, true);
    reminderMinutes_ = store_->integer(SettingsKey::reminderMinutes, 10);
    showIsland_ = store_->boolean(SettingsKey::showIsland, false);
    showMenuBarItem_ = store_->boolean(SettingsKey::showMenuBarItem, true);
    // A stored string that names no known choice falls back to the default; an absent key leaves
    // the field's initial value.
    if (auto raw = store_->string(SettingsKey::nextWaitingHotKey))
        nextWaitingHotKey_ = enumFromRaw<HotKeyChoice>(*raw).value_or(HotKeyChoice::controlOptionK);
    if (auto raw = store_->string(SettingsKey::appearance))
        appearance_ = enumFromRaw<AppearanceMode>(*raw).value_or(AppearanceMode::automatic);

    // 4. Appearance.
    services_->applyAppearance(appearance_);

    // 5. First section: the welcome until the user has once left it.
    section_ = store_->boolean(SettingsKey::welcomeSeen, false) ? SidebarSection::overview : SidebarSection::welcome;

    // 6. The store: opened here, on the main thread, so its failure is known
    // before anything runs; every later database call goes to the worker.
    try {
        // Construction may throw; ingestion_ then stays null, and every store step below calls its
        // completion at once without touching data.
        ingestion_ = std::make_unique<IngestionService>(paths_, clock_, calendar_);
    } catch (const std::exception& error) {
        // Shown to QML through qmlStartupError; the app keeps running without a store.
        startupError_ = std::string("Local event store could not be opened: ") + error.what();
    }

    // 8. The launch line.
    appendLog("app: launch version=" + appVersion() + " store=" + (ingestion_ ? "ok" : "unavailable"));

    // Builds the models and counts from the loaded filters before any data arrives, so the views
    // start with consistent, possibly empty lists.
    refreshLists();

    // 9. Start-up runs once the event loop does.
    QTimer::singleShot(0, this, &AppModel::start);
}

// Destruction order matters: callbacks still queued check tick_ or need ingestion_, so they are
// torn down before the model's fields.
AppModel::~AppModel() {
    // No new wakes, no loop pass; then let a running database operation
    // finish and join the worker, dropping replies that would reach a model
    // half torn down.
    monitor_.reset();
    // With tick_ gone, a reminder pass that completes later does not schedule another tick.
    tick_.reset();
    if (ingestion_) ingestion_->stop();
    ingestion_.reset();
}

// Each line is stamped with the clock's current time, not with now_.
void AppModel::appendLog(std::string_view message) const { log_.append(message, clock_->now()); }

// ---------------------------------------------------------------- start-up

void AppModel::start() {
    // Each step's callback starts the next: retention runs before the first reload, and
    // continueStart runs only after the launch ingest loop, including any extra passes, has
    // finished.
    registerHotKey();
    updateIsland();
    refreshAuthorization([this] {
        // Requested only when the flag is given and the user has not yet decided; posted as its
        // own task so it does not hold up retention.
        if (hasArgument("--request-notification-permission") &&
            notificationAuthorization_ == NotificationAuthorization::notDetermined) {
            // Side by side with the rest of start-up.
            QTimer::singleShot(0, this, [this] { services_->requestNotificationPermission(); });
        }
        applyRetention([this] { reloadFromStore([this] { ingestNow("launch", [this] { continueStart(); }); }); });
    });
}

void AppModel::continueStart() {
    applyDeveloperNavigationFlags();
    // The monitor is created after the launch ingest, so wakes never race the first pass; each
    // wake becomes an ingest with the monitor's reason.
    monitor_ = std::make_unique<SpoolMonitor>(paths_, pollInterval_, [this](const std::string& reason) {
        // Each wake is its own main-thread task, never run inside the notifier.
        QTimer::singleShot(0, this, [this, reason] { ingestNow(reason); });
    });
    // The monitor is kept even when it cannot listen; only the failure is logged.
    if (!monitor_->listening()) appendLog("app: spool signal unavailable: " + monitor_->signalError());
    emit monitorChanged();
    services_->refreshDetections();
    enterLoop();
}

void AppModel::enterLoop() {
    // started_ turns true only here, after the launch ingest and the monitor, so observers of
    // started see a loaded model.
    tick_ = std::make_unique<ContinuousTimer>();
    started_ = true;
    emit startedChanged();
    scheduleTick();
}

void AppModel::scheduleTick() {
    // setNow refreshes the lists when the time moved, so staleness and explanations follow the
    // clock.
    tick_->start(tickInterval_, [this] {
        setNow(clock_->now());
        // The next wait starts only after the reminder pass, so passes are
        // at least one interval apart.
        services_->sendDueReminders([this] {
            if (tick_) scheduleTick();
        });
    });
}

// Exact, whole-argument match; "--dev-demo=1" does not count as "--dev-demo".
bool AppModel::hasArgument(std::string_view argument) const {
    return std::find(arguments_.begin(), arguments_.end(), argument) != arguments_.end();
}

// The value is the argument right after the option: for {"app", "--dev-section", "overview"} it is
// "overview". An option that comes last has no value, and a following option is taken as the value
// as it stands.
std::optional<std::string> AppModel::argumentValue(std::string_view option) const {
    auto it = std::find(arguments_.begin(), arguments_.end(), option);
    if (it == arguments_.end() || std::next(it) == arguments_.end()) return std::nullopt;
    return *std::next(it);
}

void AppModel::applyDeveloperNavigationFlags() {
    // Only the exact text "light" forces light; any other value forces the other mode.
    if (auto value = argumentValue("--dev-appearance")) services_->forceAppearance(*value == "light");
    if (hasArgument("--dev-demo")) services_->exploreDemo();
    if (auto value = argumentValue("--dev-section")) {
        if (auto section = enumFromRaw<SidebarSection>(*value)) setSection(*section);
    }
    if (hasArgument("--dev-select-first-session")) {
        auto visible = visibleSessions();
        // Selects the first visible session, or clears the selection when the list is empty.
        setSelectedSessionID(visible.empty() ? std::nullopt : std::optional<std::string>(visible.front().id()));
    }
    if (auto value = argumentValue("--dev-review")) {
        // Splits on ':' and drops empty pieces: "codex:repair" and "codex::repair" both give two
        // pieces, "codex:" gives one, "a:b:c" gives three, and only exactly two pieces are acted
        // on.
        std::vector<std::string> pieces;
        size_t begin = 0;
        // The <= comparison lets the tail after the last colon be visited even when it is empty;
        // begin then passes the size and the loop ends.
        while (begin <= value->size()) {
            size_t end = value->find(':', begin);
            if (end == std::string::npos) end = value->size();
            if (end > begin) pieces.push_back(value->substr(begin, end - begin));
            begin = end + 1;
        }
        if (pieces.size() == 2) {
            std::optional<Provider> provider;
            if (pieces[0] == "claude-code") provider = Provider::claudeCode;
            if (pieces[0] == "codex") provider = Provider::codexCLI;
            std::optional<SetupAction> action;
            if (pieces[1] == "set-up") action = SetupAction::setUp;
            if (pieces[1] == "repair") action = SetupAction::repair;
            if (pieces[1] == "uninstall") action = SetupAction::uninstall;
            // Unknown provider or action names leave the section and setup untouched.
            if (provider && action) {
                setSection(SidebarSection::integrations);
                services_->beginSetup(*action, *provider);
            }
        }
    }
}

void AppModel::registerHotKey() {
    // Called at start and on every shortcut change; each call logs the result, also for an
    // unchanged choice.
    setHotKeyRegistered(services_->registerHotKey(nextWaitingHotKey_));
    appendLog("app: shortcut " + std::string(rawValue(nextWaitingHotKey_)) +
              " registered=" + (hotKeyRegistered_ ? "true" : "false"));
}

// islandCreated_ stays true once set, so hiding is sent only for an island that was shown at least
// once.
void AppModel::updateIsland() {
    if (showIsland_) {
        islandCreated_ = true;
        services_->setIslandShown(true);
    } else if (islandCreated_) {
        services_->setIslandShown(false);
    }
}

void AppModel::refreshAuthorization(std::function<void()> done) {
    // Without a notifier, done runs synchronously and the stored authorization is left unchanged.
    if (!services_->hasNotifier()) {
        // Without a notification service the permission stays unknown.
        done();
        return;
    }
    services_->refreshAuthorization([this, done = std::move(done)](NotificationAuthorization value) {
        setNotificationAuthorization(value);
        done();
    });
}

// ---------------------------------------------------------------- ingestion

void AppModel::ingestNow(const std::string& reason, std::function<void()> done) {
    // Without a store, the caller's completion runs at once and no pass starts.
    if (!ingestion_) {
        if (done) done();
        return;
    }
    // The request flag is a bool, so any number of requests during a pass collapse into one extra
    // pass.
    if (isIngesting_) {
        // The running loop makes one more pass; this caller does not wait for it.
        setIngestRequested(true);
        if (done) done();
        return;
    }
    // isIngesting_ stays true across every pass of the loop; finishPass clears it when no request
    // is pending.
    setIsIngesting(true);
    runPass(reason, std::move(done));
}

void AppModel::runPass(std::string reason, std::function<void()> done) {
    // Cleared before the pass starts, so only requests arriving during this pass cause a further
    // one.
    setIngestRequested(false);
    ingestion_->ingestPending(preferences_, [this, reason, done](ServiceResult<IngestionOutcome> result) mutable {
        // A failed pass records the error but still goes through finishPass, so a pending request
        // still gets its extra pass.
        if (!result.ok()) {
            setLastIngestionError(result.error);
            appendLog("app: ingest failed: " + result.error);
            finishPass(std::move(reason), std::move(done));
            return;
        }
        // Shared so the nested callbacks reach one outcome without copying it; its notifications
        // are moved out when handled.
        auto outcome = std::make_shared<IngestionOutcome>(std::move(*result.value));
        services_->noteLiveEvents(outcome->latestLiveEvent);
        auto afterReload = [this, outcome, reason, done]() mutable {
            auto finish = [this, reason, done]() mutable {
                setLastIngestionError(std::nullopt);
                finishPass(std::move(reason), std::move(done));
            };
            // Without notifications the authorization is not re-read.
            if (outcome->notifications.empty()) {
                finish();
                return;
            }
            // Authorization is re-read before the first record is handled.
            refreshAuthorization([this, outcome, finish = std::move(finish)]() mutable {
                handleRecords(std::move(outcome->notifications), std::move(finish));
            });
        };
        // A pass that claimed no segments leaves the lists as they are and writes no log line.
        if (outcome->claimedFiles > 0) {
            appendLog("app: ingest reason=" + reason + " segments=" + std::to_string(outcome->claimedFiles) +
                      " new=" + std::to_string(outcome->newEvents) +
                      " duplicateIDs=" + std::to_string(outcome->skippedDuplicateIDs) +
                      " invalidLines=" + std::to_string(outcome->invalidLines));
            reloadFromStore(std::move(afterReload));
        } else {
            afterReload();
        }
    });
}

void AppModel::finishPass(std::string reason, std::function<void()> done) {
    // Looping here instead of in ingestNow keeps one caller's completion pending until the last
    // pass of the loop ends.
    if (ingestRequested_) {
        // Later passes of one loop carry the reason of the call that began it.
        runPass(std::move(reason), std::move(done));
        return;
    }
    setIsIngesting(false);
    setNow(clock_->now());
    // Emitted once per loop, not once per pass.
    emit ingestionFinished();
    if (done) done();
}

void AppModel::handleRecords(std::vector<NotificationRecord> records, std::function<void()> done) {
    // Shared by every handler callback, so the walk's position and completion survive handlers
    // that finish later.
    auto walk = std::make_shared<RecordWalk>();
    walk->records = std::move(records);
    walk->done = std::move(done);
    advanceRecords(walk);
}

// Trace: a handler that calls back at once re-enters here while inLoop is true, only sets resumed,
// and the do-while takes the next record. A handler that calls back later leaves resumed false,
// the loop exits, and its later call starts a fresh loop. An empty list calls done immediately.
void AppModel::advanceRecords(const std::shared_ptr<RecordWalk>& walk) {
    // One record after another. A handler may finish at once or later; a
    // handler that finishes at once lets the loop below go on instead of
    // recursing, so a pass with thousands of records cannot exhaust the stack.
    if (walk->inLoop) {
        walk->resumed = true;
        return;
    }
    walk->inLoop = true;
    do {
        walk->resumed = false;
        if (walk->next >= walk->records.size()) {
            walk->inLoop = false;
            // Moved out before the call, so a second arrival at the end finds no completion to run
            // twice.
            auto finished = std::move(walk->done);
            if (finished) finished();
            return;
        }
        const NotificationRecord& record = walk->records[walk->next++];
        services_->handle(record, [this, walk] { advanceRecords(walk); });
    } while (walk->resumed);
    walk->inLoop = false;
}

void AppModel::reloadFromStore(std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    // Reload order is sessions, activity, count, selected timeline. A failed session query keeps
    // the old sessions, while a failed activity query empties the activity and a failed count
    // reads as 0.
    ingestion_->sessionList([this, done](ServiceResult<std::vector<SessionSnapshot>> sessions) mutable {
        if (sessions.ok()) setSessions(std::move(*sessions.value));
        ingestion_->events(std::nullopt, activityLimit, [this, done](ServiceResult<std::vector<StoredEvent>> events) mutable {
            setActivity(events.ok() ? std::move(*events.value) : std::vector<StoredEvent>{});
            ingestion_->eventCount([this, done](ServiceResult<int64_t> count) mutable {
                setStoredEventCount(count.ok() ? *count.value : 0);
                loadSelectedSessionEvents(std::move(done));
            });
        });
    });
}

void AppModel::loadSelectedSessionEvents(std::function<void()> done) {
    // Captures done by reference, so it is used only on the branches that finish before this call
    // returns.
    auto finish = [this, &done](std::vector<StoredEvent> events) {
        setSelectedSessionEvents(std::move(events));
        if (done) done();
    };
    const SessionSnapshot* selected = nullptr;
    if (selectedSessionID_) {
        // Looks in the shown sessions, so a demo session can be selected and a filtered-out one
        // still keeps its timeline.
        for (const SessionSnapshot& session : shownSessions()) {
            if (session.id() == *selectedSessionID_) {
                selected = &session;
                break;
            }
        }
    }
    // No selection, or an ID not among the shown sessions, gives an empty timeline.
    if (!selected) return finish({});
    // Demo data take precedence over the store.
    if (demo_) return finish(demo_->eventsFor(selected->key));
    if (!ingestion_) return finish({});
    // done is moved into the store callback here; finish is not used on this path.
    ingestion_->events(selected->key, selectedEventsLimit,
                       [this, done = std::move(done)](ServiceResult<std::vector<StoredEvent>> events) {
                           setSelectedSessionEvents(events.ok() ? std::move(*events.value) : std::vector<StoredEvent>{});
                           if (done) done();
                       });
}

void AppModel::applyRetention(std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    // The service itself keeps everything for fewer than one day.
    ingestion_->applyRetention(retentionDays_, [this, done](ServiceResult<int64_t> removed) mutable {
        if (!removed.ok()) {
            appendLog("app: retention failed: " + removed.error);
            if (done) done();
            return;
        }
        // Nothing removed means the lists cannot have changed, so no reload runs.
        if (*removed.value == 0) {
            if (done) done();
            return;
        }
        appendLog("app: retention removed " + std::to_string(*removed.value) + " events older than " +
                  std::to_string(retentionDays_) + " days");
        reloadFromStore(std::move(done));
    });
}

// ---------------------------------------------------------------- fields

void AppModel::setSessions(std::vector<SessionSnapshot> value) {
    // The same pattern runs through the list-affecting setters: refreshLists runs only when the
    // value actually changed.
    if (assign(sessions_, std::move(value), &AppModel::sessionsChanged)) refreshLists();
}

void AppModel::setActivity(std::vector<StoredEvent> value) {
    if (assign(activity_, std::move(value), &AppModel::activityChanged)) refreshLists();
}

void AppModel::setSelectedSessionEvents(std::vector<StoredEvent> value) {
    // The row model is rebuilt only on a real change.
    if (assign(selectedSessionEvents_, std::move(value), &AppModel::selectedSessionEventsChanged))
        selectedSessionEventsModel_.setRows(selectedSessionEvents_);
}

void AppModel::setStoredEventCount(qint64 value) { assign(storedEventCount_, value, &AppModel::storedEventCountChanged); }
void AppModel::setIsIngesting(bool value) { assign(isIngesting_, value, &AppModel::isIngestingChanged); }
void AppModel::setIngestRequested(bool value) { assign(ingestRequested_, value, &AppModel::ingestRequestedChanged); }
void AppModel::setHotKeyRegistered(bool value) { assign(hotKeyRegistered_, value, &AppModel::hotKeyRegisteredChanged); }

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

void AppModel::setNotificationAuthorization(NotificationAuthorization value) {
    assign(notificationAuthorization_, value, &AppModel::notificationAuthorizationChanged);
}

void AppModel::setLastIngestionError(std::optional<std::string> value) {
    assign(lastIngestionError_, std::move(value), &AppModel::lastIngestionErrorChanged);
}

void AppModel::setLastNotificationResult(std::optional<std::string> value) {
    assign(lastNotificationResult_, std::move(value), &AppModel::lastNotificationResultChanged);
}

void AppModel::setNow(Date value) {
    if (assign(now_, value, &AppModel::nowChanged)) refreshLists();
}

void AppModel::setDemo(std::optional<DemoSnapshot> value) {
    if (assign(demo_, std::move(value), &AppModel::demoChanged)) refreshLists();
}

// Saved on every call, also when the records are unchanged.
void AppModel::setHealthRecords(std::map<Provider, IntegrationHealthRecord> value) {
    assign(healthRecords_, std::move(value), &AppModel::healthRecordsChanged);
    store_->saveHealthRecords(healthRecords_);
}

void AppModel::setSection(SidebarSection value) {
    // The old section is read before assign overwrites it; welcomeSeen is written only when
    // leaving the welcome section, so the next launch opens on the overview.
    const SidebarSection old = section_;
    assign(section_, value, &AppModel::sectionChanged);
    if (old == SidebarSection::welcome && value != SidebarSection::welcome)
        store_->setBoolean(SettingsKey::welcomeSeen, true);
}

void AppModel::setSelectedSessionID(std::optional<std::string> value) {
    // The load reads selectedSessionID_ when the task runs, so quick successive assignments each
    // load the latest selection.
    assign(selectedSessionID_, std::move(value), &AppModel::selectedSessionIDChanged);
    // Every assignment reloads, also of the same session: its timeline may have grown.
    QTimer::singleShot(0, this, [this] { loadSelectedSessionEvents(); });
}

void AppModel::setStatusFilter(StatusFilter value) {
    if (assign(statusFilter_, value, &AppModel::statusFilterChanged)) refreshLists();
}

void AppModel::setProviderFilter(std::optional<Provider> value) {
    if (assign(providerFilter_, value, &AppModel::providerFilterChanged)) refreshLists();
}

void AppModel::setSearchText(std::string value) {
    if (assign(searchText_, std::move(value), &AppModel::searchTextChanged)) refreshLists();
}

void AppModel::setShowTestSessions(bool value) {
    if (assign(showTestSessions_, value, &AppModel::showTestSessionsChanged)) refreshLists();
}

void AppModel::setPreferences(const NotificationPreferences& value) {
    // The settings setters save the current value on every call, even when assign reported no
    // change.
    assign(preferences_, value, &AppModel::preferencesChanged);
    store_->save(preferences_);
}

void AppModel::setStaleThresholdMinutes(qint64 value) {
    bool changed = assign(staleThresholdMinutes_, value, &AppModel::staleThresholdMinutesChanged);
    store_->setInteger(SettingsKey::staleThresholdMinutes, staleThresholdMinutes_);
    // The store is written regardless, but the lists are rebuilt only when the threshold changed.
    if (changed) refreshLists();
}

void AppModel::setAppearance(AppearanceMode value) {
    assign(appearance_, value, &AppModel::appearanceChanged);
    store_->setString(SettingsKey::appearance, rawValue(appearance_));
    // The appearance is applied on every call, also for an unchanged mode.
    services_->applyAppearance(appearance_);
}

void AppModel::setJumpToTerminalOnClick(bool value) {
    assign(jumpToTerminalOnClick_, value, &AppModel::jumpToTerminalOnClickChanged);
    store_->setBoolean(SettingsKey::jumpToTerminalOnClick, jumpToTerminalOnClick_);
}

void AppModel::setNextWaitingHotKey(HotKeyChoice value) {
    assign(nextWaitingHotKey_, value, &AppModel::nextWaitingHotKeyChanged);
    store_->setString(SettingsKey::nextWaitingHotKey, rawValue(nextWaitingHotKey_));
    // Re-registers even when the choice is unchanged, which writes another shortcut log line.
    registerHotKey();
}

void AppModel::setShowIsland(bool value) {
    assign(showIsland_, value, &AppModel::showIslandChanged);
    store_->setBoolean(SettingsKey::showIsland, showIsland_);
    // Never both surfaces off: the menu-bar item comes back first.
    if (!showIsland_ && !showMenuBarItem_) setShowMenuBarItem(true);
    updateIsland();
}

void AppModel::setShowMenuBarItem(bool value) {
    assign(showMenuBarItem_, value, &AppModel::showMenuBarItemChanged);
    store_->setBoolean(SettingsKey::showMenuBarItem, showMenuBarItem_);
    // Turning the menu-bar item off while the island is off turns the island on. The recursion
    // stops after one step because setShowIsland(true) no longer meets its own guard.
    if (!showMenuBarItem_ && !showIsland_) setShowIsland(true);
}

void AppModel::setReminderMinutes(qint64 value) {
    assign(reminderMinutes_, value, &AppModel::reminderMinutesChanged);
    store_->setInteger(SettingsKey::reminderMinutes, reminderMinutes_);
}

void AppModel::setRetentionDays(qint64 value) {
    assign(retentionDays_, value, &AppModel::retentionDaysChanged);
    store_->setInteger(SettingsKey::retentionDays, retentionDays_);
    // Posted as its own task; applyRetention reloads the lists only when it removed events.
    QTimer::singleShot(0, this, [this] { applyRetention(); });
}

// ---------------------------------------------------------------- lists

SessionListInputs AppModel::listInputs() const {
    // Holds pointers into the model's own fields, so the inputs are valid only while those fields
    // are not reassigned.
    SessionListInputs inputs;
    inputs.sessions = &sessions_;
    inputs.activity = &activity_;
    inputs.demo = demo_ ? &*demo_ : nullptr;
    inputs.statusFilter = statusFilter_;
    inputs.providerFilter = providerFilter_;
    inputs.searchText = searchText_;
    inputs.showTestSessions = showTestSessions_;
    inputs.staleThresholdMinutes = staleThresholdMinutes_;
    inputs.now = now_;
    return inputs;
}

const std::vector<SessionSnapshot>& AppModel::shownSessions() const {
    return SessionLists::shownSessions(listInputs());
}
std::vector<SessionSnapshot> AppModel::visibleSessions() const {
    return SessionLists::visibleSessions(listInputs(), qtTextFolding());
}
std::vector<SessionSnapshot> AppModel::attentionSessions() const {
    return SessionLists::attentionSessions(listInputs());
}
const std::vector<StoredEvent>& AppModel::shownActivity() const { return SessionLists::shownActivity(listInputs()); }
SessionStatus AppModel::displayStatus(const SessionSnapshot& session) const {
    return SessionLists::displayStatus(session, listInputs());
}
std::string AppModel::explanation(const SessionSnapshot& session) const {
    return SessionLists::explanation(session, listInputs(), formatTime);
}
int64_t AppModel::count(SessionStatus status) const { return SessionLists::count(listInputs(), status); }
int64_t AppModel::completedTodayCount() const {
    // Uses the clock's current time, not now_, so the count can be fresher than the last tick.
    return SessionLists::completedTodayCount(listInputs(), clock_->now(), *calendar_);
}

void AppModel::refreshLists() {
    // The inputs are taken once, so every list and count below sees the same filters and time.
    const SessionListInputs inputs = listInputs();
    // Every list is drawn from the shown sessions: build each row (with its
    // explanation sentence) once and reuse it for the filtered lists.
    const std::vector<SessionSnapshot>& shown = SessionLists::shownSessions(inputs);
    std::vector<SessionRow> shownRows;
    shownRows.reserve(shown.size());
    // Maps session ID to its row index; with duplicate IDs emplace keeps the first row.
    std::unordered_map<std::string, size_t> rowOf;
    for (const SessionSnapshot& session : shown) {
        rowOf.emplace(session.id(), shownRows.size());
        shownRows.push_back({session, SessionLists::displayStatus(session, inputs),
                             SessionLists::explanation(session, inputs, formatTime)});
    }
    auto rows = [&](const std::vector<SessionSnapshot>& sessions) {
        std::vector<SessionRow> result;
        result.reserve(sessions.size());
        for (const SessionSnapshot& session : sessions) {
            auto it = rowOf.find(session.id());
            // A row is reused only when the same ID still carries an equal snapshot; otherwise the
            // row is rebuilt for that session.
            if (it != rowOf.end() && shownRows[it->second].session == session) {
                result.push_back(shownRows[it->second]);
            } else {
                result.push_back({session, SessionLists::displayStatus(session, inputs),
                                  SessionLists::explanation(session, inputs, formatTime)});
            }
        }
        return result;
    };
    visibleSessionsModel_.setRows(rows(SessionLists::visibleSessions(inputs, qtTextFolding())));
    attentionSessionsModel_.setRows(rows(SessionLists::attentionSessions(inputs)));
    // Moved only after the other lists were built, because rows() reads shownRows.
    shownSessionsModel_.setRows(std::move(shownRows));
    shownActivityModel_.setRows(SessionLists::shownActivity(inputs));

    QVariantMap counts;
    // One entry per status, keyed by its raw name; countsChanged fires only when the map or
    // today's completed count differs.
    for (SessionStatus status : allCases<SessionStatus>())
        counts.insert(qtext(rawValue(status)), static_cast<qlonglong>(SessionLists::count(inputs, status)));
    const int64_t today = SessionLists::completedTodayCount(inputs, clock_->now(), *calendar_);
    if (counts != statusCounts_ || today != completedToday_) {
        statusCounts_ = counts;
        completedToday_ = today;
        emit countsChanged();
    }
}

QVariantMap AppModel::statusCounts() const { return statusCounts_; }

// ---------------------------------------------------------------- QML forms

QString AppModel::qmlStartupError() const { return startupError_ ? qtext(*startupError_) : QString(); }
QString AppModel::qmlLastIngestionError() const {
    return lastIngestionError_ ? qtext(*lastIngestionError_) : QString();
}
QString AppModel::qmlLastNotificationResult() const {
    return lastNotificationResult_ ? qtext(*lastNotificationResult_) : QString();
}
QString AppModel::qmlNotificationAuthorization() const { return qtext(rawValue(notificationAuthorization_)); }
QDateTime AppModel::qmlNow() const {
    // Exposed to QML as UTC; formatTime above is what converts times to the local zone.
    return QDateTime::fromMSecsSinceEpoch(now_.time_since_epoch().count(), Qt::UTC);
}
QString AppModel::qmlSection() const { return qtext(rawValue(section_)); }
void AppModel::setQmlSection(const QString& value) {
    // Unknown section names are ignored and leave the section unchanged.
    if (auto section = enumFromRaw<SidebarSection>(value.toStdString())) setSection(*section);
}
QString AppModel::qmlSelectedSessionID() const {
    return selectedSessionID_ ? qtext(*selectedSessionID_) : QString();
}
void AppModel::setQmlSelectedSessionID(const QString& value) {
    // A storage identifier always holds "|", so empty text means no selection.
    setSelectedSessionID(value.isEmpty() ? std::nullopt : std::optional<std::string>(value.toStdString()));
}
QString AppModel::qmlStatusFilter() const { return qtext(rawValue(statusFilter_)); }
void AppModel::setQmlStatusFilter(const QString& value) {
    if (auto filter = enumFromRaw<StatusFilter>(value.toStdString())) setStatusFilter(*filter);
}
QString AppModel::qmlProviderFilter() const {
    return providerFilter_ ? qtext(rawValue(*providerFilter_)) : QString();
}
void AppModel::setQmlProviderFilter(const QString& value) {
    // Empty text clears the provider filter; an unknown non-empty name leaves the filter as it
    // was.
    if (value.isEmpty()) return setProviderFilter(std::nullopt);
    if (auto provider = enumFromRaw<Provider>(value.toStdString())) setProviderFilter(*provider);
}
QString AppModel::qmlSearchText() const { return qtext(searchText_); }
void AppModel::setQmlSearchText(const QString& value) { setSearchText(value.toStdString()); }
QString AppModel::qmlAppearance() const { return qtext(rawValue(appearance_)); }
void AppModel::setQmlAppearance(const QString& value) {
    if (auto mode = enumFromRaw<AppearanceMode>(value.toStdString())) setAppearance(*mode);
}
QString AppModel::qmlNextWaitingHotKey() const { return qtext(rawValue(nextWaitingHotKey_)); }
void AppModel::setQmlNextWaitingHotKey(const QString& value) {
    if (auto choice = enumFromRaw<HotKeyChoice>(value.toStdString())) setNextWaitingHotKey(*choice);
}
QString AppModel::qmlAppVersion() const { return qtext(appVersion()); }

}  // namespace harkwell
