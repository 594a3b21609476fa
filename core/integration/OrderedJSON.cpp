/*
 * Reads JSON text into a JSONNode tree that keeps object members in source order, numbers as their
 * source text and each string's raw escaped form, and writes such a tree back out with
 * indentation. parse runs a recursive-descent Parser over a string_view, and every error throws
 * JSONParseError with a 1-based line and column. serialize walks the tree with write, reusing raw
 * string text where present and escaping through OrderedJSON::escape otherwise. An unchanged
 * parsed file therefore prints with its original escapes and number spellings.
 */
#include "core/integration/OrderedJSON.h"
#include "core/capture/Utf8.h"

#include <cstdint>
#include <unordered_set>

namespace harkwell {

// --- JSONNode -------------------------------------------------------------

JSONNode::JSONNode() : storage_(std::monostate{}) {}
JSONNode::JSONNode(Storage storage) : storage_(std::move(storage)) {}

JSONNode JSONNode::object(std::vector<JSONMember> members) { return JSONNode(Storage(std::move(members))); }
JSONNode JSONNode::array(std::vector<JSONNode> elements) { return JSONNode(Storage(std::move(elements))); }
// Without raw text, the string is escaped when written.
JSONNode JSONNode::string(std::string text) { return JSONNode(Storage(StringValue{std::move(text), std::nullopt})); }
JSONNode JSONNode::string(std::string text, std::optional<std::string> raw) {
    return JSONNode(Storage(StringValue{std::move(text), std::move(raw)}));
}
JSONNode JSONNode::number(std::string text) { return JSONNode(Storage(NumberValue{std::move(text)})); }
JSONNode JSONNode::boolean(bool value) { return JSONNode(Storage(value)); }
JSONNode JSONNode::null() { return JSONNode(); }

// The case numbers must follow the order of the Storage variant's alternatives; any index past 4
// reads as null.
JSONNode::Kind JSONNode::kind() const {
    switch (storage_.index()) {
        case 0: return Kind::object;
        case 1: return Kind::array;
        case 2: return Kind::string;
        case 3: return Kind::number;
        case 4: return Kind::boolean;
        default: return Kind::null;
    }
}

const std::vector<JSONMember>* JSONNode::objectMembers() const {
    return std::get_if<std::vector<JSONMember>>(&storage_);
}
const std::vector<JSONNode>* JSONNode::arrayElements() const {
    return std::get_if<std::vector<JSONNode>>(&storage_);
}
// Returns the decoded text only; stringNode also gives the raw form.
std::optional<std::string> JSONNode::stringValue() const {
    if (auto* value = std::get_if<StringValue>(&storage_)) return value->text;
    return std::nullopt;
}
const JSONNode::StringValue* JSONNode::stringNode() const { return std::get_if<StringValue>(&storage_); }
const JSONNode::NumberValue* JSONNode::numberNode() const { return std::get_if<NumberValue>(&storage_); }
std::optional<bool> JSONNode::boolValue() const {
    if (auto* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

bool JSONNode::operator==(const JSONNode& other) const { return storage_ == other.storage_; }

// Linear search in member order that returns the first match, or null when the key is absent.
// Parsed objects never hold duplicate keys, but ones built through object() can.
const JSONNode* valueFor(const std::vector<JSONMember>& members, std::string_view key) {
    for (const auto& member : members) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

// text_ reads "line L, column C: message".
JSONParseError::JSONParseError(int line, int column, std::string message)
    : line(line), column(column), message(std::move(message)) {
    text_ = "line " + std::to_string(this->line) + ", column " + std::to_string(this->column) + ": " +
            this->message;
}

// --- Reader ---------------------------------------------------------------

namespace {

struct Parser {
    std::string_view bytes;
    size_t position = 0;
    int maxDepth = OrderedJSON::maxDepth;

    // The line is found by counting line feeds before at, and the column is the 1-based byte
    // offset from the last line start. at is clamped to the input length, so end-of-input errors
    // point just past the last byte.
    [[noreturn]] void fail(size_t at, std::string message) const {
        if (at > bytes.size()) at = bytes.size();
        int line = 1;
        size_t lineStart = 0;
        for (size_t i = 0; i < at; ++i) {
            if (bytes[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        throw JSONParseError(line, static_cast<int>(at - lineStart) + 1, std::move(message));
    }

    bool atEnd() const { return position >= bytes.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(bytes[position]); }

    void skipWhitespace() {
        while (position < bytes.size()) {
            char c = bytes[position];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++position;
        }
    }

    // A leading UTF-8 byte-order mark is refused outright. Whitespace around the single top-level
    // value is allowed; anything else after it is an error.
    JSONNode parseDocument() {
        if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
            static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
            fail(0, "Byte-order mark is not valid JSON");
        }
        skipWhitespace();
        JSONNode value = parseValue(0);
        skipWhitespace();
        if (!atEnd()) fail(position, "Unexpected content after the top-level value");
        return value;
    }

    JSONNode parseValue(int depth) {
        // The top-level value is depth 0 and each container passes depth + 1 to its children, so a
        // value may sit inside at most maxDepth - 1 containers. The check comes before any input
        // is read, which bounds the recursion.
        if (depth >= maxDepth) fail(position, "Nesting too deep");
        if (atEnd()) fail(position, "Unexpected end of input");
        unsigned char c = peek();
        switch (c) {
            case '"': {
                auto [text, raw] = parseString();
                return JSONNode::string(std::move(text), std::move(raw));
            }
            case '{': return parseObject(depth);
            case '[': return parseArray(depth);
            case 't': parseLiteral("true"); return JSONNode::boolean(true);
            case 'f': parseLiteral("false"); return JSONNode::boolean(false);
            case 'n': parseLiteral("null"); return JSONNode::null();
            // Only '-' or a digit can start a number. Anything else fails here, including a
            // leading '+', a leading dot, or a ']' reached after a trailing comma.
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return parseNumber();
                fail(position, "Unexpected character");
        }
    }

    // Matches the exact bytes, so "True" fails. A longer word such as "nullx" passes here and
    // fails on its next character.
    void parseLiteral(std::string_view literal) {
        if (bytes.substr(position, literal.size()) != literal) fail(position, "Invalid literal");
        position += literal.size();
    }

    JSONNode parseObject(int depth) {
        ++position;  // {
        skipWhitespace();
        std::vector<JSONMember> members;
        // Filled lazily. Objects with fewer than eight keys check duplicates by a linear scan.
        // Once eight members exist, the set is seeded from them, after which each key costs one
        // hash insert.
        std::unordered_set<std::string> seen;  // only for larger objects
        if (!atEnd() && peek() == '}') {
            ++position;
            return JSONNode::object(std::move(members));
        }
        while (true) {
            skipWhitespace();
            if (atEnd() || peek() != '"') fail(position, "Expected a string key");
            auto [key, rawKey] = parseString();
            // Keys are compared decoded: "a" and "\u0061" are the same key.
            if (members.size() < 8) {
                for (const auto& member : members) {
                    // The error position is just past the duplicate key's closing quote.
                    if (member.key == key) fail(position, "Duplicate key \"" + key + "\"");
                }
            } else {
                if (seen.empty()) {
                    for (const auto& member : members) seen.insert(member.key);
                }
                if (!seen.insert(key).second) fail(position, "Duplicate key \"" + key + "\"");
            }
            skipWhitespace();
            if (atEnd() || peek() != ':') fail(position, "Expected ':'");
            ++position;
            skipWhitespace();
            JSONNode value = parseValue(depth + 1);
            members.emplace_back(std::move(key), std::move(rawKey), std::move(value));
            skipWhitespace();
            if (atEnd()) fail(position, "Expected ',' or '}'");
            unsigned char c = peek();
            // After a comma the loop demands a string key, so a trailing comma before '}' fails
            // with "Expected a string key".
            if (c == ',') {
                ++position;
                skipWhitespace();
                continue;
            }
            if (c == '}') {
                ++position;
                return JSONNode::object(std::move(members));
            }
            fail(position, "Expected ',' or '}'");
        }
    }

    JSONNode parseArray(int depth) {
        ++position;  // [
        skipWhitespace();
        std::vector<JSONNode> elements;
        if (!atEnd() && peek() == ']') {
            ++position;
            return JSONNode::array(std::move(elements));
        }
        while (true) {
            skipWhitespace();
            elements.push_back(parseValue(depth + 1));
            skipWhitespace();
            if (atEnd()) fail(position, "Expected ',' or ']'");
            unsigned char c = peek();
            // A trailing comma in an array reaches parseValue with ']', which fails as an
            // unexpected character.
            if (c == ',') {
                ++position;
                continue;
            }
            if (c == ']') {
                ++position;
                return JSONNode::array(std::move(elements));
            }
            fail(position, "Expected ',' or ']'");
        }
    }

    // Returns the decoded text and the raw text between the quotes.
    std::pair<std::string, std::string> parseString() {
        ++position;  // opening quote
        const size_t start = position;
        std::string decoded;
        uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half; 0 when none
        while (true) {
            if (atEnd()) fail(position, "Unterminated string");
            unsigned char c = peek();
            if (c < 0x20) fail(position, "Unescaped control character in string");
            if (c == '"') {
                if (pendingHigh != 0) fail(position, "Unpaired surrogate");
                // raw holds the exact bytes between the quotes, escapes included, for the printer
                // to reuse.
                std::string raw(bytes.substr(start, position - start));
                ++position;
                return {std::move(decoded), std::move(raw)};
            }
            if (c != '\\') {
                if (pendingHigh != 0) fail(position, "Unpaired surrogate");
                // Bytes 0x80 and up are copied through unchanged, with no UTF-8 check here.
                decoded.push_back(static_cast<char>(c));
                ++position;
                continue;
            }
            // A backslash as the last byte fails at the end of the input.
            if (position + 1 >= bytes.size()) fail(bytes.size(), "Unterminated escape");
            unsigned char letter = static_cast<unsigned char>(bytes[position + 1]);
            position += 2;
            if (letter != 'u') {
                if (pendingHigh != 0) fail(position, "Unpaired surrogate");
                char simple = 0;
                switch (letter) {
                    case '"': simple = '"'; break;
                    case '\\': simple = '\\'; break;
                    case '/': simple = '/'; break;
                    case 'b': simple = '\b'; break;
                    case 'f': simple = '\f'; break;
                    case 'n': simple = '\n'; break;
                    case 'r': simple = '\r'; break;
                    case 't': simple = '\t'; break;
                    default: fail(position, "Invalid escape");
                }
                decoded.push_back(simple);
                continue;
            }
            // Four bytes must remain, and each must be a hex digit; they are read most significant
            // first.
            if (bytes.size() - position < 4) fail(position, "Truncated \\u escape");
            uint32_t unit = 0;
            for (int k = 0; k < 4; ++k) {
                int digit = hexDigitValue(static_cast<unsigned char>(bytes[position]));
                if (digit < 0) fail(position, "Invalid \\u escape");
                unit = unit * 16 + static_cast<uint32_t>(digit);
                ++position;
            }
            const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
            const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
            if (pendingHigh != 0) {
                if (!isLow) fail(position, "Unpaired surrogate");
                appendUtf8(decoded, (pendingHigh - 0xD800) * 1024 + (unit - 0xDC00) + 0x10000);
                pendingHigh = 0;
            } else if (isHigh) {
                pendingHigh = unit;
            } else if (isLow) {
                // A low half with no high half before it is refused.
                fail(position, "Invalid code point");
            } else {
                appendUtf8(decoded, unit);
            }
        }
    }

    // Follows the JSON number grammar: an optional minus, then either 0 alone or a digit run, then
    // an optional fraction and exponent, each needing at least one digit. "01" stops after the 0,
    // leaving the 1 to fail in the caller, while "1." and "1e" fail here. The text is kept as
    // read, so 1.0 and 1e2 print back unchanged.
    JSONNode parseNumber() {
        const size_t start = position;
        auto isDigit = [&] { return !atEnd() && peek() >= '0' && peek() <= '9'; };
        auto requireDigits = [&] {
            if (!isDigit()) fail(position, "Invalid number");
            while (isDigit()) ++position;
        };
        if (peek() == '-') ++position;
        if (!atEnd() && peek() == '0') {
            ++position;
        } else {
            requireDigits();
        }
        if (!atEnd() && peek() == '.') {
            ++position;
            requireDigits();
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++position;
            if (!atEnd() && (peek() == '+' || peek() == '-')) ++position;
            requireDigits();
        }
        return JSONNode::number(std::string(bytes.substr(start, position - start)));
    }
};

// --- Printer --------------------------------------------------------------

void appendRepeated(std::string& out, std::string_view unit, int times) {
    for (int i = 0; i < times; ++i) out.append(unit);
}

void appendQuoted(std::string& out, const std::string& text, const std::optional<std::string>& raw) {
    out.push_back('"');
    if (raw) {
        out.append(*raw);
    } else {
        out.append(OrderedJSON::escape(text));
    }
    out.push_back('"');
}

// Scalars print inline. A non-empty container opens on the current line, puts each child on its
// own line indented level + 1 times with a comma after all but the last, and closes indented level
// times. With a two-space indent, {"a":[1]} prints as lines {, then "a": [ at 2 spaces, 1 at 4, ]
// at 2, and }. No line feed follows the top-level value.
void write(const JSONNode& node, int level, std::string_view indent, std::string& out) {
    switch (node.kind()) {
        case JSONNode::Kind::null: out.append("null"); return;
        case JSONNode::Kind::boolean: out.append(*node.boolValue() ? "true" : "false"); return;
        case JSONNode::Kind::number: out.append(node.numberNode()->text); return;
        case JSONNode::Kind::string: {
            const auto* value = node.stringNode();
            appendQuoted(out, value->text, value->raw);
            return;
        }
        case JSONNode::Kind::array: {
            const auto& elements = *node.arrayElements();
            // Empty containers print as [] or {} with no line break.
            if (elements.empty()) {
                out.append("[]");
                return;
            }
            out.append("[\n");
            for (size_t i = 0; i < elements.size(); ++i) {
                appendRepeated(out, indent, level + 1);
                write(elements[i], level + 1, indent, out);
                out.append(i + 1 < elements.size() ? ",\n" : "\n");
            }
            appendRepeated(out, indent, level);
            out.push_back(']');
            return;
        }
        case JSONNode::Kind::object: {
            const auto& members = *node.objectMembers();
            if (members.empty()) {
                out.append("{}");
                return;
            }
            out.append("{\n");
            for (size_t i = 0; i < members.size(); ++i) {
                appendRepeated(out, indent, level + 1);
                appendQuoted(out, members[i].key, members[i].rawKey);
                out.append(": ");
                write(members[i].value, level + 1, indent, out);
                out.append(i + 1 < members.size() ? ",\n" : "\n");
            }
            appendRepeated(out, indent, level);
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

namespace OrderedJSON {

// Parses exactly one value from text and throws JSONParseError at the first problem.
JSONNode parse(std::string_view text) {
    Parser parser{text};
    return parser.parseDocument();
}

std::string serialize(const JSONNode& node, std::string_view indent) {
    std::string out;
    write(node, 0, indent, out);
    return out;
}

std::string escape(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case 0x08: out.append("\\b"); break;
            case 0x0C: out.append("\\f"); break;
            case 0x0A: out.append("\\n"); break;
            case 0x0D: out.append("\\r"); break;
            case 0x09: out.append("\\t"); break;
            default:
                if (c < 0x20) {
                    out.append("\\u00");
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 0xF]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    return out;
}

}  // namespace OrderedJSON

}  // namespace harkwell
