// libFuzzer target: the payload normalizer, which validates with its own
// scanner, must agree with a reference built on nlohmann::json::parse on
// every input: the same error kind, or the same event for every source. The
// scanner's kept members must equal the parsed object's top-level scalars.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/capture/EventCoding.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/PayloadScanner.h"

using namespace harkwell;
using nlohmann::json;

namespace {

// What the normalizer did before it had a scanner of its own.
AgentEvent referenceNormalize(std::string_view payload, PayloadSource source, EventOrigin origin, Date observedAt,
                              const Uuid& id) {
    if (payload.empty()) throw NormalizationError::emptyPayload();
    if (payload.size() > PayloadNormalizer::maxPayloadBytes) {
        throw NormalizationError::payloadTooLarge(static_cast<int64_t>(payload.size()));
    }
    // The parser takes a NUL byte for the end of its input.
    if (payload.find('\0') != std::string_view::npos) throw NormalizationError::invalidJSON();
    json object = json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded()) throw NormalizationError::invalidJSON();
    if (!object.is_object()) throw NormalizationError::notAnObject();

    return PayloadNormalizer::mapped(source, object, PayloadNormalizer::baseEvent(source, origin, observedAt, id));
}

struct Outcome {
    std::optional<AgentEvent> event;
    std::optional<NormalizationError> error;
    bool operator==(const Outcome&) const = default;
};

template <typename F>
Outcome outcomeOf(F&& normalize) {
    Outcome outcome;
    try {
        outcome.event = normalize();
    } catch (const NormalizationError& error) {
        outcome.error = error;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Uuid id = *Uuid::parse("6A8D2C4E-91B3-4F57-8E20-3C7B5D9A1F64");
    const Date at = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");

    for (PayloadSource source : allCases<PayloadSource>()) {
        Outcome actual = outcomeOf([&] { return PayloadNormalizer::normalize(bytes, source, EventOrigin::live, at, id); });
        Outcome expected = outcomeOf([&] { return referenceNormalize(bytes, source, EventOrigin::live, at, id); });
        if (!(actual == expected)) std::abort();
    }

    // The kept members themselves, beyond what today's mappings read.
    json members;
    PayloadScanner::Shape shape = PayloadScanner::scan(bytes, members);
    json parsed = bytes.find('\0') != std::string_view::npos
                      ? json(json::value_t::discarded)
                      : json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        if (shape != PayloadScanner::Shape::invalid || !members.is_null()) std::abort();
    } else if (!parsed.is_object()) {
        if (shape != PayloadScanner::Shape::otherValue || !members.is_null()) std::abort();
    } else {
        if (shape != PayloadScanner::Shape::object) std::abort();
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
            if (it->is_structured()) *it = json::array();
        }
        if (members != parsed) std::abort();
        for (auto it = members.begin(), ref = parsed.begin(); it != members.end(); ++it, ++ref) {
            if (it.value().type() != ref.value().type()) std::abort();
        }
    }
    return 0;
}
