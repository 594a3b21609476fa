#pragma once
// Every session list and count the menu bar, the Island and the main window
// show, derived afresh from the model's data on each read. Plain functions
// over plain values, so the rules are testable without the app.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/AppEnums.h"
#include "app/state/DemoSnapshot.h"
#include "core/capture/Date.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/EventStore.h"

namespace harkwell {

// Unicode text rules the search needs; the app supplies Qt's.
struct TextFolding {
    // Removes horizontal white space (space separators and tab) at both ends;
    // line breaks stay.
    std::function<std::string(std::string_view)> trimHorizontal;
    // The full Unicode lower-case mapping.
    std::function<std::string(std::string_view)> lowercase;
};

// The model fields the lists are made from. The referenced lists must outlive
// the value.
struct SessionListInputs {
    const std::vector<SessionSnapshot>* sessions = nullptr;
    const std::vector<StoredEvent>* activity = nullptr;
    const DemoSnapshot* demo = nullptr;  // present while demo mode runs
    StatusFilter statusFilter = StatusFilter::all;
    std::optional<Provider> providerFilter;
    std::string searchText;
    bool showTestSessions = true;
    int64_t staleThresholdMinutes = 15;
    Date now{};  // the model clock
};

namespace SessionLists {

// The threshold in seconds.
double staleAfterSeconds(int64_t staleThresholdMinutes);

// Working sessions silent for strictly longer than the threshold show as stale.
SessionStatus displayStatus(const SessionSnapshot& session, const SessionListInputs& inputs);

// Demo sessions while demo mode runs, else the stored ones as held.
const std::vector<SessionSnapshot>& shownSessions(const SessionListInputs& inputs);
const std::vector<StoredEvent>& shownActivity(const SessionListInputs& inputs);

// Test sessions pass only while they are shown.
bool passesTestRule(const SessionSnapshot& session, const SessionListInputs& inputs);

// The search text as matched: trimmed of horizontal blanks, lower-cased.
std::string searchQuery(std::string_view searchText, const TextFolding& folding);

// Whether a session that displays `shown` passes the test rule, the provider
// and status filters and the search `query` (as searchQuery gives it).
bool isVisible(const SessionSnapshot& session, SessionStatus shown, const SessionListInputs& inputs,
               std::string_view query, const TextFolding& folding);
// The visible order: more urgent first, then more recently seen.
bool visibleBefore(const SessionSnapshot& a, SessionStatus aShown, const SessionSnapshot& b, SessionStatus bShown);

// Filtered by test rule, provider, status filter (on the display status) and
// search; stable-sorted by urgency, then most recently seen.
std::vector<SessionSnapshot> visibleSessions(const SessionListInputs& inputs, const TextFolding& folding);

// The attention order: longest waiting first.
bool attentionBefore(const SessionSnapshot& a, const SessionSnapshot& b);

// Sessions shown as needing attention, longest waiting first; no filter or
// search applies, test sessions included.
std::vector<SessionSnapshot> attentionSessions(const SessionListInputs& inputs);

// Shown sessions that pass the test rule and display `status`.
int64_t count(const SessionListInputs& inputs, SessionStatus status);

// Shown sessions that pass the test rule, display `completed` and whose status
// began on today's date in `calendar`, judged against the real `today`.
int64_t completedTodayCount(const SessionListInputs& inputs, Date today, const Calendar& calendar);
// One session of that count: `day` is today's date in `calendar`.
bool completedOn(const SessionSnapshot& session, SessionStatus shown, const SessionListInputs& inputs,
                 const DateComponents& day, const Calendar& calendar);

std::string explanation(const SessionSnapshot& session, const SessionListInputs& inputs,
                        const TimeFormatter& formatTime);

// Whether moving the model clock from `inputs.now` to `now` changes anything a
// list or count shows: a session whose display status turns (working to
// stale), or a new day for the sessions completed today. Most ticks change
// neither, and the lists are then left as they are.
bool clockChangesLists(const SessionListInputs& inputs, Date now, const Calendar& calendar);
// Its two halves: the date changes; the session's display status turns.
bool dayChanges(Date from, Date to, const Calendar& calendar);
bool statusTurns(const SessionSnapshot& session, const SessionListInputs& inputs, Date now);

}  // namespace SessionLists
}  // namespace harkwell
