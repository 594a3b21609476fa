#pragma once
// What the session and activity screens show, worked out from the data: the
// words, the order of facts, which empty state applies and how wide the
// session list is. The QML only lays these out. Dates are written by the
// DateWriting the caller passes (the user's locale and time zone in the app).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/DateWriting.h"
#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/integration/IntegrationHealth.h"
#include "core/sessions/SessionReducer.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/EventStore.h"

namespace harkwell::SessionViews {

// ---- shared texts

// "just now", "5 min ago", "2 h ago", past a day the date and short time.
std::string age(Date from, Date now, const DateWriting& dates);
// The span between two moments in abbreviated units: minutes and seconds
// below an hour ("59m 59s", "5m", "0s"), hours and minutes from an hour on
// ("1h", "2h 5m"). Units of zero are left out, a negative span (clocks that
// disagree) counts as zero. The unit letters are the same in every locale.
std::string duration(Date from, Date to);
// The same for a span of seconds; "—" for one that is not a number.
std::string duration(double seconds);
// "Session started", ..., "Unrecognized event".
std::string_view displayName(EventCategory category);
// The symbol each status is drawn with.
std::string_view symbolName(SessionStatus status);
// The agent's name on a row's small badge: "Claude", "Codex".
std::string_view badgeName(Provider provider);

// What an event did to its session: "→ Working" in that status's colour for an
// applied event with a status after it, else a fixed text in the secondary style.
struct EffectText {
    std::string text;
    std::optional<SessionStatus> colour;  // absent: the secondary style

    bool operator==(const EffectText&) const = default;
};
EffectText effectText(EventEffect effect, std::optional<SessionStatus> statusAfter);

// ---- the overview and the list

// "1 session", else the count and " sessions" (also 0).
std::string sessionCount(int64_t count);

// The session list's width from the split's total width and the stored wish:
// never below `leadingMinimum`, never above `total − trailingMinimum` unless
// that is itself below the minimum.
double splitWidth(double total, double stored, double leadingMinimum, double trailingMinimum);
// The stored width setting as read from the settings file: a number's text
// gives that number; a missing value, text that is no number, or a number
// that is not finite (nan, inf) give `fallback`.
double storedWidth(const std::optional<std::string>& text, double fallback);
// The text a width is stored as; round-trips through storedWidth.
std::string widthText(double width);

struct EmptyState {
    std::string title;
    std::string symbol;
    std::string description;
    bool offersActions = false;  // "Open Integrations" and "Explore Demo Data"

    bool operator==(const EmptyState&) const = default;
};
// The empty list's state: no session at all (with a message that follows the
// agents' set-up), or sessions that the filters hide. `health` answers for
// the first silent provider.
EmptyState sessionListEmptyState(bool anySessionShown, const std::vector<Provider>& silentProviders,
                                 const std::vector<Provider>& waitingProviders,
                                 const std::function<IntegrationHealth(Provider)>& health, Date now,
                                 const DateWriting& dates);

// ---- the session detail

struct DetailFacts {
    std::string sessionID;
    std::optional<std::string> cwd;  // absent: the project row says so
    std::optional<std::string> tty;  // absent: the terminal row says so
    std::string firstSeen;
    std::string lastSeen;
    std::string span;
    std::string lastEvent;
    std::string session;  // open, or ended with its reason
    std::string prompts;
    std::string events;

    bool operator==(const DetailFacts&) const = default;
};
DetailFacts detailFacts(const SessionSnapshot& session, const DateWriting& dates);
// "Open (no session-end event observed)", or "Ended", the reason in
// parentheses when there is one, and the fixed tail.
std::string sessionState(bool ended, const std::optional<std::string>& endReason);

// ---- events: the timeline row and the activity list

// The event's present details joined with " · ", in their fixed order; absent
// when it has none.
std::optional<std::string> detailText(const EventDetail& detail);
// "Session started · via hook".
std::string categoryLine(EventCategory category, EventChannel channel);
// The last component of the event's folder, "Project unavailable" without one,
// as outside text is shown (isolateOutsideText).
std::string folderName(const std::optional<std::string>& cwd);
// The event's clock time ("3:04:05 PM") and its date with the time.
std::string eventTime(Date date, const DateWriting& dates);
std::string eventDateTime(Date date, const DateWriting& dates);
// "1 stored event", "0 stored events"; "sample event" while a demo runs.
std::string activitySubtitle(int64_t count, bool demo);

// The raw fields listed for diagnosis, in their fixed order, absent ones left
// out; the folder as outside text is shown.
std::vector<std::pair<std::string, std::string>> diagnosticFields(const StoredEvent& stored);

}  // namespace harkwell::SessionViews
