#pragma once
// Whether a set-up agent actually delivers events: waiting for the first one
// during a grace period, silent once that has passed, or receiving. Pure value
// logic; the app keeps one record per agent in its settings.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"

namespace harkwell {

struct IntegrationHealth {
    enum class Kind { waiting, silent, receiving, notApplicable };

    // 15 minutes: how long a fresh set-up may stay without events before it counts as silent.
    static constexpr double gracePeriod = 900;

    Kind kind = Kind::notApplicable;
    // `since` for waiting and silent, `last` for receiving; unused (the epoch) otherwise.
    Date date{};

    static IntegrationHealth waiting(Date since) { return {Kind::waiting, since}; }
    static IntegrationHealth silent(Date since) { return {Kind::silent, since}; }
    static IntegrationHealth receiving(Date last) { return {Kind::receiving, last}; }
    static IntegrationHealth notApplicable() { return {}; }

    // The line the diagnostics text shows; nothing for notApplicable.
    std::optional<std::string> diagnosticDescription() const;

    bool operator==(const IntegrationHealth&) const = default;
};

HARKWELL_ENUM_CASES(IntegrationHealth::Kind, IntegrationHealth::Kind::waiting, IntegrationHealth::Kind::silent,
                    IntegrationHealth::Kind::receiving, IntegrationHealth::Kind::notApplicable);
// "waiting", "silent", "receiving", "notApplicable".
std::string_view rawValue(IntegrationHealth::Kind kind);

struct IntegrationHealthRecord {
    std::optional<Date> setUpAt;
    std::optional<Date> lastLiveEventAt;

    void noteSetUp(Date at);
    // Only ever moves forward.
    void noteLiveEvent(Date at);
    void reconcile(bool isConfigured, bool isReady, std::optional<Date> storedLiveEvent, Date now);
    IntegrationHealth health(bool isReady, Date now, double gracePeriod) const;

    // {"setUpAt": n, "lastLiveEventAt": n}, each date a number of seconds since
    // 2001-01-01T00:00:00Z, absent dates left out. Reading takes a missing or
    // null key as absent and ignores other keys; throws DecodingError for a
    // value that is not such an object.
    nlohmann::json toJSON() const;
    static IntegrationHealthRecord fromJSON(const nlohmann::json& value);

    bool operator==(const IntegrationHealthRecord&) const = default;
};

// The app's stored form: one object keyed by the provider's raw value
// ("claudeCode", "codexCLI"). Keys of unknown providers are ignored on reading.
nlohmann::json encodeHealthRecords(const std::map<Provider, IntegrationHealthRecord>& records);
std::map<Provider, IntegrationHealthRecord> decodeHealthRecords(const nlohmann::json& value);

// Seconds since 2001-01-01T00:00:00Z (Unix time − 978307200), as the records store dates.
double referenceSeconds(Date date);
// Rounded to the millisecond; throws DecodingError for a value that is not finite or out of range.
Date dateFromReferenceSeconds(double seconds);

}  // namespace harkwell
