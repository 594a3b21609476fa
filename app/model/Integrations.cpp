// The integrations' rows: each agent's card computed by the integration rules
// whenever a value it is made from changes, announced row by row, and the
// operations its buttons call by row.
#include "app/model/Integrations.h"

#include <array>

#include "app/model/DateStyles.h"
#include "app/model/PreferenceStore.h"
#include "app/model/PropertyValues.h"
#include "app/model/QmlEnumTable.h"
#include "app/model/SetupReviewModel.h"
#include "app/model/ValueListModel.h"

namespace harkwell {
namespace {

const DateWriting& dates() { return DateStyles::writing(); }

constexpr QmlEnumTable<HookInstallState::Kind, Integrations::HookState, 4> hookStateForms{{
    {HookInstallState::Kind::partial, Integrations::HookState::Partial},
    {HookInstallState::Kind::needsRepair, Integrations::HookState::NeedsRepair},
    {HookInstallState::Kind::notConfigured, Integrations::HookState::NotConfigured},
    {HookInstallState::Kind::installed, Integrations::HookState::Installed},
}};
static_assert(pairsAllCases(hookStateForms));
constexpr QmlEnumTable<HelperStatus, Integrations::HelperState, 4> helperStateForms{{
    {HelperStatus::current, Integrations::HelperState::Current},
    {HelperStatus::missing, Integrations::HelperState::Missing},
    {HelperStatus::outdated, Integrations::HelperState::Outdated},
    {HelperStatus::notExecutable, Integrations::HelperState::NotExecutable},
}};
static_assert(pairsAllCases(helperStateForms));

}  // namespace

// The lists inside one row; each keeps its object while its rows change.
struct Integrations::RowLists {
    ValueListModel<SetupButton> buttons{{
        {"title", [](const SetupButton& b) { return QVariant(qtext(b.title)); }},
        {"action", [](const SetupButton& b) { return QVariant(qtext(b.action)); }},
        {"prominent", [](const SetupButton& b) { return QVariant(b.prominent); }},
        {"enabled", [](const SetupButton& b) { return QVariant(b.enabled); }},
    }};
    ValueListModel<RestoreItem> restoreItems{{
        {"label", [](const RestoreItem& r) { return QVariant(qtext(r.label)); }},
        {"path", [](const RestoreItem& r) { return QVariant(qtext(r.path)); }},
    }};
    ValueListModel<CoverageItem> coverage{{
        {"signal", [](const CoverageItem& c) { return QVariant(qtext(c.signal)); }},
        {"label", [](const CoverageItem& c) { return QVariant(qtext(label(c.level))); }},
        {"colourRole", [](const CoverageItem& c) { return QVariant(qtext(colourRole(c.level))); }},
        {"note", [](const CoverageItem& c) { return QVariant(qtext(c.note)); }},
    }};
    ValueListModel<SetupStep> steps{{
        {"text", [](const SetupStep& s) { return QVariant(qtext(s.text)); }},
        {"command", [](const SetupStep& s) { return QVariant(qtext(s.command)); }},
        {"hasCommand", [](const SetupStep& s) { return QVariant(s.command.has_value()); }},
    }};
};

// Builds one row and one RowLists per provider in allCases<Provider>() order, so rows_[i] and
// lists_[i] always describe the same agent; refresh and data both index the two vectors with the
// same i. The signals connected at the end cover most setters, but not detectionRequestedChanged
// or setupReviewChanged, so those two never recompute the cards.
Integrations::Integrations(IntegrationsContext context, QObject* parent)
    : QAbstractListModel(parent), context_(std::move(context)) {
    // Read straight into the field rather than through setHealthRecords, so nothing is saved back
    // or signalled, and the first computeRow already sees the stored records.
    healthRecords_ = context_.store->healthRecords();
    // Looked up once: the steps built from these tools are set only here and never recomputed by
    // refresh.
    const CommandLineTools tools = installedTools(context_.appProgramFolder);
    const bool bundled = hasBundledHelper();
    // Coverage and steps are filled only in this loop; buttons and restore items are filled here
    // and replaced again by refresh whenever their row changes.
    for (Provider provider : allCases<Provider>()) {
        rows_.push_back(computeRow(provider, bundled));
        auto lists = std::make_unique<RowLists>();
        lists->coverage.setRows(coverageItems(provider));
        lists->buttons.setRows(rows_.back().buttons);
        lists->restoreItems.setRows(rows_.back().restoreItems);
        // The command-line steps name only the installed programs, which
        // stay where they are for the whole run.
        const auto steps = setupSteps(provider, tools);
        std::vector<SetupStep> numbered;
        // Each step gets its own index, so the first step gets numberedStepText(0, steps[0]) and
        // keeps its command unchanged.
        for (size_t i = 0; i < steps.size(); ++i) numbered.push_back({numberedStepText(i, steps[i]), steps[i].command});
        lists->steps.setRows(std::move(numbered));
        lists_.push_back(std::move(lists));
    }
    // Created after every row exists, since the review model is handed this object.
    review_ = std::make_unique<SetupReviewModel>(*this);
    // Only the roles are given here; the editor list stays empty until refreshEditors fills it.
    editors_ = std::make_unique<ValueListModel<EditorRow>>(std::vector<ValueListModel<EditorRow>::Role>{
        {"name", [](const EditorRow& e) { return QVariant(qtext(e.name)); }},
        {"bundleIdentifier", [](const EditorRow& e) { return QVariant(qtext(e.bundleIdentifier)); }},
        {"hasExtension", [](const EditorRow& e) { return QVariant(e.hasExtension); }},
        {"installTitle", [](const EditorRow& e) { return QVariant(qtext(e.installTitle)); }},
        {"installToolTip", [](const EditorRow& e) { return QVariant(qtext(e.installToolTip)); }},
    });
    // The cards follow every value they are made from.
    for (auto changed : {&Integrations::detectionsChanged, &Integrations::integrationStatesChanged,
                         &Integrations::integrationErrorsChanged, &Integrations::backupsChanged,
                         &Integrations::helperStatusChanged, &Integrations::healthRecordsChanged,
                         &Integrations::isDetectingChanged, &Integrations::testingProvidersChanged,
                         &Integrations::testEventResultsChanged})
        connect(this, changed, this, &Integrations::refresh);
}

// Defined here rather than in the header because RowLists, SetupReviewModel and ValueListModel are
// incomplete there, and the unique_ptr members need complete types to be destroyed.
Integrations::~Integrations() = default;

// ---------------------------------------------------------------- fields

void Integrations::setDetections(std::vector<ProviderDetection> value) {
    // Every setter goes through assignNotifying with its own signal; most of those signals are
    // connected to refresh, so storing a value is what recomputes the cards.
    assignNotifying(this, detections_, std::move(value), &Integrations::detectionsChanged);
}
void Integrations::setIntegrationStates(std::map<Provider, HookInstallState> value) {
    assignNotifying(this, integrationStates_, std::move(value), &Integrations::integrationStatesChanged);
}
void Integrations::setIntegrationErrors(std::map<Provider, std::string> value) {
    assignNotifying(this, integrationErrors_, std::move(value), &Integrations::integrationErrorsChanged);
}
void Integrations::setIsDetecting(bool value) { assignNotifying(this, isDetecting_, value, &Integrations::isDetectingChanged); }
// detectionRequestedChanged is not connected to refresh, so this flag on its own never changes a
// row.
void Integrations::setDetectionRequested(bool value) {
    assignNotifying(this, detectionRequested_, value, &Integrations::detectionRequestedChanged);
}
void Integrations::setHelperStatus(std::optional<HelperStatus> value) {
    assignNotifying(this, helperStatus_, value, &Integrations::helperStatusChanged);
}
void Integrations::setBackups(std::map<Provider, std::vector<ConfigBackup>> value) {
    assignNotifying(this, backups_, std::move(value), &Integrations::backupsChanged);
}
void Integrations::setTestingProviders(std::set<Provider> value) {
    assignNotifying(this, testingProviders_, std::move(value), &Integrations::testingProvidersChanged);
}
// Saves healthRecords_ to the store on every call, after the assignment.
void Integrations::setHealthRecords(std::map<Provider, IntegrationHealthRecord> value) {
    assignNotifying(this, healthRecords_, std::move(value), &Integrations::healthRecordsChanged);
    context_.store->saveHealthRecords(healthRecords_);
}

Integrations::HelperState Integrations::helperState() const {
    // The empty status has no entry in helperStateForms, so NotChecked is chosen here before the
    // table is consulted.
    if (!helperStatus_) return HelperState::NotChecked;
    return qmlForm(helperStateForms, *helperStatus_);
}

// ---------------------------------------------------------------- rows

IntegrationRow Integrations::computeRow(Provider provider, bool bundled) const {
    IntegrationRow row;
    row.provider = provider;
    row.configPath = configURL(provider).string();
    // Scans every detection; if two name the same provider, the later one wins.
    for (const ProviderDetection& detection : detections_) {
        if (detection.provider == provider) row.detection = detection;
    }
    row.detectionLabel =
        detectionLabel(row.detection ? std::optional(row.detection->state) : std::nullopt, isDetecting_);
    // Left empty when the provider has no state entry; data() then reports HookState::Unknown.
    std::optional<HookInstallState> state;
    if (auto found = integrationStates_.find(provider); found != integrationStates_.end()) state = found->second;
    if (state) row.hookState = state->kind;
    row.integrationText = integrationText(state);
    row.need = setupNeed(provider);
    if (auto error = integrationErrors_.find(provider); error != integrationErrors_.end()) row.error = error->second;
    row.lastEventText = lastEventText(lastEventDate(provider), dates().dateStandardTime);
    // Judged against context_.now(), the model clock, not the wall clock held in context_.clock.
    row.health =
        healthNote(provider, integrationHealth(provider), context_.now(), dates().shortTime, dates().dateShortTime);
    row.testing = testingProviders_.contains(provider);
    // The buttons depend on the need, on whether the hook program ships beside the app, and on
    // whether a test event is running.
    row.buttons = setupButtons(row.need, bundled, row.testing);
    row.helperNote = helperNote(row.need, state, helperStatus_);
    row.missingHelperText = missingHelperText(row.need, bundled);
    if (auto found = backups_.find(provider); found != backups_.end()) {
        for (const ConfigBackup& backup : found->second) {
            // Only the first restoreMenuLimit backups are listed, in backups_ order, so menu item
            // i is backups_[provider][i], which is the index beginRestore uses.
            if (row.restoreItems.size() >= restoreMenuLimit) break;
            row.restoreItems.push_back({backup.url.string(), dates().dateStandardTime(backup.createdAt)});
        }
    }
    if (auto result = testEventResults_.find(provider); result != testEventResults_.end())
        row.testResult = result->second;
    return row;
}

// Recomputes every row but touches only rows that differ by operator==; for those it replaces the
// buttons and restore lists and emits dataChanged for that row. rowsChanged is emitted at most
// once per call, and only if some row changed.
void Integrations::refresh() {
    bool changed = false;
    const bool bundled = hasBundledHelper();
    for (size_t i = 0; i < rows_.size(); ++i) {
        IntegrationRow row = computeRow(rows_[i].provider, bundled);
        // An unchanged row emits nothing, so views do not redraw on every signal.
        if (row == rows_[i]) continue;
        rows_[i] = std::move(row);
        lists_[i]->buttons.setRows(rows_[i].buttons);
        lists_[i]->restoreItems.setRows(rows_[i].restoreItems);
        // dataChanged with no role list, so views treat every role of the row as changed.
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
        changed = true;
    }
    if (changed) emit rowsChanged();
}

// Finds the row by provider; rows_ holds one row per provider of allCases, and front() is returned
// when no row matches.
const IntegrationRow& Integrations::row(Provider provider) const {
    for (const IntegrationRow& row : rows_) {
        if (row.provider == provider) return row;
    }
    return rows_.front();
}

int Integrations::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The names QML binds to, one per Role value.
QHash<int, QByteArray> Integrations::roleNames() const {
    return {
        {ProviderRole, "provider"},
        {ProviderNameRole, "providerName"},
        {DetectedRole, "detected"},
        {DetectionLabelRole, "detectionLabel"},
        {ExecutablePathRole, "executablePath"},
        {VersionRole, "version"},
        {EvidenceRole, "evidence"},
        {ConfigPathRole, "configPath"},
        {IntegrationTextRole, "integrationText"},
        {HookStateRole, "hookState"},
        {HasErrorRole, "hasError"},
        {ErrorRole, "error"},
        {LastEventTextRole, "lastEventText"},
        {HealthKindRole, "healthKind"},
        {HealthTitleRole, "healthTitle"},
        {HealthLeadRole, "healthLead"},
        {HealthTipsRole, "healthTips"},
        {SetupButtonsRole, "setupButtons"},
        {HelperNoteRole, "helperNote"},
        {MissingHelperTextRole, "missingHelperText"},
        {RestoreItemsRole, "restoreItems"},
        {HasBackupsRole, "hasBackups"},
        {CoverageRole, "coverage"},
        {SetupStepsRole, "setupSteps"},
        {TestingRole, "testing"},
        {HasTestResultRole, "hasTestResult"},
        {TestSucceededRole, "testSucceeded"},
        {TestMessageRole, "testMessage"},
    };
}

QVariant Integrations::data(const QModelIndex& index, int role) const {
    // Rejects invalid or out-of-range indexes with an empty QVariant before the two vectors are
    // read.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const auto at = static_cast<size_t>(index.row());
    const IntegrationRow& r = rows_[at];
    // The list roles below return pointers to these objects, which live as long as the row, so QML
    // keeps one object while refresh only replaces its rows.
    RowLists& lists = *lists_[at];
    const std::optional<ProviderDetection>& d = r.detection;
    switch (role) {
        case ProviderRole: return qtext(rawValue(r.provider));
        case ProviderNameRole: return qtext(displayName(r.provider));
        case DetectedRole: return d.has_value();
        case DetectionLabelRole: return qtext(r.detectionLabel);
        case ExecutablePathRole: return d ? qtext(d->executablePath) : QString();
        case VersionRole: return d ? qtext(d->version) : QString();
        case EvidenceRole: return d ? qtextList(d->evidence) : QStringList();
        case ConfigPathRole: return qtext(r.configPath);
        case IntegrationTextRole: return qtext(r.integrationText);
        case HookStateRole:
            // An empty hookState maps to Unknown, which hookStateForms does not contain.
            return QVariant::fromValue(r.hookState ? qmlForm(hookStateForms, *r.hookState) : HookState::Unknown);
        case HasErrorRole: return r.error.has_value();
        case ErrorRole: return qtext(r.error);
        case LastEventTextRole: return qtext(r.lastEventText);
        case HealthKindRole:
            // Waiting and silent are mapped explicitly; every other note kind becomes None.
            return QVariant::fromValue(r.health.kind == HealthNote::Kind::waiting  ? HealthKind::Waiting
                                       : r.health.kind == HealthNote::Kind::silent ? HealthKind::Silent
                                                                                   : HealthKind::None);
        case HealthTitleRole: return qtext(r.health.title);
        case HealthLeadRole: return qtext(r.health.lead);
        case HealthTipsRole: return qtextList(r.health.tips);
        case SetupButtonsRole: return QVariant::fromValue<QObject*>(&lists.buttons);
        case HelperNoteRole: return qtext(r.helperNote);
        case MissingHelperTextRole: return qtext(r.missingHelperText);
        case RestoreItemsRole: return QVariant::fromValue<QObject*>(&lists.restoreItems);
        case HasBackupsRole: return !r.restoreItems.empty();
        case CoverageRole: return QVariant::fromValue<QObject*>(&lists.coverage);
        case SetupStepsRole: return QVariant::fromValue<QObject*>(&lists.steps);
        case TestingRole: return r.testing;
        case HasTestResultRole: return r.testResult.has_value();
        // False both when the test failed and when there is no result yet; HasTestResultRole tells
        // the two apart.
        case TestSucceededRole: return r.testResult && r.testResult->succeeded;
        case TestMessageRole: return r.testResult ? qtext(r.testResult->message) : QString();
        default: return {};
    }
}

// ---------------------------------------------------------------- operations

std::optional<Provider> Integrations::providerAt(int row) const {
    // Negative or too-large rows give no provider, and each operation below then does nothing.
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return rows_[static_cast<size_t>(row)].provider;
}

void Integrations::pressSetupButton(int row, int index) {
    auto provider = providerAt(row);
    if (!provider) return;
    const auto& buttons = rows_[static_cast<size_t>(row)].buttons;
    // Ignores an out-of-range index and a disabled button, so a stale click from QML cannot start
    // a flow.
    if (index < 0 || static_cast<size_t>(index) >= buttons.size() || !buttons[static_cast<size_t>(index)].enabled)
        return;
    const std::string& action = buttons[static_cast<size_t>(index)].action;
    // "test" is not a SetupAction kind, so it is caught before parsing and sent straight to the
    // test event.
    if (action == "test") return sendTestEvent(*provider);
    auto kind = enumFromRaw<SetupAction::Kind>(action);
    // Action names that do not parse are dropped, and so is restore, which needs a chosen backup
    // and goes through beginRestore instead.
    if (!kind || *kind == SetupAction::Kind::restore) return;
    // A set-up, repair or uninstall review carries no backup.
    beginSetup(SetupAction{*kind, std::nullopt}, *provider);
}

void Integrations::beginRestore(int row, int index) {
    auto provider = providerAt(row);
    if (!provider) return;
    // Only a backup the last detection listed for this agent's file.
    auto found = backups_.find(*provider);
    // Indexes backups_ directly, not the capped restoreItems; because the menu lists backups in
    // this same order, the menu's index picks the same backup.
    if (found == backups_.end() || index < 0 || static_cast<size_t>(index) >= found->second.size()) return;
    beginSetup(SetupAction::restore(found->second[static_cast<size_t>(index)]), *provider);
}

void Integrations::sendTestEvent(int row) {
    if (auto provider = providerAt(row)) sendTestEvent(*provider);
}

// ---------------------------------------------------------------- editors

QObject* Integrations::editors() const { return editors_.get(); }
const std::vector<EditorRow>& Integrations::editorRows() const { return editors_->rows(); }

// Replaces the whole editor list with rows built from the editors found now.
void Integrations::refreshEditors() { editors_->setRows(harkwell::editorRows(context_.installedEditors())); }

void Integrations::openEditorExtensionPage(int row) {
    // An out-of-range row is ignored, and no page is opened.
    if (row >= 0 && static_cast<size_t>(row) < editorRows().size())
        context_.openEditorPage(editorRows()[static_cast<size_t>(row)].bundleIdentifier);
}

}  // namespace harkwell
