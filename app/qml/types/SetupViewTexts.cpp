#include "app/qml/types/SetupViewTexts.h"

#include <algorithm>

#include "app/model/DateStyles.h"
#include "app/platform/QtValues.h"
#include "app/style/Style.h"
#include "app/views/IntegrationViews.h"
#include "app/views/SettingsViews.h"
#include "app/views/SetupReviewViews.h"
#include "app/views/WelcomeViews.h"

namespace harkwell {
namespace {

std::string text(const QVariant& value) { return value.toString().toStdString(); }

const DateWriting& dates() { return DateStyles::writing(); }

Provider providerOf(const QVariantMap& map) {
    return enumFromRaw<Provider>(text(map.value("provider"))).value_or(Provider::claudeCode);
}
SetupNeed needOf(const QVariantMap& card) {
    return enumFromRaw<SetupNeed>(text(card.value("setupNeed"))).value_or(SetupNeed::unknown);
}
std::optional<ProviderDetection::State> detectionOf(const QVariantMap& card) {
    return enumFromRaw<ProviderDetection::State>(text(card.value("detectionState")));
}

std::optional<HelperStatus> helperStatusOf(const QString& raw) { return enumFromRaw<HelperStatus>(raw.toStdString()); }

std::optional<HookInstallState> hookStateOf(const QVariantMap& card) {
    auto kind = enumFromRaw<HookInstallState::Kind>(text(card.value("hookState")));
    if (!kind) return std::nullopt;
    HookInstallState state;
    state.kind = *kind;
    for (const QString& event : card.value("missingEvents").toStringList()) state.missingEvents.push_back(event.toStdString());
    state.staleHandlers = card.value("staleHandlers").toInt();
    return state;
}

IntegrationHealth healthOf(const QVariantMap& card) {
    const auto kind = enumFromRaw<IntegrationHealth::Kind>(text(card.value("health")));
    if (!kind || *kind == IntegrationHealth::Kind::notApplicable) return IntegrationHealth::notApplicable();
    return {*kind, toDate(card.value("healthDate").toDateTime())};
}

StepperRange rangeNamed(const QString& name) { return name == "dedupe" ? dedupeRange : staleThresholdRange; }

QVariantMap button(const SheetButton& b) {
    return {{"title", qtext(b.title)},   {"role", qtext(b.role)},         {"enabled", b.enabled},
            {"isDefault", b.isDefault}, {"isCancel", b.isCancel}, {"destructive", b.destructive}};
}

}  // namespace

QColor SetupViewTexts::color(const QString& role, bool dark) const {
    // The system colours the status badges use, by their names.
    if (role == "green") return style::statusColor(SessionStatus::completed, dark);
    if (role == "blue") return style::statusColor(SessionStatus::working, dark);
    if (role == "orange") return style::statusColor(SessionStatus::needsAttention, dark);
    if (role == "red") return style::statusColor(SessionStatus::failed, dark);
    if (role == "yellow") return dark ? QColor(255, 214, 10) : QColor(230, 170, 0);
    QColor secondary = style::secondaryColor(dark);
    if (role == "tertiary") secondary.setAlphaF(secondary.alphaF() * 0.55f);
    return secondary;
}

// ---------------------------------------------------------------- integrations

QString SetupViewTexts::detectionLabel(const QVariantMap& card, bool isDetecting) const {
    return qtext(harkwell::detectionLabel(detectionOf(card), isDetecting));
}

QString SetupViewTexts::integrationText(const QVariantMap& card) const {
    return qtext(harkwell::integrationText(hookStateOf(card)));
}

QString SetupViewTexts::lastEventText(const QVariantMap& card) const {
    const QDateTime last = card.value("lastEventAt").toDateTime();
    return qtext(harkwell::lastEventText(last.isValid() ? std::optional<Date>(toDate(last)) : std::nullopt,
                                         dates().dateStandardTime));
}

QVariantList SetupViewTexts::coverageItems(const QString& provider) const {
    QVariantList list;
    auto agent = enumFromRaw<Provider>(provider.toStdString());
    if (!agent) return list;
    for (const CoverageItem& item : harkwell::coverageItems(*agent)) {
        list.append(QVariantMap{{"signal", qtext(item.signal)},
                                {"label", qtext(label(item.level))},
                                {"colourRole", qtext(colourRole(item.level))},
                                {"note", qtext(item.note)}});
    }
    return list;
}

QVariantList SetupViewTexts::setupSteps(const QString& provider, const QVariantMap& setupPaths) const {
    QVariantList list;
    auto agent = enumFromRaw<Provider>(provider.toStdString());
    if (!agent) return list;
    const CommandLineTools tools = installedTools(text(setupPaths.value("appProgramFolder")));
    const auto steps = harkwell::setupSteps(*agent, tools);
    for (size_t i = 0; i < steps.size(); ++i)
        list.append(QVariantMap{{"text", qtext(numberedStepText(i, steps[i]))}, {"command", qtext(steps[i].command)}});
    return list;
}

QVariantMap SetupViewTexts::healthNote(const QVariantMap& card, const QDateTime& now) const {
    const HealthNote note = harkwell::healthNote(providerOf(card), healthOf(card), toDate(now), dates().shortTime,
                                                 dates().dateShortTime);
    QStringList tips;
    for (const std::string& tip : note.tips) tips.append(qtext(tip));
    const char* kind = note.kind == HealthNote::Kind::waiting ? "waiting"
                       : note.kind == HealthNote::Kind::silent ? "silent"
                                                               : "none";
    return {{"kind", kind}, {"title", qtext(note.title)}, {"lead", qtext(note.lead)}, {"tips", tips}};
}

QVariantList SetupViewTexts::setupButtons(const QVariantMap& card, bool hasBundledHelper) const {
    QVariantList list;
    for (const SetupButton& b : harkwell::setupButtons(needOf(card), hasBundledHelper, card.value("testing").toBool())) {
        list.append(QVariantMap{
            {"title", qtext(b.title)}, {"action", qtext(b.action)}, {"prominent", b.prominent}, {"enabled", b.enabled}});
    }
    return list;
}

QString SetupViewTexts::helperNote(const QVariantMap& card, const QString& helperStatus) const {
    return qtext(harkwell::helperNote(needOf(card), hookStateOf(card),
                                      helperStatusOf(helperStatus)));
}

QString SetupViewTexts::missingHelperText(const QVariantMap& card, bool hasBundledHelper) const {
    return qtext(harkwell::missingHelperText(needOf(card), hasBundledHelper));
}

QVariantList SetupViewTexts::restoreItems(const QVariantMap& card) const {
    QVariantList items;
    for (const QVariant& entry : card.value("backups").toList()) {
        if (static_cast<size_t>(items.size()) >= restoreMenuLimit) break;
        const QVariantMap backup = entry.toMap();
        items.append(QVariantMap{{"path", backup.value("path")},
                                 {"label", DateStyles::abbreviatedDateStandardTime(
                                               toDate(backup.value("createdAt").toDateTime()))}});
    }
    return items;
}

QVariantList SetupViewTexts::editorRows(const QVariantList& editors) const {
    std::vector<EditorFacts> facts;
    for (const QVariant& entry : editors) {
        const QVariantMap editor = entry.toMap();
        facts.push_back({text(editor.value("name")), text(editor.value("bundleIdentifier")),
                         editor.value("hasExtension").toBool()});
    }
    QVariantList rows;
    for (const EditorRow& row : harkwell::editorRows(facts)) {
        rows.append(QVariantMap{{"name", qtext(row.name)},
                                {"bundleIdentifier", qtext(row.bundleIdentifier)},
                                {"hasExtension", row.hasExtension},
                                {"installTitle", qtext(row.installTitle)},
                                {"installToolTip", qtext(row.installToolTip)}});
    }
    return rows;
}

// ---------------------------------------------------------------- review sheet

QVariantMap SetupViewTexts::sheet(const QVariantMap& review, const QVariantMap& setupPaths) const {
    if (review.isEmpty()) return {};
    const Provider provider = providerOf(review);
    const auto action = enumFromRaw<SetupAction::Kind>(text(review.value("action"))).value_or(SetupAction::Kind::setUp);
    const auto phase = enumFromRaw<SetupPhase::Kind>(text(review.value("phase"))).value_or(SetupPhase::Kind::loading);
    const std::string home = text(setupPaths.value("home"));
    const std::string configPath = text(review.value("configPath"));
    const QDateTime backupAt = review.value("backupCreatedAt").toDateTime();

    QVariantMap map{
        {"title", qtext(reviewTitle(action, provider, configPath))},
        {"intro", qtext(reviewIntro(action, provider, backupAt.isValid() ? std::optional<Date>(toDate(backupAt)) : std::nullopt,
                                    dates().dateStandardTime))},
        {"afterNote", qtext(reviewAfterNote(action, provider))},
        {"copyHelperText", qtext(copyHelperText(abbreviatedPath(text(setupPaths.value("installedHelper")), home)))},
        {"doneMessage", qtext(doneMessage(action, provider, configPath))},
        {"offersTest", action == SetupAction::Kind::setUp || action == SetupAction::Kind::repair},
    };
    if (review.value("hasPlan").toBool()) {
        const PlanSummary summary =
            planSummary(action, abbreviatedPath(configPath, home), review.value("changesFile").toBool(),
                        review.value("createsFile").toBool(), abbreviatedPath(text(setupPaths.value("backupsFolder")), home));
        map.insert("changesFile", summary.changesFile);
        map.insert("unchangedText", qtext(summary.unchangedText));
        map.insert("changeTitle", qtext(summary.changeTitle));
        map.insert("changeNote", qtext(summary.changeNote));
    }
    const QString backupPath = review.value("outcomeBackupPath").toString();
    if (!backupPath.isEmpty()) map.insert("backupText", "Backup: " + qtext(abbreviatedPath(backupPath.toStdString(), home)));

    const SheetFooter footer =
        sheetFooter(phase, action, review.value("hasWork").toBool(), review.value("configExists").toBool());
    QVariantList trailing;
    for (const SheetButton& b : footer.trailing) trailing.append(button(b));
    map.insert("footerTrailing", trailing);
    map.insert("footerLeading", footer.leading ? QVariant(button(*footer.leading)) : QVariant());
    return map;
}

QVariantList SetupViewTexts::diffLines(const QString& diff) const {
    QVariantList list;
    for (const DiffLine& line : harkwell::diffLines(diff.toStdString()))
        list.append(QVariantMap{{"text", qtext(line.text)}, {"kind", qtext(rawValue(line.kind))}});
    return list;
}

// ---------------------------------------------------------------- settings

QString SetupViewTexts::reminderFooter() const { return qtext(harkwell::reminderFooter()); }

QVariantMap SetupViewTexts::permissionRows(Notifications::Authorization authorization, bool canOpenSettings) const {
    const PermissionRows rows = harkwell::permissionRows(Notifications::authorizationOf(authorization), canOpenSettings);
    return {{"label", qtext(rows.label)},
            {"explanation", qtext(rows.explanation)},
            {"button", qtext(rows.button)},
            {"buttonAction", qtext(rows.buttonAction)}};
}

QString SetupViewTexts::noNotificationServiceBanner() const {
    return qtext(notificationRow(NotificationAuthorization::denied, false).detail);
}

int SetupViewTexts::hourOf(qint64 minute) const { return timeOfDay(minute).hour; }
int SetupViewTexts::minuteOf(qint64 minute) const { return timeOfDay(minute).minute; }
qint64 SetupViewTexts::minuteOfDay(int hour, int minute) const { return harkwell::minuteOfDay({hour, minute}); }
QString SetupViewTexts::timeOfDayText(qint64 minute) const { return qtext(harkwell::timeOfDayText(minute)); }

double SetupViewTexts::stepped(double value, int direction, const QString& range) const {
    return harkwell::stepped(value, direction, rangeNamed(range));
}
bool SetupViewTexts::canStep(double value, int direction, const QString& range) const {
    return harkwell::canStep(value, direction, rangeNamed(range));
}
QString SetupViewTexts::dedupeText(double seconds) const { return qtext(harkwell::dedupeText(seconds)); }
QString SetupViewTexts::staleThresholdText(qint64 minutes) const { return qtext(harkwell::staleThresholdText(minutes)); }

// ---------------------------------------------------------------- welcome

QVariantMap SetupViewTexts::checklist(const QVariantList& integrations, const QString& authorization,
                                      const QDateTime& now, bool canOpenSettings) const {
    std::vector<std::pair<Provider, ProviderState>> states;
    for (const QVariant& entry : integrations) {
        const QVariantMap card = entry.toMap();
        const ChecklistFacts facts{card.contains("error"), detectionOf(card), needOf(card), healthOf(card)};
        states.emplace_back(providerOf(card),
                            providerState(providerOf(card), facts, toDate(now), dates().dateShortTime));
    }
    const auto permission =
        enumFromRaw<NotificationAuthorization>(authorization.toStdString()).value_or(NotificationAuthorization::unknown);
    const std::optional<NextStep> next = nextStep(states, permission, canOpenSettings);

    QVariantList rows;
    for (const auto& [provider, state] : states) {
        const std::string title(displayName(provider));
        rows.append(QVariantMap{
            {"provider", qtext(harkwell::rawValue(provider))},
            {"title", qtext(title)},
            {"status", qtext(rawValue(state.status))},
            {"detail", qtext(state.detail)},
            {"note", qtext(providerNote(provider, state.status))},
            {"action", qtext(rawValue(state.action))},
            {"isNext", next && next->provider == provider},
            {"accessibilityLabel", qtext(checklistAccessibilityLabel(title, state.status, state.detail))},
        });
    }
    const NotificationRow row = notificationRow(permission, canOpenSettings);
    const QVariantMap notifications{
        {"title", "Notifications"},
        {"status", qtext(rawValue(row.status))},
        {"detail", qtext(row.detail)},
        {"button", qtext(row.button)},
        {"buttonAction", qtext(row.buttonAction)},
        {"isNext", next && !next->provider},
        {"accessibilityLabel", qtext(checklistAccessibilityLabel("Notifications", row.status, row.detail))},
    };
    return {{"rows", rows},
            {"notifications", notifications},
            {"continueProminent", !next.has_value()},
            {"missingHelperToolTip", qtext(checklistMissingHelperToolTip)}};
}

QString SetupViewTexts::statusSymbol(const QString& status) const {
    switch (enumFromRaw<StepStatus>(status.toStdString()).value_or(StepStatus::checking)) {
        case StepStatus::done: return "checkmark.circle.fill";
        case StepStatus::toDo: return "circle";
        case StepStatus::unavailable: return "minus.circle";
        case StepStatus::problem: return "exclamationmark.triangle.fill";
        case StepStatus::checking: return {};
    }
    return {};
}

QString SetupViewTexts::statusColourRole(const QString& status) const {
    switch (enumFromRaw<StepStatus>(status.toStdString()).value_or(StepStatus::checking)) {
        case StepStatus::done: return "green";
        case StepStatus::toDo: return "secondary";
        case StepStatus::unavailable: return "tertiary";
        case StepStatus::problem: return "yellow";
        case StepStatus::checking: return "secondary";
    }
    return "secondary";
}

}  // namespace harkwell
