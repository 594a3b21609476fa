/*
 * Converts integration health records between in-memory dates and their stored JSON form, and
 * derives an agent's health state from a record. A record is changed through noteSetUp,
 * noteLiveEvent and reconcile, then read by health, which compares the last live event with the
 * set-up time and the grace period. Dates are written as seconds relative to the 2001 reference
 * date and read back through dateFromReferenceSeconds, which range-checks them.
 */
#include "core/integration/IntegrationHealth.h"

#include <cmath>

#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

// The 2001 reference date as milliseconds since the Unix epoch, the unit Date counts in.
constexpr int64_t referenceOffsetMilliseconds = 978307200LL * 1000;
// Years 0001 to 9999 around the reference date, far beyond any real date.
constexpr double referenceSecondsLimit = 3.2e11;

// True when nothing is stored yet, so a first date is always taken; otherwise only a strictly
// later date wins, and an equal one changes nothing.
bool isLater(Date candidate, const std::optional<Date>& stored) {
    return !stored || candidate > *stored;
}

// A missing key and an explicit null both give no date; booleans, strings and other non-numbers
// throw, naming the key.
std::optional<Date> readDate(const nlohmann::json& object, const char* key) {
    auto member = object.find(key);
    if (member == object.end() || member->is_null()) return std::nullopt;
    if (!member->is_number()) throw DecodingError(std::string(key) + " is not a number");
    return dateFromReferenceSeconds(member->get<double>());
}

}  // namespace

double referenceSeconds(Date date) {
    // Whole milliseconds divided once, so 0.678 stays 0.678 in the stored text.
    int64_t milliseconds = date.time_since_epoch().count() - referenceOffsetMilliseconds;
    return static_cast<double>(milliseconds) / 1000.0;
}

Date dateFromReferenceSeconds(double seconds) {
    // Checked before scaling so NaN, infinities and values such as 1e300 never reach llround,
    // where the millisecond count would not fit in int64_t.
    if (!std::isfinite(seconds) || std::fabs(seconds) > referenceSecondsLimit) {
        throw DecodingError("date out of range");
    }
    // Rounding to the nearest millisecond absorbs binary error: 789015845.6779999 s scales to
    // 789015845677.9999 and rounds to 789015845678 ms.
    auto milliseconds = static_cast<int64_t>(std::llround(seconds * 1000.0));
    return Date(Milliseconds(milliseconds + referenceOffsetMilliseconds));
}

std::string_view rawValue(IntegrationHealth::Kind kind) {
    switch (kind) {
        case IntegrationHealth::Kind::waiting: return "waiting";
        case IntegrationHealth::Kind::silent: return "silent";
        case IntegrationHealth::Kind::receiving: return "receiving";
        case IntegrationHealth::Kind::notApplicable: return "notApplicable";
    }
    // Reached only for a value outside the four listed kinds.
    return "";
}

std::optional<std::string> IntegrationHealth::diagnosticDescription() const {
    switch (kind) {
        case Kind::waiting: return "waiting for the first event since setup at " + EventCoding::formatTimestamp(date);
        case Kind::silent: return "no event since setup at " + EventCoding::formatTimestamp(date);
        case Kind::receiving: return "last live event " + EventCoding::formatTimestamp(date);
        case Kind::notApplicable: return std::nullopt;
    }
    return std::nullopt;
}

void IntegrationHealthRecord::noteSetUp(Date at) { setUpAt = at; }

void IntegrationHealthRecord::noteLiveEvent(Date at) {
    if (isLater(at, lastLiveEventAt)) lastLiveEventAt = at;
}

// Adopts a newer stored live-event date first, even for an unconfigured agent; an unconfigured
// agent then loses its set-up time but keeps its event, and a configured but not-ready one is left
// as is.
void IntegrationHealthRecord::reconcile(bool isConfigured, bool isReady, std::optional<Date> storedLiveEvent,
                                        Date now) {
    if (storedLiveEvent && isLater(*storedLiveEvent, lastLiveEventAt)) lastLiveEventAt = storedLiveEvent;
    if (!isConfigured) {
        setUpAt.reset();
        return;
    }
    if (!isReady) return;
    // Found ready with no history at all: the grace period starts now.
    if (!setUpAt && !lastLiveEventAt) setUpAt = now;
}

IntegrationHealth IntegrationHealthRecord::health(bool isReady, Date now, double gracePeriod) const {
    if (!isReady) return IntegrationHealth::notApplicable();
    // An event older than the set-up, such as 09:00 against a 10:00 set-up, counts as no event
    // since set-up, so the grace period still applies; an event at the same instant counts as
    // receiving.
    if (setUpAt && (!lastLiveEventAt || *lastLiveEventAt < *setUpAt)) {
        double elapsed = secondsBetween(*setUpAt, now);
        // A clock behind the set-up gives a negative elapsed time, which stays below the grace
        // period and reads as waiting.
        return elapsed < gracePeriod ? IntegrationHealth::waiting(*setUpAt) : IntegrationHealth::silent(*setUpAt);
    }
    if (lastLiveEventAt) return IntegrationHealth::receiving(*lastLiveEventAt);
    return IntegrationHealth::notApplicable();
}

nlohmann::json IntegrationHealthRecord::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    if (setUpAt) object["setUpAt"] = referenceSeconds(*setUpAt);
    if (lastLiveEventAt) object["lastLiveEventAt"] = referenceSeconds(*lastLiveEventAt);
    return object;
}

IntegrationHealthRecord IntegrationHealthRecord::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) throw DecodingError("integration health record is not an object");
    IntegrationHealthRecord record;
    record.setUpAt = readDate(value, "setUpAt");
    record.lastLiveEventAt = readDate(value, "lastLiveEventAt");
    return record;
}

nlohmann::json encodeHealthRecords(const std::map<Provider, IntegrationHealthRecord>& records) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [provider, record] : records) object[std::string(rawValue(provider))] = record.toJSON();
    return object;
}

std::map<Provider, IntegrationHealthRecord> decodeHealthRecords(const nlohmann::json& value) {
    if (!value.is_object()) throw DecodingError("integration health records are not an object");
    std::map<Provider, IntegrationHealthRecord> records;
    for (const auto& [key, member] : value.items()) {
        auto provider = enumFromRaw<Provider>(key);
        // Unknown provider keys are skipped before their value is read, so a malformed entry under
        // such a key never throws, while a known key with a bad value does.
        if (!provider) continue;
        records[*provider] = IntegrationHealthRecord::fromJSON(member);
    }
    return records;
}

}  // namespace harkwell
