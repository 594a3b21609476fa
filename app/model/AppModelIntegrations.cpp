// What the integration views bind to: the set-up review and one map per agent
// with everything its card shows, rebuilt whenever one of its inputs changes,
// and the operations the views call by name.
#include "app/model/AppModelInternal.h"

#include <QStringList>

#include <filesystem>

namespace harkwell {
namespace {

// Keeps the input order, one entry per string, so an empty vector gives an empty list; the cards
// insert that empty list under the key as it is.
QStringList textList(const std::vector<std::string>& values) {
    QStringList list;
    for (const std::string& value : values) list.append(qtext(value));
    return list;
}

// Each provider goes in by its raw value, in the order given. The silent, waiting and testing
// provider properties all pass through here.
QStringList providerList(const std::vector<Provider>& providers) {
    QStringList list;
    for (Provider provider : providers) list.append(qtext(rawValue(provider)));
    return list;
}

}  // namespace

// With no review open the map is empty, so QML sees no keys at all. With a review, the base keys
// are always set. The plan keys and the outcome keys are added only when a plan exists or the
// phase is done.
QVariantMap AppModel::qmlSetupReview() const {
    if (!setupReview_) return {};
    const SetupReview& review = *setupReview_;
    QVariantMap map{
        {"id", qtext(review.id.string())},
        {"provider", qtext(rawValue(review.provider))},
        {"providerName", qtext(displayName(review.provider))},
        {"action", qtext(rawValue(review.action.kind))},
        {"backupPath", review.action.backup ? qtext(review.action.backup->url.string()) : QString()},
        {"backupCreatedAt", review.action.backup ? QVariant(qdate(review.action.backup->createdAt)) : QVariant()},
        // Read when the review changes: the failed sheet offers the file only when it is there.
        {"configExists", std::filesystem::exists(review.configURL)},
        {"configPath", qtext(review.configURL.string())},
        {"copiesHelper", review.copiesHelper},
        {"hasWork", review.hasWork()},
        {"phase", qtext(rawValue(review.phase.kind))},
        {"failure", qtext(review.phase.message)},
        {"hasPlan", review.plan.has_value()},
    };
    // createsFile holds only when there was no original text and there is proposed text.
    // changesFile compares the two optionals as a whole: both absent counts as unchanged, and
    // absent against "x" counts as both created and changed.
    if (review.plan) {
        map.insert("diff", qtext(review.plan->diff));
        map.insert("createsFile", !review.plan->originalText.has_value() && review.plan->proposedText.has_value());
        map.insert("changesFile", review.plan->originalText != review.plan->proposedText);
    }
    // In any other phase the outcome keys stay out of the map, so a binding that reads them gets
    // undefined rather than a stale false.
    if (review.phase.kind == SetupPhase::Kind::done) {
        const SetupOutcome& outcome = review.phase.outcome;
        map.insert("outcomeBackupPath", optionalText(outcome.backupPath));
        map.insert("outcomeWroteConfig", outcome.wroteConfig);
        map.insert("outcomeCopiedHelper", outcome.copiedHelper);
    }
    return map;
}

// Builds one card per provider in allCases order and fills the keys from every input map the
// provider appears in. If two detections name the same provider, the later one's keys replace the
// earlier one's.
void AppModel::refreshIntegrationsView() {
    QVariantList list;
    for (Provider provider : allCases<Provider>()) {
        QVariantMap card{{"provider", qtext(rawValue(provider))},
                         {"providerName", qtext(displayName(provider))},
                         {"configPath", qtext(configURL(provider).string())},
                         {"setupNeed", qtext(rawValue(setupNeed(provider)))},
                         {"testing", testingProviders_.contains(provider)}};
        for (const ProviderDetection& detection : detections_) {
            if (detection.provider != provider) continue;
            card.insert("detectionState", qtext(rawValue(detection.state)));
            card.insert("executablePath", optionalText(detection.executablePath));
            card.insert("version", optionalText(detection.version));
            card.insert("evidence", textList(detection.evidence));
        }
        if (auto state = integrationStates_.find(provider); state != integrationStates_.end()) {
            card.insert("hookState", qtext(rawValue(state->second.kind)));
            card.insert("missingEvents", textList(state->second.missingEvents));
            card.insert("staleHandlers", state->second.staleHandlers);
        }
        if (auto error = integrationErrors_.find(provider); error != integrationErrors_.end())
            card.insert("error", qtext(error->second));
        // The backups key is always set, as an empty list when the agent has no backups, so the
        // view can count it without a check.
        QVariantList backupList;
        if (auto found = backups_.find(provider); found != backups_.end()) {
            for (const ConfigBackup& backup : found->second)
                backupList.append(QVariantMap{{"path", qtext(backup.url.string())}, {"createdAt", qdate(backup.createdAt)}});
        }
        card.insert("backups", backupList);
        const IntegrationHealth health = integrationHealth(provider);
        card.insert("health", qtext(rawValue(health.kind)));
        // A health of notApplicable carries no meaningful date, so healthDate is left out for it.
        if (health.kind != IntegrationHealth::Kind::notApplicable) card.insert("healthDate", qdate(health.date));
        if (auto last = lastEventDate(provider)) card.insert("lastEventAt", qdate(*last));
        if (auto result = testEventResults_.find(provider); result != testEventResults_.end()) {
            card.insert("testSucceeded", result->second.succeeded);
            card.insert("testMessage", qtext(result->second.message));
        }
        list.append(card);
    }
    // The whole list is compared with the one last published, so this can be called after any
    // input change and emits only when some card actually differs.
    if (list == integrationsView_) return;
    integrationsView_ = std::move(list);
    emit integrationsChanged();
}

// An empty string when no helper status is known yet.
QString AppModel::qmlHelperStatus() const { return helperStatus_ ? qtext(rawValue(*helperStatus_)) : QString(); }
QStringList AppModel::qmlSilentProviders() const { return providerList(silentProviders()); }
QStringList AppModel::qmlWaitingProviders() const { return providerList(waitingProviders()); }
// The set is copied into a vector in its own iteration order, which is the order QML receives.
QStringList AppModel::qmlTestingProviders() const {
    return providerList(std::vector<Provider>(testingProviders_.begin(), testingProviders_.end()));
}

// Keyed by the provider's raw value; a provider with no result has no entry.
QVariantMap AppModel::qmlTestEventResults() const {
    QVariantMap map;
    for (const auto& [provider, result] : testEventResults_) {
        map.insert(qtext(rawValue(provider)),
                   QVariantMap{{"succeeded", result.succeeded}, {"message", qtext(result.message)}});
    }
    return map;
}

// An unknown provider or action text is ignored without any message. Restore is refused here
// because it needs a backup, which only beginRestore supplies.
void AppModel::beginSetup(const QString& action, const QString& provider) {
    auto agent = enumFromRaw<Provider>(provider.toStdString());
    auto kind = enumFromRaw<SetupAction::Kind>(action.toStdString());
    if (!agent || !kind || *kind == SetupAction::Kind::restore) return;
    beginSetup(SetupAction{*kind, std::nullopt}, *agent);
}

void AppModel::beginRestore(const QString& provider, const QString& backupPath) {
    auto agent = enumFromRaw<Provider>(provider.toStdString());
    if (!agent) return;
    // Only a backup the last detection listed for this agent's file.
    auto found = backups_.find(*agent);
    if (found == backups_.end()) return;
    // The first listed backup whose path equals the given text starts the restore. A path that
    // matches none, or an agent with no backups, does nothing.
    for (const ConfigBackup& backup : found->second) {
        if (backup.url == backupPath.toStdString()) return beginSetup(SetupAction::restore(backup), *agent);
    }
}

// Unknown provider text is ignored.
void AppModel::sendTestEvent(const QString& provider) {
    if (auto agent = enumFromRaw<Provider>(provider.toStdString())) sendTestEvent(*agent);
}

}  // namespace harkwell
