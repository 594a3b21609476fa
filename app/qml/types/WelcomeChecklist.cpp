/*
 * Builds the welcome screen's checklist from the app model. followModel wires the model's clock,
 * the notification permission and the integrations' rows to recompute. recompute derives each
 * provider's state and picks the one next step. It then fills a ValueListModel whose columns
 * entryRoles defines, stores the notification row and flags, and emits changed. setUp and
 * pressNotificationButton pass the user's presses back to the integrations, the notifications or
 * the desktop.
 */
#include "app/qml/types/WelcomeChecklist.h"

#include <utility>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/DateStyles.h"
#include "app/model/Desktop.h"
#include "app/model/Integrations.h"
#include "app/model/Notifications.h"
#include "app/model/PropertyValues.h"
#include "app/model/ValueListModel.h"

namespace harkwell {
namespace {

// Repair counts as set-up too: both offer the row's action, and setUp refuses any row for which
// this is false.
bool offersSetUp(ProviderAction action) { return action == ProviderAction::setUp || action == ProviderAction::repair; }

// Each role pairs a name QML reads with a function of one entry, so every column is derived from a
// ChecklistEntry alone.
std::vector<ValueListModel<ChecklistEntry>::Role> entryRoles() {
    using Entry = const ChecklistEntry&;
    return {
        {"provider", [](Entry e) { return QVariant(qtext(rawValue(e.provider))); }},
        {"title", [](Entry e) { return QVariant(qtext(displayName(e.provider))); }},
        {"detail", [](Entry e) { return QVariant(qtext(e.state.detail)); }},
        {"note", [](Entry e) { return QVariant(qtext(e.note)); }},
        {"symbol", [](Entry e) { return QVariant(qtext(WelcomeChecklist::statusSymbol(e.state.status))); }},
        {"colourRole", [](Entry e) { return QVariant(qtext(WelcomeChecklist::statusColourRole(e.state.status))); }},
        {"checking", [](Entry e) { return QVariant(e.state.status == StepStatus::checking); }},
        {"accessibilityLabel",
         [](Entry e) {
             const std::string_view title = displayName(e.provider);
             return QVariant(qtext(checklistAccessibilityLabel(title, e.state.status, e.state.detail)));
         }},
        {"offersSetUp", [](Entry e) { return QVariant(offersSetUp(e.state.action)); }},
        {"actionTitle",
         [](Entry e) {
             // Repair… for a repair and Set Up… for every other action, including those
             // offersSetUp rejects.
             return QVariant(e.state.action == ProviderAction::repair ? QStringLiteral("Repair\u2026")
                                                                      : QStringLiteral("Set Up\u2026"));
         }},
        {"offersDetails", [](Entry e) { return QVariant(e.state.action == ProviderAction::showDetails); }},
        {"isNext", [](Entry e) { return QVariant(e.isNext); }},
    };
}

}  // namespace

WelcomeChecklist::WelcomeChecklist(QObject* parent)
    : ModelPresenter(parent), rows_(std::make_unique<ValueListModel<ChecklistEntry>>(entryRoles())) {}

WelcomeChecklist::~WelcomeChecklist() = default;

QObject* WelcomeChecklist::rows() const { return rows_.get(); }
const std::vector<ChecklistEntry>& WelcomeChecklist::entries() const { return rows_->rows(); }

void WelcomeChecklist::followModel(AppModel& model) {
    // Any input that can change a derived value triggers a full recompute. The clock is one of
    // them because provider states are formatted against now.
    follow(&model, &AppModel::nowChanged, &WelcomeChecklist::recompute);
    follow(&model.notifications(), &Notifications::authorizationChanged, &WelcomeChecklist::recompute);
    follow(&model.integrations(), &Integrations::rowsChanged, &WelcomeChecklist::recompute);
}

void WelcomeChecklist::recompute() {
    // With no model there is nothing to read, and the previous rows and flags stay as they were.
    if (!model_) return;
    const Integrations& integrations = model_->integrations();
    const Date now = model_->now();
    std::vector<std::pair<Provider, ProviderState>> states;
    for (const IntegrationRow& row : integrations.rows()) {
        // Gathers the facts providerState needs: whether the row has an error, the detection's
        // state if there is one, the setup need, and the integration's health.
        const ChecklistFacts facts{row.error.has_value(),
                                   row.detection ? std::optional(row.detection->state) : std::nullopt, row.need,
                                   integrations.integrationHealth(row.provider)};
        states.emplace_back(row.provider, providerState(row.provider, facts, now, DateStyles::writing().dateShortTime));
    }
    const NotificationAuthorization permission = model_->notifications().authorization();
    const bool canOpenSettings = model_->desktop().canOpenNotificationSettings();
    // nextStep looks at all provider states and the permission. An empty provider means the
    // notification row is next, and no result means no step remains.
    const std::optional<NextStep> next = nextStep(states, permission, canOpenSettings);

    std::vector<ChecklistEntry> entries;
    for (const auto& [provider, state] : states)
        entries.push_back({provider, state, providerNote(provider, state.status), next && next->provider == provider});
    rows_->setRows(std::move(entries));
    notification_ = notificationRow(permission, canOpenSettings);
    // Neither flag can hold while a provider row is next. continueProminent is true exactly when
    // there is no next step.
    notificationIsNext_ = next && !next->provider;
    continueProminent_ = !next.has_value();
    hasBundledHelper_ = integrations.hasBundledHelper();
    // One changed signal covers every notification and flag property read above.
    emit changed();
}

QString WelcomeChecklist::notificationDetail() const { return qtext(notification_.detail); }
QString WelcomeChecklist::notificationSymbol() const { return qtext(statusSymbol(notification_.status)); }
QString WelcomeChecklist::notificationColourRole() const { return qtext(statusColourRole(notification_.status)); }
QString WelcomeChecklist::notificationAccessibilityLabel() const {
    return qtext(checklistAccessibilityLabel("Notifications", notification_.status, notification_.detail));
}
QString WelcomeChecklist::notificationButton() const { return qtext(notification_.button); }
QString WelcomeChecklist::missingHelperToolTip() { return qtext(checklistMissingHelperToolTip); }

void WelcomeChecklist::setUp(int row) {
    // The row index comes from QML, so a missing model or an out-of-range row is ignored, as is a
    // row whose action is not a set-up.
    if (!model_ || row < 0 || static_cast<size_t>(row) >= entries().size()) return;
    const ChecklistEntry& entry = entries()[static_cast<size_t>(row)];
    if (!offersSetUp(entry.state.action)) return;
    model_->integrations().beginSetup(
        entry.state.action == ProviderAction::repair ? SetupAction::repair() : SetupAction::setUp(), entry.provider);
}

void WelcomeChecklist::pressNotificationButton() {
    if (!model_ || !notification_.button) return;
    // Only the "request" action asks for permission. Any other action that has a button opens the
    // desktop's notification settings.
    if (notification_.buttonAction == "request") model_->notifications().requestPermission();
    else model_->desktop().openNotificationSettings();
}

std::string_view WelcomeChecklist::statusSymbol(StepStatus status) {
    switch (status) {
        case StepStatus::done: return "checkmark.circle.fill";
        case StepStatus::toDo: return "circle";
        case StepStatus::unavailable: return "minus.circle";
        case StepStatus::problem: return "exclamationmark.triangle.fill";
        // Checking has no symbol name, so the view shows its progress indicator instead.
        case StepStatus::checking: return {};
    }
    // Reached only for a value outside the enum's cases, and the same holds for the colour role's
    // fallback.
    return {};
}

std::string_view WelcomeChecklist::statusColourRole(StepStatus status) {
    switch (status) {
        case StepStatus::done: return "green";
        case StepStatus::toDo: return "secondary";
        case StepStatus::unavailable: return "tertiary";
        case StepStatus::problem: return "yellow";
        case StepStatus::checking: return "secondary";
    }
    return "secondary";
}

}  // namespace harkwell
