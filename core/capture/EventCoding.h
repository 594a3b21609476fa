#pragma once
// The one JSON dialect of events and snapshots: compact, keys in byte order,
// "/" never escaped, dates as 24-character ISO 8601 UTC text, absent optionals
// left out. nlohmann::json's default object keeps keys sorted by byte order,
// which is exactly that order.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/capture/AgentEvent.h"

namespace harkwell {

// A record that could not be read: the text is for logs only.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value the dialect cannot write (a number that is not finite): JSON has no
// form for it, and writing null instead would store a record no reader takes.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace EventCoding {

// 2026-01-02T03:04:05.678Z (always 24 characters; years 0001..9999).
std::string formatTimestamp(Date date);
// Reads the form above, or the same without the fraction; anything else is nothing.
std::optional<Date> parseTimestamp(std::string_view text);

// Compact text of a JSON value in the dialect (invalid UTF-8 is replaced, never thrown).
std::string dump(const nlohmann::json& value);

nlohmann::json encode(const AgentEvent& event);
nlohmann::json encode(const EventDetail& detail);
// Throws DecodingError when the value is not such a record.
AgentEvent decodeEvent(const nlohmann::json& value);
EventDetail decodeDetail(const nlohmann::json& value);

// The event's JSON followed by exactly one 0x0A byte.
std::string encodeLine(const AgentEvent& event);
// One line without its 0x0A; throws DecodingError. Does not look at `schema`.
AgentEvent decodeLine(std::string_view bytes);

// Building blocks for other records in the same dialect.
void putOptional(nlohmann::json& object, const char* key, const std::optional<std::string>& value);
void putDate(nlohmann::json& object, const char* key, Date value);
void putOptionalDate(nlohmann::json& object, const char* key, const std::optional<Date>& value);

const nlohmann::json& requireMember(const nlohmann::json& object, const char* key);
std::string requireString(const nlohmann::json& object, const char* key);
int64_t requireInteger(const nlohmann::json& object, const char* key);
Date requireDate(const nlohmann::json& object, const char* key);
// Absent and null both read as nothing; a value of another type fails.
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);
std::optional<Date> optionalDate(const nlohmann::json& object, const char* key);

template <class E> E requireEnum(const nlohmann::json& object, const char* key) {
    auto value = enumFromRaw<E>(requireString(object, key));
    if (!value) throw DecodingError(std::string("unknown value for ") + key);
    return *value;
}
template <class E> std::optional<E> optionalEnum(const nlohmann::json& object, const char* key) {
    auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    auto value = enumFromRaw<E>(*text);
    if (!value) throw DecodingError(std::string("unknown value for ") + key);
    return value;
}

}  // namespace EventCoding
}  // namespace harkwell
