/*
 * Repairs a byte string into valid UTF-8 by scanning it left to right. ASCII bytes and well-formed
 * sequences are copied unchanged. Each maximal invalid run becomes one replacement character.
 * Nothing is rejected, so any input yields an output string.
 */
#include "store/Utf8Text.h"

#include <cstdint>

namespace harkwell {

std::string repairUtf8(std::string_view bytes) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    const size_t n = bytes.size();
    auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    while (i < n) {
        uint8_t lead = at(i);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        size_t length = 0;
        // Only the second byte gets a narrowed range: E0 and F0 exclude overlong forms, ED
        // excludes surrogates, and F4 excludes code points above U+10FFFF. Later bytes always use
        // 80–BF.
        uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        // Bytes 80–C1 and F5–FF cannot start a sequence, so each one becomes a replacement on its
        // own.
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        // Consume the longest valid prefix; an incomplete one is one replacement.
        size_t k = 1;
        bool complete = true;
        for (; k < length; ++k) {
            if (i + k >= n) {
                complete = false;
                break;
            }
            uint8_t c = at(i + k);
            uint8_t lo = k == 1 ? low : 0x80;
            uint8_t hi = k == 1 ? high : 0xBF;
            if (c < lo || c > hi) {
                complete = false;
                break;
            }
        }
        if (complete) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += replacement;
            // k counts the lead plus the continuation bytes accepted so far. For example, E2 82 41
            // gives k = 2 and one replacement, and 41 is then read as ASCII. E0 80 gives two
            // replacements, because 80 is below A0 and is then rejected as a lead.
            i += k;
        }
    }
    return out;
}

}  // namespace harkwell
