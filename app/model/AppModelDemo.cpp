// Demo mode: sample sessions and their timelines, generated for the model
// clock, shown instead of the stored data until the demo ends. The store,
// ingestion, notifications and reminders keep working underneath.
#include "app/model/AppModelInternal.h"

#include "app/model/Settings.h"

namespace harkwell {

void AppModel::exploreDemo() {
    // A running demo is replaced by a fresh one for the current time.
    const double staleAfter = SessionLists::staleAfterSeconds(settings_->staleThresholdMinutes());
    setDemo(DemoSnapshot::from(DemoData::make(now_, staleAfter)));
    setStatusFilter(StatusFilter::all);
    setProviderFilter(std::nullopt);
    setSearchText("");
    // Leaving the welcome this way also marks it as seen.
    setSection(SidebarSection::overview);
    // The demo session waiting longest, since the lists now show the demo.
    const std::vector<SessionSnapshot> waiting = attentionSessions();
    setSelectedSessionID(waiting.empty() ? std::nullopt : std::optional<std::string>(waiting.front().id()));
    appendLog("app: demo started");
}

void AppModel::exitDemo() {
    if (!demo_) return;
    setDemo(std::nullopt);
    setSelectedSessionID(std::nullopt);
    appendLog("app: demo ended");
}

}  // namespace harkwell
