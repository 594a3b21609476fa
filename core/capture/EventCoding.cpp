/*
 * Writes and reads events in the single JSON dialect. Dates go through a fixed-width text form,
 * and records are read with helpers that throw DecodingError on any missing, null, mistyped or
 * out-of-range member. encode builds an nlohmann object, dump turns it into compact text, and
 * encodeLine adds the single newline. decodeLine parses without exceptions and then hands off to
 * decodeEvent, which pulls each field through the require and optional helpers. The same helpers
 * and put functions serve other records in the dialect.
 */
#include "core/capture/EventCoding.h"

#include <cstdio>

namespace harkwell::EventCoding {

using namespace std::chrono;
using nlohmann::json;

std::string formatTimestamp(Date date) {
    // floor<days> keeps the time of day non-negative even for instants before the epoch.
    auto day = floor<days>(date);
    year_month_day ymd{day};
    hh_mm_ss<milliseconds> time{date - day};
    int y = static_cast<int>(ymd.year());
    // The year is clamped to four digits so the text always has the fixed width the header
    // promises.
    if (y < 0) y = 0;
    if (y > 9999) y = 9999;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", y,
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    return buffer;
}

namespace {

// Bounds are checked before any character is read, so short text fails instead of overrunning. At
// most four digits are read, so value cannot overflow.
bool readDigits(std::string_view text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace

std::optional<Date> parseTimestamp(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss[.fff]Z
    int y, mo, d, h, mi, s;
    // 19 characters of date and time plus "Z" is the shortest accepted form.
    if (text.size() < 20) return std::nullopt;
    if (!readDigits(text, 0, 4, y) || text[4] != '-' || !readDigits(text, 5, 2, mo) || text[7] != '-' ||
        !readDigits(text, 8, 2, d) || text[10] != 'T' || !readDigits(text, 11, 2, h) || text[13] != ':' ||
        !readDigits(text, 14, 2, mi) || text[16] != ':' || !readDigits(text, 17, 2, s)) {
        return std::nullopt;
    }
    int millis = 0;
    size_t pos = 19;
    // The fraction is optional, but when present it must be exactly three digits. ".5Z" fails
    // because "Z" is not a digit.
    if (text[pos] == '.') {
        // Exactly three digits, as written.
        if (!readDigits(text, pos + 1, 3, millis)) return std::nullopt;
        pos += 4;
    }
    // "Z" must be the last character, so any trailing text, an offset such as "+00:00", or a
    // lowercase "z" is rejected.
    if (pos + 1 != text.size() || text[pos] != 'Z') return std::nullopt;
    // A seconds value of 60 is accepted and adds a full minute, landing on the next minute's :00.
    if (h > 23 || mi > 59 || s > 60) return std::nullopt;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() rejects impossible calendar dates such as month 13, or day 31 in a 30-day month. y < 1
    // rejects year 0000, which formatTimestamp can still produce.
    if (!ymd.ok() || y < 1) return std::nullopt;
    return Date{sys_days{ymd}.time_since_epoch()} + hours{h} + minutes{mi} + seconds{s} +
           milliseconds{millis};
}

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void putOptional(json& object, const char* key, const std::optional<std::string>& value) {
    if (value) object[key] = *value;
}

void putDate(json& object, const char* key, Date value) {
    object[key] = formatTimestamp(value);
}

void putOptionalDate(json& object, const char* key, const std::optional<Date>& value) {
    if (value) putDate(object, key, *value);
}

// A member set to null counts as missing, the same as an absent key.
const json& requireMember(const json& object, const char* key) {
    if (!object.is_object()) throw DecodingError("not an object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) throw DecodingError(std::string("missing key ") + key);
    return *it;
}

std::string requireString(const json& object, const char* key) {
    const json& value = requireMember(object, key);
    if (!value.is_string()) throw DecodingError(std::string("not a string: ") + key);
    return value.get<std::string>();
}

int64_t requireInteger(const json& object, const char* key) {
    const json& value = requireMember(object, key);
    // nlohmann stores parsed non-negative integers as unsigned, so those take the second branch,
    // where anything above INT64_MAX is rejected. A float such as 1.0 is not an integer and fails.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) throw DecodingError(std::string("out of range: ") + key);
        return static_cast<int64_t>(u);
    }
    throw DecodingError(std::string("not an integer: ") + key);
}

Date requireDate(const json& object, const char* key) {
    auto date = parseTimestamp(requireString(object, key));
    if (!date) throw DecodingError("Invalid ISO 8601 date");
    return *date;
}

std::optional<std::string> optionalString(const json& object, const char* key) {
    if (!object.is_object()) throw DecodingError("not an object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw DecodingError(std::string("not a string: ") + key);
    return it->get<std::string>();
}

std::optional<Date> optionalDate(const json& object, const char* key) {
    auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    auto date = parseTimestamp(*text);
    if (!date) throw DecodingError("Invalid ISO 8601 date");
    return date;
}

json encode(const EventDetail& detail) {
    json object = json::object();
    putOptional(object, "endReason", detail.endReason);
    putOptional(object, "errorType", detail.errorType);
    putOptional(object, "notificationType", detail.notificationType);
    putOptional(object, "sessionSource", detail.sessionSource);
    putOptional(object, "toolName", detail.toolName);
    return object;
}

json encode(const AgentEvent& event) {
    json object = json::object();
    object["adapterVersion"] = event.adapterVersion;
    // The key is written only when attention is set, so an absent value is left out rather than
    // written as null.
    if (event.attention) object["attention"] = rawValue(*event.attention);
    object["category"] = rawValue(event.category);
    object["channel"] = rawValue(event.channel);
    putOptional(object, "cwd", event.cwd);
    object["detail"] = encode(event.detail);
    object["eventType"] = event.eventType;
    object["id"] = event.id.string();
    putDate(object, "observedAt", event.observedAt);
    object["origin"] = rawValue(event.origin);
    object["provider"] = rawValue(event.provider);
    object["schema"] = event.schema;
    putOptional(object, "sessionID", event.sessionID);
    putOptional(object, "tty", event.tty);
    putOptional(object, "turnID", event.turnID);
    return object;
}

EventDetail decodeDetail(const json& value) {
    if (!value.is_object()) throw DecodingError("detail is not an object");
    EventDetail detail;
    detail.notificationType = optionalString(value, "notificationType");
    detail.toolName = optionalString(value, "toolName");
    detail.sessionSource = optionalString(value, "sessionSource");
    detail.endReason = optionalString(value, "endReason");
    detail.errorType = optionalString(value, "errorType");
    return detail;
}

AgentEvent decodeEvent(const json& value) {
    if (!value.is_object()) throw DecodingError("not an object");
    AgentEvent event;
    event.schema = requireInteger(value, "schema");
    // The id must parse as a UUID. A string that does not parse fails the whole record.
    auto id = Uuid::parse(requireString(value, "id"));
    if (!id) throw DecodingError("id is not a UUID");
    event.id = *id;
    event.provider = requireEnum<Provider>(value, "provider");
    event.channel = requireEnum<EventChannel>(value, "channel");
    event.origin = requireEnum<EventOrigin>(value, "origin");
    event.eventType = requireString(value, "eventType");
    event.category = requireEnum<EventCategory>(value, "category");
    event.attention = optionalEnum<AttentionKind>(value, "attention");
    event.sessionID = optionalString(value, "sessionID");
    event.turnID = optionalString(value, "turnID");
    event.observedAt = requireDate(value, "observedAt");
    event.cwd = optionalString(value, "cwd");
    event.tty = optionalString(value, "tty");
    // detail is required: null or absence fails in requireMember, and a non-object fails in
    // decodeDetail.
    event.detail = decodeDetail(requireMember(value, "detail"));
    event.adapterVersion = requireString(value, "adapterVersion");
    return event;
}

std::string encodeLine(const AgentEvent& event) {
    // Compact output escapes control characters inside strings and has no line breaks of its own,
    // so the appended byte is the only newline in the line.
    std::string line = dump(encode(event));
    line.push_back('\n');
    return line;
}

AgentEvent decodeLine(std::string_view bytes) {
    // The parser stops at a NUL byte as if the input ended there; valid JSON never holds one.
    if (bytes.find('\0') != std::string_view::npos) throw DecodingError("not JSON");
    // With exceptions disabled, malformed text yields a discarded value instead of throwing, which
    // is then turned into DecodingError.
    json value = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded()) throw DecodingError("not JSON");
    return decodeEvent(value);
}

}  // namespace harkwell::EventCoding
