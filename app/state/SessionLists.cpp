#include "app/state/SessionLists.h"

#include <algorithm>

namespace harkwell::SessionLists {
namespace {

const std::vector<SessionSnapshot>& emptySessions() {
    static const std::vector<SessionSnapshot> none;
    return none;
}
const std::vector<StoredEvent>& emptyEvents() {
    static const std::vector<StoredEvent> none;
    return none;
}

}  // namespace

double staleAfterSeconds(int64_t staleThresholdMinutes) {
    // In floating point no stored value overflows: a threshold of billions of
    // years simply never passes.
    return static_cast<double>(staleThresholdMinutes) * 60.0;
}

SessionStatus displayStatus(const SessionSnapshot& session, const SessionListInputs& inputs) {
    // The snapshot's own rule, so the lists, the explanation and the reminders agree.
    return session.displayStatus(inputs.now, staleAfterSeconds(inputs.staleThresholdMinutes));
}

const std::vector<SessionSnapshot>& shownSessions(const SessionListInputs& inputs) {
    if (inputs.demo) return inputs.demo->sessions;
    return inputs.sessions ? *inputs.sessions : emptySessions();
}

const std::vector<StoredEvent>& shownActivity(const SessionListInputs& inputs) {
    if (inputs.demo) return inputs.demo->events;
    return inputs.activity ? *inputs.activity : emptyEvents();
}

bool passesTestRule(const SessionSnapshot& session, const SessionListInputs& inputs) {
    return inputs.showTestSessions || session.origin != EventOrigin::test;
}

std::string searchQuery(std::string_view searchText, const TextFolding& folding) {
    return folding.lowercase(folding.trimHorizontal(searchText));
}

std::vector<SessionSnapshot> visibleSessions(const SessionListInputs& inputs, const TextFolding& folding) {
    const std::string query = searchQuery(inputs.searchText, folding);
    struct Entry {
        const SessionSnapshot* session;
        int rank;
    };
    std::vector<Entry> kept;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (!passesTestRule(session, inputs)) continue;
        if (inputs.providerFilter && *inputs.providerFilter != session.key.provider) continue;
        const SessionStatus shown = displayStatus(session, inputs);
        if (!matches(inputs.statusFilter, shown)) continue;
        if (!query.empty()) {
            auto found = [&](std::string_view field) {
                return folding.lowercase(field).find(query) != std::string::npos;
            };
            if (!found(session.projectLabel()) && !found(session.cwd.value_or("")) &&
                !found(session.key.sessionID))
                continue;
        }
        kept.push_back({&session, sortRank(shown)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.session->lastSeenAt > b.session->lastSeenAt;
    });
    std::vector<SessionSnapshot> result;
    result.reserve(kept.size());
    for (const Entry& entry : kept) result.push_back(*entry.session);
    return result;
}

std::vector<SessionSnapshot> attentionSessions(const SessionListInputs& inputs) {
    std::vector<SessionSnapshot> result;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (displayStatus(session, inputs) == SessionStatus::needsAttention) result.push_back(session);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const SessionSnapshot& a, const SessionSnapshot& b) { return a.statusSince < b.statusSince; });
    return result;
}

int64_t count(const SessionListInputs& inputs, SessionStatus status) {
    int64_t total = 0;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (passesTestRule(session, inputs) && displayStatus(session, inputs) == status) ++total;
    }
    return total;
}

int64_t completedTodayCount(const SessionListInputs& inputs, Date today, const Calendar& calendar) {
    const DateComponents day = calendar.components(today);
    int64_t total = 0;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (!passesTestRule(session, inputs)) continue;
        if (displayStatus(session, inputs) != SessionStatus::completed) continue;
        const DateComponents since = calendar.components(session.statusSince);
        if (since.year == day.year && since.month == day.month && since.day == day.day) ++total;
    }
    return total;
}

std::string explanation(const SessionSnapshot& session, const SessionListInputs& inputs,
                        const TimeFormatter& formatTime) {
    return session.explanation(inputs.now, staleAfterSeconds(inputs.staleThresholdMinutes), formatTime);
}

bool clockChangesLists(const SessionListInputs& inputs, Date now, const Calendar& calendar) {
    const DateComponents before = calendar.components(inputs.now), after = calendar.components(now);
    if (before.year != after.year || before.month != after.month || before.day != after.day) return true;
    SessionListInputs later = inputs;
    later.now = now;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (displayStatus(session, inputs) != displayStatus(session, later)) return true;
    }
    return false;
}

}  // namespace harkwell::SessionLists
