#include "core/capture/PayloadScanner.h"
#include "core/capture/Utf8.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace harkwell::PayloadScanner {

namespace {

using nlohmann::json;
using Byte = unsigned char;

// Bytes a string body can hold without a closer look: printable ASCII other
// than '"' and '\'.
constexpr bool isPlainStringByte(Byte c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

struct PlainTable {
    bool plain[256];
    constexpr PlainTable() : plain() {
        for (int c = 0; c < 256; ++c) plain[c] = isPlainStringByte(static_cast<Byte>(c));
    }
};
constexpr PlainTable kPlain;

// Returns the first byte at or after `p` that is not plain (or `end`). String
// bodies are nearly all of a payload, so this loop is what sets the speed.
inline const Byte* skipPlain(const Byte* p, const Byte* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // As signed bytes, both controls (0x00-0x1F) and non-ASCII (0x80-0xFF) are below 0x20.
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                       _mm_cmplt_epi8(v, space));
        int mask = _mm_movemask_epi8(special);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && kPlain.plain[*p]) ++p;
    return p;
}

inline bool isWhitespace(Byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool isDigit(Byte c) { return c >= '0' && c <= '9'; }

class Scanner {
public:
    Scanner(std::string_view text)
        : p_(reinterpret_cast<const Byte*>(text.data())), end_(p_ + text.size()) {}

    Shape run(json& members) {
        // A byte order mark is allowed only as the very first bytes; a lone
        // 0xEF there is an error rather than a stray byte.
        if (p_ != end_ && *p_ == 0xEF) {
            if (end_ - p_ < 3 || p_[1] != 0xBB || p_[2] != 0xBF) return Shape::invalid;
            p_ += 3;
        }
        skipWhitespace();
        if (p_ == end_) return Shape::invalid;

        Shape shape;
        if (*p_ == '{') {
            json object = json::object();
            if (!scanTopObject(object)) return Shape::invalid;
            members = std::move(object);
            shape = Shape::object;
        } else {
            if (!skipValue()) return Shape::invalid;
            shape = Shape::otherValue;
        }
        skipWhitespace();
        if (p_ != end_) {
            members = nullptr;
            return Shape::invalid;
        }
        return shape;
    }

private:
    const Byte* p_;
    const Byte* end_;
    std::string key_;
    std::string text_;

    void skipWhitespace() {
        while (p_ != end_ && isWhitespace(*p_)) ++p_;
    }

    bool expect(Byte c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    // One valid UTF-8 sequence starting at p_ (whose first byte is >= 0x80):
    // no overlong forms, no encoded surrogates, nothing above U+10FFFF.
    bool skipMultiByte() {
        const Byte c = *p_;
        const ptrdiff_t left = end_ - p_;
        auto cont = [](Byte b, Byte lo = 0x80, Byte hi = 0xBF) { return b >= lo && b <= hi; };
        if (c < 0xC2) return false;
        if (c <= 0xDF) {
            if (left < 2 || !cont(p_[1])) return false;
            p_ += 2;
            return true;
        }
        if (c <= 0xEF) {
            const Byte lo = c == 0xE0 ? 0xA0 : 0x80;
            const Byte hi = c == 0xED ? 0x9F : 0xBF;
            if (left < 3 || !cont(p_[1], lo, hi) || !cont(p_[2])) return false;
            p_ += 3;
            return true;
        }
        if (c <= 0xF4) {
            const Byte lo = c == 0xF0 ? 0x90 : 0x80;
            const Byte hi = c == 0xF4 ? 0x8F : 0xBF;
            if (left < 4 || !cont(p_[1], lo, hi) || !cont(p_[2]) || !cont(p_[3])) return false;
            p_ += 4;
            return true;
        }
        return false;
    }

    // Four hex digits after "\u"; -1 when they are not there.
    int32_t readHex4() {
        if (end_ - p_ < 4) return -1;
        int32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hexDigitValue(p_[i]);
            if (digit < 0) return -1;
            value = (value << 4) | digit;
        }
        p_ += 4;
        return value;
    }

    // p_ is just past the backslash.
    template <bool keep>
    bool scanEscape(std::string* out) {
        if (p_ == end_) return false;
        char plain;
        switch (*p_++) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                int32_t unit = readHex4();
                if (unit < 0) return false;
                uint32_t scalar = static_cast<uint32_t>(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // A high surrogate counts only with a low one escaped right after it.
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    int32_t low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    scalar = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                             (static_cast<uint32_t>(low) - 0xDC00);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    return false;
                }
                if constexpr (keep) appendUtf8(*out, scalar);
                return true;
            }
            default: return false;
        }
        if constexpr (keep) out->push_back(plain);
        return true;
    }

    // p_ is at the opening quote. With `keep`, the unescaped text goes to *out
    // (which is cleared first).
    template <bool keep>
    bool scanString(std::string* out) {
        ++p_;
        if constexpr (keep) out->clear();
        const Byte* run = p_;
        for (;;) {
            p_ = skipPlain(p_, end_);
            if (p_ == end_) return false;
            const Byte c = *p_;
            if (c == '"') {
                if constexpr (keep) out->append(reinterpret_cast<const char*>(run), p_ - run);
                ++p_;
                return true;
            }
            if (c == '\\') {
                if constexpr (keep) out->append(reinterpret_cast<const char*>(run), p_ - run);
                ++p_;
                if (!scanEscape<keep>(out)) return false;
                run = p_;
                continue;
            }
            if (c < 0x20) return false;  // raw controls, NUL included, must be escaped
            if (!skipMultiByte()) return false;
        }
    }

    bool scanLiteral(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    struct NumberToken {
        const Byte* begin;
        const Byte* end;
        bool integral;  // no fraction, no exponent
    };

    // p_ is at '-' or a digit. Checks the grammar and that the value is
    // finite as a double: the parser turns every number that is not an
    // integer fitting 64 bits into a double and rejects infinities.
    bool scanNumber(NumberToken& token) {
        token.begin = p_;
        if (*p_ == '-') ++p_;
        if (p_ == end_) return false;
        const Byte* intBegin = p_;
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && isDigit(*p_)) ++p_;
        } else {
            return false;
        }
        const Byte* intEnd = p_;
        const Byte* fracBegin = p_;
        const Byte* fracEnd = p_;
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            fracBegin = p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
            fracEnd = p_;
            integral = false;
        }
        int64_t exponent = 0;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            bool negative = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) {
                // Saturates far beyond any double's range; the digit count of
                // a payload cannot bring it back.
                if (exponent < 1000000000) exponent = exponent * 10 + (*p_ - '0');
                ++p_;
            }
            if (negative) exponent = -exponent;
            integral = false;
        }
        token.end = p_;
        token.integral = integral;

        // Decimal exponent of the leading significant digit: the value lies in
        // [10^lead, 10^(lead+1)). Below 10^308 every value is finite (DBL_MAX
        // is 1.797e308); from 10^309 up every one overflows; in between only
        // an exact conversion can tell.
        int64_t lead;
        if (*intBegin != '0') {
            lead = (intEnd - intBegin) - 1;
        } else {
            const Byte* q = fracBegin;
            while (q != fracEnd && *q == '0') ++q;
            if (q == fracEnd) return true;  // zero
            lead = -((q - fracBegin) + 1);
        }
        lead += exponent;
        if (lead <= 307) return true;
        if (lead >= 309) return false;
        return std::isfinite(toDouble(token));
    }

    // The double the parser makes of a number token: strtod, with '.' turned
    // into the locale's decimal point as the parser does. (std::from_chars for
    // doubles would link libm into the hook, which must need only libc.)
    static double toDouble(const NumberToken& token) {
        std::string copy(reinterpret_cast<const char*>(token.begin), reinterpret_cast<const char*>(token.end));
        const char point = *std::localeconv()->decimal_point;
        if (point != '.') {
            for (char& c : copy) {
                if (c == '.') c = point;
            }
        }
        return std::strtod(copy.c_str(), nullptr);
    }

    // The value the parser gives a number token that scanNumber accepted.
    static json numberValue(const NumberToken& token) {
        const char* first = reinterpret_cast<const char*>(token.begin);
        const char* last = reinterpret_cast<const char*>(token.end);
        if (token.integral) {
            if (*first == '-') {
                int64_t value;
                auto result = std::from_chars(first, last, value);
                if (result.ec == std::errc() && result.ptr == last) return json(value);
            } else {
                uint64_t value;
                auto result = std::from_chars(first, last, value);
                if (result.ec == std::errc() && result.ptr == last) return json(value);
            }
        }
        return json(toDouble(token));
    }

    // p_ is at the first byte of a value that is not an object or array.
    bool skipScalar() {
        switch (*p_) {
            case '"': return scanString<false>(nullptr);
            case 't': return scanLiteral("true");
            case 'f': return scanLiteral("false");
            case 'n': return scanLiteral("null");
            case '-':
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9': {
                NumberToken token;
                return scanNumber(token);
            }
            default: return false;
        }
    }

    // p_ is at a key's opening quote (or should be): the key, its colon and
    // the whitespace up to the value.
    bool skipKeyAndColon() {
        if (p_ == end_ || *p_ != '"') return false;
        if (!scanString<false>(nullptr)) return false;
        skipWhitespace();
        if (!expect(':')) return false;
        skipWhitespace();
        return true;
    }

    // Validates any one value starting at p_ (not at the end), nested
    // containers included, keeping nothing. Open containers live on an
    // explicit stack, so depth costs one byte each and no call frames.
    bool skipValue() {
        std::string open;  // '{' or '[' per open container
        for (;;) {
            // At the start of a value.
            if (p_ == end_) return false;
            const Byte c = *p_;
            if (c == '{' || c == '[') {
                ++p_;
                skipWhitespace();
                if (p_ != end_ && *p_ == (c == '{' ? '}' : ']')) {
                    ++p_;  // empty container: a complete value
                } else {
                    open.push_back(static_cast<char>(c));
                    if (c == '{' && !skipKeyAndColon()) return false;
                    continue;
                }
            } else if (!skipScalar()) {
                return false;
            }
            // After a complete value: close containers until one continues.
            for (;;) {
                if (open.empty()) return true;
                skipWhitespace();
                if (p_ == end_) return false;
                const bool inObject = open.back() == '{';
                if (*p_ == ',') {
                    ++p_;
                    skipWhitespace();
                    if (inObject && !skipKeyAndColon()) return false;
                    break;
                }
                if (*p_ != (inObject ? '}' : ']')) return false;
                ++p_;
                open.pop_back();
            }
        }
    }

    // p_ is at the top-level '{'.
    bool scanTopObject(json& object) {
        ++p_;
        skipWhitespace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        auto& members = object.get_ref<json::object_t&>();
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            if (!scanString<true>(&key_)) return false;
            skipWhitespace();
            if (!expect(':')) return false;
            skipWhitespace();
            if (p_ == end_) return false;
            json value;
            switch (*p_) {
                case '"':
                    if (!scanString<true>(&text_)) return false;
                    value = std::move(text_);
                    break;
                case '{':
                case '[':
                    if (!skipValue()) return false;
                    value = json::array();
                    break;
                case 't':
                    if (!scanLiteral("true")) return false;
                    value = true;
                    break;
                case 'f':
                    if (!scanLiteral("false")) return false;
                    value = false;
                    break;
                case 'n':
                    if (!scanLiteral("null")) return false;
                    break;
                default: {
                    if (*p_ != '-' && !isDigit(*p_)) return false;
                    NumberToken token;
                    if (!scanNumber(token)) return false;
                    value = numberValue(token);
                    break;
                }
            }
            members.insert_or_assign(key_, std::move(value));
            skipWhitespace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            skipWhitespace();
        }
    }
};

}  // namespace

Shape scan(std::string_view text, json& members) {
    members = nullptr;
    return Scanner(text).run(members);
}

}  // namespace harkwell::PayloadScanner
