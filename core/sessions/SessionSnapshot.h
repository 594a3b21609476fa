#pragma once
// What Harkwell knows about one agent session: its key, its status and the
// snapshot record the reducer advances, with the snapshot's JSON form.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/capture/EventCoding.h"

namespace harkwell {

enum class SessionStatus { working, needsAttention, completed, failed, interrupted, stale, unknown };

HARKWELL_ENUM_CASES(SessionStatus, SessionStatus::working, SessionStatus::needsAttention,
                    SessionStatus::completed, SessionStatus::failed, SessionStatus::interrupted,
                    SessionStatus::stale, SessionStatus::unknown);

std::string_view rawValue(SessionStatus value);
// "Working", "Needs Attention", ...
std::string_view displayName(SessionStatus value);
// Lower is more urgent: needsAttention 0, failed 1, working 2, stale 3,
// interrupted 4, unknown 5, completed 6.
int sortRank(SessionStatus value);

struct SessionKey {
    Provider provider = Provider::claudeCode;
    std::string sessionID;

    SessionKey() = default;
    SessionKey(Provider provider, std::string sessionID)
        : provider(provider), sessionID(std::move(sessionID)) {}

    // provider raw value + "|" + session id; only ever compared whole.
    std::string storageID() const;

    bool operator==(const SessionKey&) const = default;
};

// Renders a date for the status explanation (the app passes a locale-aware one).
using TimeFormatter = std::function<std::string(Date)>;

struct SessionSnapshot {
    SessionKey key;
    EventOrigin origin = EventOrigin::live;
    SessionStatus status = SessionStatus::unknown;
    std::optional<AttentionKind> attention;
    // The status fields always describe the one event that last set the status.
    std::string statusEventType;
    EventCategory statusCategory = EventCategory::unrecognized;
    EventDetail statusDetail;
    Date statusSince{};
    Date firstSeenAt{};
    Date lastSeenAt{};
    Date lastAppliedAt = distantPast();
    std::string lastEventType;
    std::optional<std::string> cwd;
    std::optional<std::string> tty;
    bool sessionEnded = false;
    std::optional<Date> endedAt;
    std::optional<std::string> endReason;
    int64_t promptCount = 0;
    std::optional<std::string> lastCompletedTurnID;
    std::optional<std::string> lastSignature;
    std::optional<Date> lastSignatureAt;
    int64_t eventCount = 0;

    SessionSnapshot() = default;
    // A fresh snapshot for the first event of a session: status unknown,
    // nothing counted yet, lastAppliedAt in the distant past. Only the reducer
    // calls this; applying the event is its work.
    SessionSnapshot(SessionKey key, const AgentEvent& firstEvent);

    std::string id() const { return key.storageID(); }

    // The last path component of cwd, or "Project unavailable".
    std::string projectLabel() const { return projectLabelOf(cwd); }
    static std::string projectLabelOf(const std::optional<std::string>& cwd);

    // `stale` for a working session silent for strictly more than `staleAfter`
    // seconds; otherwise the stored status.
    SessionStatus displayStatus(Date now, double staleAfter) const;

    // One sentence on why the session has its status (StatusExplanation.cpp).
    std::string explanation(Date now, double staleAfter, const TimeFormatter& formatTime) const;

    // Every time of the snapshot later than `latest` becomes `latest`; their
    // order among themselves is kept. For a session whose times were stamped
    // by a clock that has since been set back, before its next event (at
    // `latest`): left ahead, they would make every event of the next minutes
    // look older than the last one applied. How long before that event the
    // last signature was seen is not known across the step, so it no longer
    // makes the event a repeat.
    void bringTimesBackTo(Date latest);

    bool operator==(const SessionSnapshot&) const = default;
};

namespace EventCoding {

// The snapshot as one JSON object: 14 required members, 8 optional ones left
// out when absent; keys in the dialect's byte order.
nlohmann::json encode(const SessionSnapshot& snapshot);
// Throws DecodingError: a missing/null required member, a wrong type, an
// unknown raw value or an unreadable date fails the whole snapshot.
SessionSnapshot decodeSnapshot(const nlohmann::json& value);
// Compact text form (dump of encode) and its reader (also throws DecodingError on non-JSON).
std::string encodeSnapshotText(const SessionSnapshot& snapshot);
SessionSnapshot decodeSnapshotText(std::string_view text);

}  // namespace EventCoding
}  // namespace harkwell

template <> struct std::hash<harkwell::SessionKey> {
    size_t operator()(const harkwell::SessionKey& key) const noexcept {
        size_t h = std::hash<std::string>{}(key.sessionID);
        return h ^ (static_cast<size_t>(key.provider) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};
