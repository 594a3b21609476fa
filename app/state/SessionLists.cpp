/*
 * Derives every session list and count from plain inputs. Each read picks the demo or stored
 * sessions, works out each session's display status at the model clock, and then filters, sorts or
 * counts by that status. The same display status drives the visible list, the attention list, the
 * counts, the explanation and the clock check, so they never disagree about a session.
 */
#include "app/state/SessionLists.h"

#include <algorithm>

namespace harkwell::SessionLists {
namespace {

// Function-local statics give a lasting empty list, so the reference-returning accessors below
// stay valid when the inputs hold no list.
const std::vector<SessionSnapshot>& emptySessions() {
    static const std::vector<SessionSnapshot> none;
    return none;
}
const std::vector<StoredEvent>& emptyEvents() {
    static const std::vector<StoredEvent> none;
    return none;
}

}  // namespace

// For example, the default 15 minutes gives 900.0 seconds.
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
    // Demo data wins whenever it is present, even if stored sessions exist.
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

// The cheap rule checks run before the search, and an empty query keeps every session that passes
// them.
bool isVisible(const SessionSnapshot& session, SessionStatus shown, const SessionListInputs& inputs,
               std::string_view query, const TextFolding& folding) {
    if (!passesTestRule(session, inputs)) return false;
    if (inputs.providerFilter && *inputs.providerFilter != session.key.provider) return false;
    if (!matches(inputs.statusFilter, shown)) return false;
    if (query.empty()) return true;
    // Each field is lower-cased with the same folding as the query, so the substring match ignores
    // case on both sides. A session without a working directory can still match on its label or
    // identifier.
    auto found = [&](std::string_view field) { return folding.lowercase(field).find(query) != std::string::npos; };
    return found(session.projectLabel()) || found(session.cwd.value_or("")) || found(session.key.sessionID);
}

// A lower sortRank comes first. Within equal rank, sessions seen at 10:05 come before those seen
// at 10:00.
bool visibleBefore(const SessionSnapshot& a, SessionStatus aShown, const SessionSnapshot& b, SessionStatus bShown) {
    const int rankA = sortRank(aShown), rankB = sortRank(bShown);
    if (rankA != rankB) return rankA < rankB;
    return a.lastSeenAt > b.lastSeenAt;
}

std::vector<SessionSnapshot> visibleSessions(const SessionListInputs& inputs, const TextFolding& folding) {
    const std::string query = searchQuery(inputs.searchText, folding);
    // Keeps a pointer into the shown list plus the status already worked out, so displayStatus
    // runs once per session rather than on every comparison.
    struct Entry {
        const SessionSnapshot* session;
        SessionStatus shown;
    };
    std::vector<Entry> kept;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        const SessionStatus shown = displayStatus(session, inputs);
        if (isVisible(session, shown, inputs, query, folding)) kept.push_back({&session, shown});
    }
    // The stable sort keeps the input order for sessions with equal rank and equal last-seen time.
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
        return visibleBefore(*a.session, a.shown, *b.session, b.shown);
    });
    std::vector<SessionSnapshot> result;
    result.reserve(kept.size());
    for (const Entry& entry : kept) result.push_back(*entry.session);
    return result;
}

// An earlier statusSince means a longer wait, so it sorts first.
bool attentionBefore(const SessionSnapshot& a, const SessionSnapshot& b) { return a.statusSince < b.statusSince; }

// Unlike the visible list, this one ignores the filters, the search and the test rule.
std::vector<SessionSnapshot> attentionSessions(const SessionListInputs& inputs) {
    std::vector<SessionSnapshot> result;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (displayStatus(session, inputs) == SessionStatus::needsAttention) result.push_back(session);
    }
    std::stable_sort(result.begin(), result.end(), attentionBefore);
    return result;
}

// The test rule applies here, but the provider filter, status filter and search do not.
int64_t count(const SessionListInputs& inputs, SessionStatus status) {
    int64_t total = 0;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (passesTestRule(session, inputs) && displayStatus(session, inputs) == status) ++total;
    }
    return total;
}

bool completedOn(const SessionSnapshot& session, SessionStatus shown, const SessionListInputs& inputs,
                 const DateComponents& day, const Calendar& calendar) {
    if (!passesTestRule(session, inputs) || shown != SessionStatus::completed) return false;
    // Compares calendar dates rather than elapsed time, so a session completed at 23:59 counts
    // only until midnight in the calendar's zone.
    const DateComponents since = calendar.components(session.statusSince);
    return since.year == day.year && since.month == day.month && since.day == day.day;
}

// Takes a separate today rather than inputs.now, while the display status still comes from
// inputs.now.
int64_t completedTodayCount(const SessionListInputs& inputs, Date today, const Calendar& calendar) {
    const DateComponents day = calendar.components(today);
    int64_t total = 0;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (completedOn(session, displayStatus(session, inputs), inputs, day, calendar)) ++total;
    }
    return total;
}

std::string explanation(const SessionSnapshot& session, const SessionListInputs& inputs,
                        const TimeFormatter& formatTime) {
    return session.explanation(inputs.now, staleAfterSeconds(inputs.staleThresholdMinutes), formatTime);
}

bool dayChanges(Date from, Date to, const Calendar& calendar) {
    const DateComponents before = calendar.components(from), after = calendar.components(to);
    return before.year != after.year || before.month != after.month || before.day != after.day;
}

// Both statuses use the same threshold, so only the clock move can turn a status, for example
// working to stale.
bool statusTurns(const SessionSnapshot& session, const SessionListInputs& inputs, Date now) {
    const double staleAfter = staleAfterSeconds(inputs.staleThresholdMinutes);
    return session.displayStatus(inputs.now, staleAfter) != session.displayStatus(now, staleAfter);
}

// The date check comes first and covers every session at once; the loop then stops at the first
// session whose status turns.
bool clockChangesLists(const SessionListInputs& inputs, Date now, const Calendar& calendar) {
    if (dayChanges(inputs.now, now, calendar)) return true;
    for (const SessionSnapshot& session : shownSessions(inputs)) {
        if (statusTurns(session, inputs, now)) return true;
    }
    return false;
}

}  // namespace harkwell::SessionLists
