#pragma once
// The agents' integrations: one row per agent with everything its card shows
// (detection, hook settings file, integration state, health, set-up actions,
// backups, test event), computed by the integration rules from the values
// the flows keep here, and the flows themselves: detection, the set-up
// review, the test event and the health records. The app model holds it and
// hands it what it needs of the rest of the app through IntegrationsContext.

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/state/SetupReview.h"
#include "app/views/IntegrationViews.h"
#include "core/capture/Date.h"
#include "core/capture/HarkwellPaths.h"
#include "core/integration/HookConfigMerger.h"
#include "core/integration/IntegrationHealth.h"
#include "core/integration/IntegrationSetup.h"
#include "core/integration/ProviderDetector.h"
#include "core/sessions/SessionSnapshot.h"

Q_MOC_INCLUDE("app/model/SetupReviewModel.h")

namespace harkwell {

class PreferenceStore;
class SetupReviewModel;
struct IntegrationSnapshot;
template <class Row> class ValueListModel;

// What the integration flows use of the rest of the app. Every function is
// called on the main thread.
struct IntegrationsContext {
    explicit IntegrationsContext(HarkwellPaths paths) : paths(std::move(paths)) {}

    HarkwellPaths paths;
    std::string home;                          // the user's home folder
    std::string appProgramFolder;              // <prefix>/bin, whose programs the command-line steps name
    std::string bundledHelperCandidate;        // the app's own hook program, when it is there
    std::function<ProviderDetector()> makeDetector;
    std::chrono::milliseconds testEventPause{100};
    std::chrono::milliseconds testEventTimeout{10000};
    std::shared_ptr<const Clock> clock;        // the wall clock: set-up times, backups
    std::function<Date()> now;                 // the model clock the health is judged against
    PreferenceStore* store = nullptr;          // keeps the health records
    std::function<void(std::string_view)> log;
    // The newest live event of the agent among the stored sessions.
    std::function<std::optional<Date>(Provider)> latestStoredLiveEvent;
    std::function<bool(const SessionKey&)> hasStoredSession;
    // Runs an ingestion pass (or joins the one under way), then `done`.
    std::function<void(const std::string& reason, std::function<void()> done)> ingest;
    // Deletes a stored session and reloads the lists, then `done`.
    std::function<void(const SessionKey& key, std::function<void()> done)> deleteTestSession;
    std::function<void(const std::string& path)> revealInFiles;
    std::function<std::vector<EditorFacts>()> installedEditors;
    std::function<void(const std::string& bundleIdentifier)> openEditorPage;
};

// One restore menu entry: a backup and its moment as the menu writes it.
struct RestoreItem {
    std::string path;
    std::string label;

    bool operator==(const RestoreItem&) const = default;
};

// Everything one agent's card shows, computed by the integration rules.
struct IntegrationRow {
    Provider provider = Provider::claudeCode;
    std::optional<ProviderDetection> detection;
    std::string configPath;
    std::string detectionLabel;
    std::string integrationText;
    std::optional<HookInstallState::Kind> hookState;
    SetupNeed need = SetupNeed::unknown;
    std::optional<std::string> error;
    std::string lastEventText;
    HealthNote health;
    std::vector<SetupButton> buttons;
    std::optional<std::string> helperNote;
    std::optional<std::string> missingHelperText;
    std::vector<RestoreItem> restoreItems;
    bool testing = false;
    std::optional<TestEventResult> testResult;

    bool operator==(const IntegrationRow&) const = default;
};

class Integrations final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool isDetecting READ isDetecting NOTIFY isDetectingChanged)
    Q_PROPERTY(HelperState helperStatus READ helperState NOTIFY helperStatusChanged)
    Q_PROPERTY(bool hasBundledHelper READ hasBundledHelper NOTIFY rowsChanged)
    Q_PROPERTY(harkwell::SetupReviewModel* review READ review CONSTANT)
    // The tray panel's line naming a silent agent; empty while none is silent.
    Q_PROPERTY(QString silentProviderLine READ qmlSilentProviderLine NOTIFY rowsChanged)
    // The installed editors of the VS Code family, as of the last look: name,
    // hasExtension, installTitle, installToolTip, bundleIdentifier (a name).
    Q_PROPERTY(QObject* editors READ editors CONSTANT)

