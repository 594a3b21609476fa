/*
 * Gives each session status a stored raw name, a display name and an urgency rank, and builds the
 * provider|id storage key. It also carries the snapshot's own helpers: the first-event
 * constructor, the project label taken from cwd, the clamp of times after a clock step, and the
 * stale view of a working session. The EventCoding functions turn a snapshot into one JSON object
 * and back. decodeSnapshot reads every member through the require/optional helpers, so any bad
 * member throws DecodingError and no partial snapshot is returned. The text pair wraps these with
 * dump and a non-throwing parse.
 */
#include "core/sessions/SessionSnapshot.h"

#include <algorithm>

namespace harkwell {

using nlohmann::json;

// The raw value is the stored form written by encode, and it must stay equal to what enumFromRaw
// accepts, as the test checks row by row. The trailing return only runs for a value outside the
// declared cases.
std::string_view rawValue(SessionStatus value) {
    switch (value) {
        case SessionStatus::working: return "working";
        case SessionStatus::needsAttention: return "needsAttention";
        case SessionStatus::completed: return "completed";
        case SessionStatus::failed: return "failed";
        case SessionStatus::interrupted: return "interrupted";
        case SessionStatus::stale: return "stale";
        case SessionStatus::unknown: return "unknown";
    }
    return "unknown";
}

// Text for people, kept apart from the raw value: "Needs Attention" has a space, and the test
// checks that a display form such as "Working" is not accepted as a raw value.
std::string_view displayName(SessionStatus value) {
    switch (value) {
        case SessionStatus::working: return "Working";
        case SessionStatus::needsAttention: return "Needs Attention";
        case SessionStatus::completed: return "Completed";
        case SessionStatus::failed: return "Failed";
        case SessionStatus::interrupted: return "Interrupted";
        case SessionStatus::stale: return "Stale";
        case SessionStatus::unknown: return "Unknown";
    }
    return "Unknown";
}

// An out-of-range value falls through to rank 5, the same rank as unknown.
int sortRank(SessionStatus value) {
    switch (value) {
        case SessionStatus::needsAttention: return 0;
        case SessionStatus::failed: return 1;
        case SessionStatus::working: return 2;
        case SessionStatus::stale: return 3;
        case SessionStatus::interrupted: return 4;
        case SessionStatus::unknown: return 5;
        case SessionStatus::completed: return 6;
    }
    return 5;
}

// reserve sizes the string once: the provider length, one separator and the id length. For
// example, codexCLI with "abc" gives "codexCLI|abc".
std::string SessionKey::storageID() const {
    std::string_view provider = rawValue(this->provider);
    std::string id;
    id.reserve(provider.size() + 1 + sessionID.size());
    id.append(provider);
    id.push_back('|');
    id.append(sessionID);
    return id;
}

// All three times start at the event's observedAt. The status fields already describe this first
// event even though status itself stays unknown until the reducer applies it.
SessionSnapshot::SessionSnapshot(SessionKey key, const AgentEvent& firstEvent)
    : key(std::move(key)),
      origin(firstEvent.origin),
      status(SessionStatus::unknown),
      statusEventType(firstEvent.eventType),
      statusCategory(firstEvent.category),
      statusDetail(firstEvent.detail),
      statusSince(firstEvent.observedAt),
      firstSeenAt(firstEvent.observedAt),
      lastSeenAt(firstEvent.observedAt),
      lastAppliedAt(distantPast()),
      lastEventType(firstEvent.eventType),
      cwd(firstEvent.cwd),
      tty(firstEvent.tty) {}

// Only the last component of cwd is kept. Traced examples: "/Users/dev/shop///" loses its three
// trailing slashes and yields "shop"; "//" shrinks to "/" and returns "/"; "relative" has no
// slash, so npos keeps the whole path.
std::string SessionSnapshot::projectLabelOf(const std::optional<std::string>& cwd) {
    if (!cwd || cwd->empty()) return "Project unavailable";
    std::string_view path = *cwd;
    // Trailing slashes name the same folder; a path of only slashes is the root.
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    auto slash = path.rfind('/');
    std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (component.empty()) return *cwd;
    return std::string(component);
}

// Each time is clamped with std::min, so a time at or before latest is unchanged, and endedAt is
// clamped only when present. For example, with latest at 50, lastSeenAt 80 and firstSeenAt 10
// become 50 and 10, so first ≤ last still holds. lastSignatureAt is dropped rather than clamped.
void SessionSnapshot::bringTimesBackTo(Date latest) {
    auto bring = [&](Date& time) { time = std::min(time, latest); };
    bring(statusSince);
    bring(firstSeenAt);
    bring(lastSeenAt);
    bring(lastAppliedAt);
    if (endedAt) bring(*endedAt);
    lastSignatureAt.reset();
}

// With staleAfter 900, a silence of exactly 900 seconds stays working and 900.5 turns stale. A now
// earlier than lastSeenAt gives a negative gap and never turns stale. Only the returned view
// changes; the stored status is left as it is.
SessionStatus SessionSnapshot::displayStatus(Date now, double staleAfter) const {
    if (status == SessionStatus::working && secondsBetween(lastSeenAt, now) > staleAfter) {
        return SessionStatus::stale;
    }
    return status;
}

namespace EventCoding {

namespace {

// The check is strict: a number such as 1 is rejected, not read as true.
bool requireBool(const json& object, const char* key) {
    const json& value = requireMember(object, key);
    if (!value.is_boolean()) throw DecodingError(std::string("not a Boolean: ") + key);
    return value.get<bool>();
}

// The key is written as a nested object holding the provider's raw value, not as the storageID
// string; decodeKey rejects the joined string form.
json encode(const SessionKey& key) {
    json object = json::object();
    object["provider"] = rawValue(key.provider);
    object["sessionID"] = key.sessionID;
    return object;
}

SessionKey decodeKey(const json& value) {
    if (!value.is_object()) throw DecodingError("key is not an object");
    return SessionKey(requireEnum<Provider>(value, "provider"), requireString(value, "sessionID"));
}

}  // namespace

// Members are assigned in alphabetical key order. promptCount and eventCount go out as JSON
// integers, which requireInteger needs on the way back. attention is written only when set, like
// the other optionals.
json encode(const SessionSnapshot& s) {
    json object = json::object();
    if (s.attention) object["attention"] = rawValue(*s.attention);
    putOptional(object, "cwd", s.cwd);
    putOptional(object, "endReason", s.endReason);
    putOptionalDate(object, "endedAt", s.endedAt);
    object["eventCount"] = s.eventCount;
    putDate(object, "firstSeenAt", s.firstSeenAt);
    object["key"] = encode(s.key);
    putDate(object, "lastAppliedAt", s.lastAppliedAt);
    putOptional(object, "lastCompletedTurnID", s.lastCompletedTurnID);
    object["lastEventType"] = s.lastEventType;
    putDate(object, "lastSeenAt", s.lastSeenAt);
    putOptional(object, "lastSignature", s.lastSignature);
    putOptionalDate(object, "lastSignatureAt", s.lastSignatureAt);
    object["origin"] = rawValue(s.origin);
    object["promptCount"] = s.promptCount;
    object["sessionEnded"] = s.sessionEnded;
    object["status"] = rawValue(s.status);
    object["statusCategory"] = rawValue(s.statusCategory);
    object["statusDetail"] = encode(s.statusDetail);
    object["statusEventType"] = s.statusEventType;
    putDate(object, "statusSince", s.statusSince);
    putOptional(object, "tty", s.tty);
    return object;
}

// Starts from a default snapshot and overwrites each member in turn. The first helper that throws
// aborts the whole decode. A stored status of stale is read back unchanged, even though
// displayStatus can also derive it.
SessionSnapshot decodeSnapshot(const json& value) {
    if (!value.is_object()) throw DecodingError("snapshot is not an object");
    SessionSnapshot s;
    s.key = decodeKey(requireMember(value, "key"));
    s.origin = requireEnum<EventOrigin>(value, "origin");
    s.status = requireEnum<SessionStatus>(value, "status");
    s.attention = optionalEnum<AttentionKind>(value, "attention");
    s.statusEventType = requireString(value, "statusEventType");
    s.statusCategory = requireEnum<EventCategory>(value, "statusCategory");
    s.statusDetail = decodeDetail(requireMember(value, "statusDetail"));
    s.statusSince = requireDate(value, "statusSince");
    s.firstSeenAt = requireDate(value, "firstSeenAt");
    s.lastSeenAt = requireDate(value, "lastSeenAt");
    s.lastAppliedAt = requireDate(value, "lastAppliedAt");
    s.lastEventType = requireString(value, "lastEventType");
    s.cwd = optionalString(value, "cwd");
    s.tty = optionalString(value, "tty");
    s.sessionEnded = requireBool(value, "sessionEnded");
    s.endedAt = optionalDate(value, "endedAt");
    s.endReason = optionalString(value, "endReason");
    s.promptCount = requireInteger(value, "promptCount");
    s.lastCompletedTurnID = optionalString(value, "lastCompletedTurnID");
    s.lastSignature = optionalString(value, "lastSignature");
    s.lastSignatureAt = optionalDate(value, "lastSignatureAt");
    s.eventCount = requireInteger(value, "eventCount");
    return s;
}

std::string encodeSnapshotText(const SessionSnapshot& snapshot) {
    return dump(encode(snapshot));
}

SessionSnapshot decodeSnapshotText(std::string_view text) {
    // The false argument makes parse return a discarded value instead of throwing its own
    // exception, so a syntax error also leaves as DecodingError. Valid JSON that is not an object,
    // such as "[]", fails in decodeSnapshot instead.
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) throw DecodingError("not JSON");
    return decodeSnapshot(value);
}

}  // namespace EventCoding
}  // namespace harkwell
