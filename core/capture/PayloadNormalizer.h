#pragma once
// Turns one agent hook payload into one AgentEvent. Only a handful of named
// keys are ever read; every value taken must pass FieldSanitizer, so prompt
// text, tool input and anything unexpected never reach an event.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/capture/AgentEvent.h"

namespace harkwell {

// The hook program's source argument.
enum class PayloadSource { claudeCodeHook, codexHook, codexNotify };
HARKWELL_ENUM_CASES(PayloadSource, PayloadSource::claudeCodeHook, PayloadSource::codexHook,
                    PayloadSource::codexNotify);

// "claude-code", "codex", "codex-notify"; enumFromRaw<PayloadSource> reads them back (exactly).
std::string_view rawValue(PayloadSource value);
Provider provider(PayloadSource value);
EventChannel channel(PayloadSource value);

// The only error normalize throws.
class NormalizationError : public std::exception {
public:
    enum class Kind { payloadTooLarge, emptyPayload, invalidJSON, notAnObject };

    static NormalizationError payloadTooLarge(int64_t bytes);
    static NormalizationError emptyPayload();
    static NormalizationError invalidJSON();
    static NormalizationError notAnObject();

    Kind kind() const { return kind_; }
    // The payload's byte count; 0 for every kind but payloadTooLarge.
    int64_t bytes() const { return bytes_; }
    // Short machine code for log lines: "payload-too-large(1048577)", "empty-payload",
    // "invalid-json", "not-an-object".
    const std::string& diagnosticCode() const { return code_; }
    const char* what() const noexcept override { return code_.c_str(); }

    // Same kind and, for payloadTooLarge, the same byte count.
    bool operator==(const NormalizationError& other) const {
        return kind_ == other.kind_ && bytes_ == other.bytes_;
    }

private:
    NormalizationError(Kind kind, int64_t bytes);
    Kind kind_;
    int64_t bytes_;
    std::string code_;
};

// Admits short identifier-like tokens and absolute paths; anything else becomes
// an absent field. Values are never trimmed or repaired. `value` may be null
// (absent) or any JSON value; lengths are UTF-8 bytes.
namespace FieldSanitizer {

// Non-empty string of at most maxLength bytes, only A-Z a-z 0-9 - . : _
std::optional<std::string> token(const nlohmann::json* value, size_t maxLength);
// The same rule as token.
std::optional<std::string> identifier(const nlohmann::json* value, size_t maxLength);
// String beginning with "/", at most maxLength bytes before any change, no byte
// below 0x20 and no 0x7F; trailing "/" removed while more than one character remains.
std::optional<std::string> path(const nlohmann::json* value, size_t maxLength);

// The same rules on text: whether it is a token, and the path it gives.
bool isToken(std::string_view text, size_t maxLength);
std::optional<std::string> pathText(std::string_view text, size_t maxLength);

}  // namespace FieldSanitizer

namespace PayloadNormalizer {

inline constexpr std::string_view adapterVersion = "0.1.0";
inline constexpr size_t maxPayloadBytes = 1048576;

// Field lengths used by the mappings.
inline constexpr size_t identifierMaxLength = 128;
inline constexpr size_t nameMaxLength = 64;
inline constexpr size_t pathMaxLength = 1024;

// Bounds, parses and maps one payload. Throws NormalizationError and nothing
// else (bar std::bad_alloc). `tty` is never filled here.
AgentEvent normalize(std::string_view payload, PayloadSource source, EventOrigin origin, Date observedAt,
                     const Uuid& id);

// The per-source mapping tables. Each changes `event` in place; a payload that
// is not an object is treated as one without keys. They never throw.
void mapClaudeCode(const nlohmann::json& payload, AgentEvent& event);
void mapCodexHook(const nlohmann::json& payload, AgentEvent& event);
void mapCodexNotify(const nlohmann::json& payload, AgentEvent& event);

// Whether `event` is one this normalizer could have made: every field within
// its length and characters (the sanitizers' rules, a valid terminal name).
// Events read back from the spool are held to it, since anyone who can write
// there can write any line. Its time is not judged: the hook stamps it with
// this machine's clock, which may have been set either way since.
bool withinBounds(const AgentEvent& event);

// The event every payload of `source` starts from, before its mapping runs.
AgentEvent baseEvent(PayloadSource source, EventOrigin origin, Date observedAt, const Uuid& id);
// `event` changed by the mapping of `source`.
AgentEvent mapped(PayloadSource source, const nlohmann::json& payload, AgentEvent event);

}  // namespace PayloadNormalizer
}  // namespace harkwell