public:
    // The installed hook program's state; NotChecked before the first detection.
    enum class HelperState { NotChecked, Current, Missing, Outdated, NotExecutable };
    Q_ENUM(HelperState)
    // The hook entries in the agent's settings file; Unknown without a detection.
    enum class HookState { Unknown, Partial, NeedsRepair, NotConfigured, Installed };
    Q_ENUM(HookState)
    // The health note under the card.
    enum class HealthKind { None, Waiting, Silent };
    Q_ENUM(HealthKind)

    enum Role {
        ProviderRole = Qt::UserRole + 1,  // the raw value, for names only
        ProviderNameRole,
        DetectedRole,
        DetectionLabelRole,
        ExecutablePathRole,
        VersionRole,
        EvidenceRole,        // QStringList
        ConfigPathRole,
        IntegrationTextRole,
        HookStateRole,       // HookState
        HasErrorRole,
        ErrorRole,
        LastEventTextRole,
        HealthKindRole,      // HealthKind
        HealthTitleRole,
        HealthLeadRole,
        HealthTipsRole,      // QStringList
        SetupButtonsRole,    // list: title, prominent, enabled, action (a name)
        HelperNoteRole,
        MissingHelperTextRole,
        RestoreItemsRole,    // list: label, path
        HasBackupsRole,
        CoverageRole,        // list: signal, label, colourRole, note
        SetupStepsRole,      // list: text, command, hasCommand
        TestingRole,
        HasTestResultRole,
        TestSucceededRole,
        TestMessageRole,
    };

    Integrations(IntegrationsContext context, QObject* parent = nullptr);
    ~Integrations() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const std::vector<IntegrationRow>& rows() const { return rows_; }
    const IntegrationRow& row(Provider provider) const;

    // ---- values the flows keep
    const std::vector<ProviderDetection>& detections() const { return detections_; }
    void setDetections(std::vector<ProviderDetection> value);
    const std::map<Provider, HookInstallState>& integrationStates() const { return integrationStates_; }
    void setIntegrationStates(std::map<Provider, HookInstallState> value);
    const std::map<Provider, std::string>& integrationErrors() const { return integrationErrors_; }
    void setIntegrationErrors(std::map<Provider, std::string> value);
    bool isDetecting() const { return isDetecting_; }
    void setIsDetecting(bool value);
    bool detectionRequested() const { return detectionRequested_; }
    void setDetectionRequested(bool value);
    const std::optional<HelperStatus>& helperStatus() const { return helperStatus_; }
    void setHelperStatus(std::optional<HelperStatus> value);
    HelperState helperState() const;
    const std::map<Provider, std::vector<ConfigBackup>>& backups() const { return backups_; }
    void setBackups(std::map<Provider, std::vector<ConfigBackup>> value);
    const std::set<Provider>& testingProviders() const { return testingProviders_; }
    void setTestingProviders(std::set<Provider> value);
    const std::map<Provider, IntegrationHealthRecord>& healthRecords() const { return healthRecords_; }
    void setHealthRecords(std::map<Provider, IntegrationHealthRecord> value);
    const std::map<Provider, TestEventResult>& testEventResults() const { return testEventResults_; }
    void setTestEventResults(std::map<Provider, TestEventResult> value);
    const std::string& home() const { return context_.home; }
    const std::string& appProgramFolder() const { return context_.appProgramFolder; }
    const HarkwellPaths& paths() const { return context_.paths; }
    void revealInFiles(const std::string& path) const { context_.revealInFiles(path); }

    SetupNeed setupNeed(Provider provider) const;
    // The app's own hook program, when an executable file is there (read afresh each time).
    std::optional<std::filesystem::path> bundledHelperURL() const;
    bool hasBundledHelper() const { return bundledHelperURL().has_value(); }
    // The agent's settings file: from the last detection, else the usual place in the home folder.
    std::filesystem::path configURL(Provider provider) const;

    // ---- the set-up review
    // The review the set-up sheet shows; the sheet dismisses it with nothing.
    const std::optional<SetupReview>& setupReview() const { return setupReview_; }
    void setSetupReview(std::optional<SetupReview> value);
    SetupReviewModel* review() const { return review_.get(); }
    // Opens a review (replacing any) and starts planning it; returns at once.
    void beginSetup(SetupAction action, Provider provider);
    // (Re)plans the current review; `done` runs when its result was handled.
    void loadSetupPreview(std::function<void()> done = {});
    // Performs the current review when it is ready; `done` runs when the
    // outcome was handled (at once when there was nothing to do).
    void applySetup(std::function<void()> done = {});

    // ---- detection: one pass at a time; requests during a pass make one more
    Q_INVOKABLE void refreshDetections();

    // ---- the test event: runs the installed hook program with a test payload
    // and waits for the test session to reach the store; `done` runs when the
    // result is stored.
    void sendTestEvent(Provider provider, std::function<void()> done = {});

    // ---- health (model clock)
    IntegrationHealth integrationHealth(Provider provider) const;
    std::vector<Provider> silentProviders() const;
    QString qmlSilentProviderLine() const;
    std::vector<Provider> waitingProviders() const;
    void noteLiveEvents(const std::map<Provider, Date>& latest);
    void noteSetUp(Provider provider);
    void reconcileHealth();
    std::optional<Date> storedLiveEventDate(Provider provider) const;
    std::optional<Date> lastEventDate(Provider provider) const;

    // Recomputes the rows: the model clock moved or the stored sessions changed.
    void refresh();

    // ---- what a card's buttons do, by row
    // The row's set-up button at `index`: a set-up, repair or uninstall
    // review, or the test event.
    Q_INVOKABLE void pressSetupButton(int row, int index);
    // Opens the restore review of the row's restore item at `index`.
    Q_INVOKABLE void beginRestore(int row, int index);
    Q_INVOKABLE void sendTestEvent(int row);

    // ---- the editor extension card
    QObject* editors() const;
    const std::vector<EditorRow>& editorRows() const;
    // Looks at the installed editors again.
    Q_INVOKABLE void refreshEditors();
    // Starts the row's editor on the extension's page.
    Q_INVOKABLE void openEditorExtensionPage(int row);

