// Integration health: whether a set-up agent's events actually arrive. One
// record per agent (set-up time, newest live event) kept in the settings,
// moved by ingestion, set-up and detection; the health itself is derived
// against the model clock.
#include "app/model/Integrations.h"

#include <algorithm>

#include "app/model/PreferenceStore.h"
#include "app/model/PropertyValues.h"
#include "app/views/MenuBarRules.h"

namespace harkwell {

IntegrationHealth Integrations::integrationHealth(Provider provider) const {
    auto it = healthRecords_.find(provider);
    if (it == healthRecords_.end()) return IntegrationHealth::notApplicable();
    return it->second.health(setupNeed(provider) == SetupNeed::ready, context_.now(), IntegrationHealth::gracePeriod);
}

namespace {

template <class Health>
std::vector<Provider> providersWhere(IntegrationHealth::Kind kind, const Health& health) {
    std::vector<Provider> result;
    for (Provider provider : allCases<Provider>()) {
        if (health(provider).kind == kind) result.push_back(provider);
    }
    return result;
}

}  // namespace

std::vector<Provider> Integrations::silentProviders() const {
    return providersWhere(IntegrationHealth::Kind::silent, [this](Provider p) { return integrationHealth(p); });
}

QString Integrations::qmlSilentProviderLine() const { return qtext(silentProviderLine(silentProviders())); }

std::vector<Provider> Integrations::waitingProviders() const {
    return providersWhere(IntegrationHealth::Kind::waiting, [this](Provider p) { return integrationHealth(p); });
}

void Integrations::noteLiveEvents(const std::map<Provider, Date>& latest) {
    if (latest.empty()) return;
    auto records = healthRecords_;
    for (const auto& [provider, at] : latest) records[provider].noteLiveEvent(at);
    // An unchanged map is neither stored nor announced. A changed one moves
    // on every pass of a burst: the file is written once for the burst.
    if (!assignNotifying(this, healthRecords_, std::move(records), &Integrations::healthRecordsChanged)) return;
    context_.store->saveHealthRecordsSoon(healthRecords_);
}

void Integrations::noteSetUp(Provider provider) {
    auto records = healthRecords_;
    records[provider].noteSetUp(context_.clock->now());
    setHealthRecords(std::move(records));
}

void Integrations::reconcileHealth() {
    auto records = healthRecords_;
    const Date now = context_.clock->now();
    for (Provider provider : allCases<Provider>()) {
        auto state = integrationStates_.find(provider);
        // No detection result for it yet: nothing to judge by.
        if (state == integrationStates_.end()) continue;
        const bool configured = state->second.kind != HookInstallState::Kind::notConfigured;
        records[provider].reconcile(configured, setupNeed(provider) == SetupNeed::ready,
                                    storedLiveEventDate(provider), now);
    }
    if (records != healthRecords_) setHealthRecords(std::move(records));
}

std::optional<Date> Integrations::storedLiveEventDate(Provider provider) const {
    // The stored sessions only: demo sessions never count.
    return context_.latestStoredLiveEvent(provider);
}

std::optional<Date> Integrations::lastEventDate(Provider provider) const {
    std::optional<Date> stored = storedLiveEventDate(provider);
    std::optional<Date> recorded;
    if (auto it = healthRecords_.find(provider); it != healthRecords_.end()) recorded = it->second.lastLiveEventAt;
    if (stored && recorded) return std::max(*stored, *recorded);
    return stored ? stored : recorded;
}

}  // namespace harkwell
