// Start-up, the periodic loop and the launch switches.
#include "app/model/AppModel.h"

#include <QTimer>

#include <algorithm>

#include "app/model/ContinuousTimer.h"
#include "app/model/Integrations.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/model/SpoolMonitor.h"

namespace harkwell {

// ---------------------------------------------------------------- start-up

void AppModel::start() {
    // Start-up runs as a chain of completions. The hot key and the Island come first, then the
    // notification refresh, and everything after that begins inside the refresh's callback.
    navigation_->registerHotKey();
    updateIsland();
    notifications_->refresh([this] {
        // The permission prompt is asked for only when the launch argument is present and
        // authorization is still undetermined. It is posted to the event loop rather than awaited,
        // so the chain on the next line goes on without waiting for the user's answer.
        if (hasArgument("--request-notification-permission") &&
            notifications_->authorization() == NotificationAuthorization::notDetermined) {
            // Side by side with the rest of start-up.
            QTimer::singleShot(0, this, [this] { notifications_->requestPermission(); });
        }
        // Retention, then a session reload, then the ingest pass with reason "launch", then
        // continueStart, each begun in the previous step's completion. Events spooled before
        // launch are therefore stored before the developer switches run.
        applyRetention([this] { sessions_->reload([this] { ingestNow("launch", [this] { continueStart(); }); }); });
    });
}

// Runs once the launch pass is done. The developer switches come first, so
// --dev-select-first-session sees the sessions the launch pass stored.
void AppModel::continueStart() {
    applyDeveloperNavigationFlags();
    // The monitor's wakes carry a reason string, which becomes the reason of the ingest pass.
    monitor_ = std::make_unique<SpoolMonitor>(paths_, pollInterval_, [this](const std::string& reason) {
        // Each wake is its own main-thread task, never run inside the notifier.
        QTimer::singleShot(0, this, [this, reason] {
            // Only poll wakes re-check the data folder lock and the signal socket. Once this copy
            // has lost the folder, a poll runs no pass.
            if (reason == "poll" && !keepDataFolder()) return;
            ingestNow(reason);
        });
    });
    // Only the show-main-window request is acted on; any other request text is ignored.
    monitor_->setRequestHandler([this](const std::string& request) {
        if (request != SpoolSignal::showMainWindowRequest) return;
        QTimer::singleShot(0, this, [this] {
            appendLog("app: second launch asked for the main window");
            openMainWindow();
        });
    });
    // A socket failure at start is logged here. keepDataFolder later logs only a change in the
    // error text.
    if (!monitor_->listening()) appendLog("app: spool signal unavailable: " + monitor_->signalError());
    emit monitorChanged();
    integrations_->refreshDetections();
    enterLoop();
}

// Returns false for good once dataFolderLost_ is set. A lock error is logged only when its text
// differs from the last one, so a lasting failure writes one line.
bool AppModel::keepDataFolder() {
    if (dataFolderLost_) return false;
    if (instance_) {
        switch (instance_->holdAgain()) {
            // Clearing the remembered error means a later failure with the same text is logged
            // again.
            case SingleInstance::Hold::kept: lockError_.clear(); break;
            case SingleInstance::Hold::retaken:
                lockError_.clear();
                appendLog("app: data folder lock taken again: app.lock was removed or replaced while the app ran");
                break;
            case SingleInstance::Hold::takenByAnother:
                // Two copies would drain the spool into one store against
                // their own sessions and overwrite each other's rows: the
                // other copy is the one a launch now finds, so this one goes.
                dataFolderLost_ = true;
                appendLog("app: another copy of Harkwell took over the data folder; this copy quits");
                services_->quit();
                return false;
            case SingleInstance::Hold::unavailable:
                if (instance_->error() != lockError_) {
                    lockError_ = instance_->error();
                    appendLog("app: data folder lock unavailable: " + lockError_);
                }
                break;
        }
    }
    // The monitor keeps its last failure, already logged: one that lasts is logged once.
    const std::string signalError = monitor_->signalError();
    // The error is read before the retry so the comparison below sees whether the retry changed
    // it.
    if (monitor_->listenAgainIfUnreachable()) {
        appendLog("app: spool signal socket made again");
    } else if (!monitor_->listening() && monitor_->signalError() != signalError) {
        appendLog("app: spool signal unavailable: " + monitor_->signalError());
    }
    checkLogFolder();
    return true;
}

// started_ turns true only here, after the whole start-up chain. The tests wait on it before
// acting.
void AppModel::enterLoop() {
    tick_ = std::make_unique<ContinuousTimer>();
    started_ = true;
    emit startedChanged();
    scheduleTick();
}

// The next tick is scheduled from the reminder pass's completion and only while tick_ still
// exists. Resetting tick_ ends the loop after the current pass.
void AppModel::scheduleTick() {
    tick_->start(tickInterval_, [this] {
        setNow(clock_->now());
        // The next wait starts only after the reminder pass, so passes are
        // at least one interval apart.
        notifications_->sendDueReminders([this] {
            if (tick_) scheduleTick();
        });
    });
}

// Matches whole elements exactly, anywhere in the list including the first.
bool AppModel::hasArgument(std::string_view argument) const {
    return std::find(arguments_.begin(), arguments_.end(), argument) != arguments_.end();
}

// Uses the first occurrence only, and the value is whatever element follows it. For
// {"--dev-section", "bogus", "--dev-section", "activity"} this gives "bogus". If the option is the
// last element, it gives nullopt.
std::optional<std::string> AppModel::argumentValue(std::string_view option) const {
    auto it = std::find(arguments_.begin(), arguments_.end(), option);
    if (it == arguments_.end() || std::next(it) == arguments_.end()) return std::nullopt;
    return *std::next(it);
}

void AppModel::applyDeveloperNavigationFlags() {
    // Only the exact text "light" forces light; any other value, "Light" included, forces dark.
    if (auto value = argumentValue("--dev-appearance")) services_->forceAppearance(*value == "light");
    if (hasArgument("--dev-demo")) exploreDemo();
    if (auto value = argumentValue("--dev-section")) {
        if (auto section = enumFromRaw<SidebarSection>(*value)) navigation_->setSection(*section);
    }
    if (hasArgument("--dev-select-first-session")) {
        auto visible = sessions_->visibleSessions();
        navigation_->setSelectedSessionID(visible.empty() ? std::nullopt : std::optional<std::string>(visible.front().id()));
    }
    // The value is split on ':' and empty pieces are dropped. For "codex::repair": piece "codex",
    // begin 6; the empty piece at 6 is skipped, begin 7; then end is 13, piece "repair", begin 14
    // > 13, loop ends.
    if (auto value = argumentValue("--dev-review")) {
        std::vector<std::string> pieces;
        size_t begin = 0;
        while (begin <= value->size()) {
            size_t end = value->find(':', begin);
            if (end == std::string::npos) end = value->size();
            if (end > begin) pieces.push_back(value->substr(begin, end - begin));
            begin = end + 1;
        }
        // Exactly two pieces, both names matched case-sensitively. Otherwise no review opens and
        // the section stays as it was.
        if (pieces.size() == 2) {
            std::optional<Provider> provider;
            if (pieces[0] == "claude-code") provider = Provider::claudeCode;
            if (pieces[0] == "codex") provider = Provider::codexCLI;
            std::optional<SetupAction> action;
            if (pieces[1] == "set-up") action = SetupAction::setUp();
            if (pieces[1] == "repair") action = SetupAction::repair();
            if (pieces[1] == "uninstall") action = SetupAction::uninstall();
            if (provider && action) {
                navigation_->setSection(SidebarSection::integrations);
                integrations_->beginSetup(*action, *provider);
            }
        }
    }
}

// The first show marks the Island created. A hide is sent only for an Island shown at least once,
// so turning it off before then makes no call.
void AppModel::updateIsland() {
    if (settings_->showIsland()) {
        islandCreated_ = true;
        services_->setIslandShown(true);
    } else if (islandCreated_) {
        services_->setIslandShown(false);
    }
}

}  // namespace harkwell