signals:
    void detectionsChanged();
    void integrationStatesChanged();
    void integrationErrorsChanged();
    void isDetectingChanged();
    void detectionRequestedChanged();
    void helperStatusChanged();
    void backupsChanged();
    void testingProvidersChanged();
    void healthRecordsChanged();
    void setupReviewChanged();
    void testEventResultsChanged();
    // Some row changed.
    void rowsChanged();

private:
    // `bundled`: whether the hook program ships beside the app, looked up
    // once for all rows.
    IntegrationRow computeRow(Provider provider, bool bundled) const;
    std::optional<Provider> providerAt(int row) const;

    struct TestEventRun;
    struct ApplyResult;
    void planReady(const Uuid& reviewID, std::optional<ConfigChangePlan> plan, std::string error,
                   const std::function<void()>& done);
    void applyFinished(const SetupReview& review, const ApplyResult& result, const std::function<void()>& done);
    void storeDetections(std::optional<IntegrationSnapshot> snapshot);
    void testEventRan(const std::shared_ptr<TestEventRun>& run, const std::optional<int32_t>& status,
                      const std::string& error);
    void lookForTestSession(const std::shared_ptr<TestEventRun>& run);
    void testSessionFound(const std::shared_ptr<TestEventRun>& run);
    void finishTestEvent(const std::shared_ptr<TestEventRun>& run, TestEventResult result, const std::string& logTail);

    IntegrationsContext context_;
    std::vector<ProviderDetection> detections_;
    std::map<Provider, HookInstallState> integrationStates_;
    std::map<Provider, std::string> integrationErrors_;
    bool isDetecting_ = false;
    bool detectionRequested_ = false;
    std::optional<HelperStatus> helperStatus_;
    std::map<Provider, std::vector<ConfigBackup>> backups_;
    std::set<Provider> testingProviders_;
    std::map<Provider, IntegrationHealthRecord> healthRecords_;
    std::optional<SetupReview> setupReview_;
    std::map<Provider, TestEventResult> testEventResults_;

    // One row per agent, in allCases<Provider>() order, and each row's lists.
    struct RowLists;
    std::vector<IntegrationRow> rows_;
    std::vector<std::unique_ptr<RowLists>> lists_;
    std::unique_ptr<SetupReviewModel> review_;
    std::unique_ptr<ValueListModel<EditorRow>> editors_;
};

}  // namespace harkwell
