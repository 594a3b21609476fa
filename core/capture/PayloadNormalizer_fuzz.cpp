// libFuzzer target: any byte sequence given to the payload normalizer or the
// spool line reader ends in a result or in the one typed error of each, and
// whatever they accept survives the spool line format unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/capture/EventCoding.h"
#include "core/capture/PayloadNormalizer.h"

using namespace harkwell;

namespace {

void requireRoundTrip(const AgentEvent& event) {
    std::string line = EventCoding::encodeLine(event);
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) std::abort();
    if (!(EventCoding::decodeLine(std::string_view(line).substr(0, line.size() - 1)) == event)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Uuid id = *Uuid::parse("6A8D2C4E-91B3-4F57-8E20-3C7B5D9A1F64");
    const Date at = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");

    for (PayloadSource source : allCases<PayloadSource>()) {
        try {
            AgentEvent event = PayloadNormalizer::normalize(bytes, source, EventOrigin::live, at, id);
            requireRoundTrip(event);
        } catch (const NormalizationError& error) {
            if (error.diagnosticCode().empty()) std::abort();
        }
    }

    try {
        AgentEvent event = EventCoding::decodeLine(bytes);
        requireRoundTrip(event);
    } catch (const DecodingError&) {
    }
    return 0;
}
