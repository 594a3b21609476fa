#include "core/capture/Utf8.h"

#include <cstdint>

namespace harkwell {

namespace {

// Length of the valid sequence starting at `i` (1 to 4), or 0 when the bytes
// there are invalid; `consumed` is then how many bytes form the maximal invalid
// subsequence that one U+FFFD stands for.
size_t validSequenceAt(std::string_view bytes, size_t i, size_t& consumed) {
    const size_t n = bytes.size();
    auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    const uint8_t lead = at(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    if (length == 0) {
        consumed = 1;
        return 0;
    }
    size_t k = 1;
    for (; k < length; ++k) {
        if (i + k >= n) break;
        const uint8_t c = at(i + k);
        const uint8_t lo = k == 1 ? low : 0x80;
        const uint8_t hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) break;
    }
    if (k == length) return length;
    consumed = k;
    return 0;
}

}  // namespace

std::string repairUtf8(std::string_view bytes) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t consumed = 0;
        if (size_t length = validSequenceAt(bytes, i, consumed)) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += replacement;
            i += consumed;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t consumed = 0;
        size_t length = validSequenceAt(bytes, i, consumed);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

namespace {

// The scalar of the valid sequence of `length` bytes at the start of `bytes`.
char32_t scalarOf(std::string_view bytes, size_t length) {
    auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<uint8_t>(bytes[k])); };
    switch (length) {
        case 1: return at(0);
        case 2: return (at(0) & 0x1F) << 6 | (at(1) & 0x3F);
        case 3: return (at(0) & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F);
        default: return (at(0) & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F);
    }
}

// What reorders the text around it: embeddings and overrides (LRE, RLE,
// PDF, LRO, RLO), isolates (LRI, RLI, FSI, PDI), and the separators that end
// a paragraph (line feed, carriage return, the information separators, NEL,
// PS), and with it every isolate open before them, or start a new line (LS).
bool reordersText(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 ||
           c == 0x0085 || c == 0x000A || c == 0x000D || (c >= 0x001C && c <= 0x001E);
}

// Letters written right to left (and the marks that act as one), by block:
// Hebrew to Arabic Extended, the presentation forms, and the right-to-left
// ranges of the supplementary planes.
bool isRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || c == 0x200F || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

std::string isolateOutsideText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 6);
    bool rightToLeft = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t consumed = 0;
        size_t length = validSequenceAt(text, i, consumed);
        if (length == 0) {
            // Not ours to repair here: passed on as it came.
            out.append(text.substr(i, consumed));
            i += consumed;
            continue;
        }
        char32_t c = scalarOf(text.substr(i), length);
        if (!reordersText(c)) out.append(text.substr(i, length));
        rightToLeft = rightToLeft || isRightToLeft(c);
        i += length;
    }
    if (rightToLeft) out = "\u2068" + out + "\u2069";
    return out;
}

void appendUtf8(std::string& out, char32_t scalar) {
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace harkwell
