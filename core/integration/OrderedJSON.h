#pragma once
// A strict JSON reader and printer for the agents' settings files. Unlike a
// general JSON library it keeps object members in document order and the exact
// source text of every key, string and number, so a file we edit changes only
// where we changed it (and in whitespace/layout when anything changes at all).

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace harkwell {

struct JSONMember;

class JSONNode {
public:
    enum class Kind { object, array, string, number, boolean, null };

    struct StringValue {
        std::string text;                // decoded
        std::optional<std::string> raw;  // source text between the quotes; nil when built by the program
        bool operator==(const StringValue&) const = default;
    };
    struct NumberValue {
        std::string text;  // the source text, never converted
        bool operator==(const NumberValue&) const = default;
    };

    // `null` by default.
    JSONNode();

    static JSONNode object(std::vector<JSONMember> members);
    static JSONNode array(std::vector<JSONNode> elements);
    // A program-built string (no raw text): printed through OrderedJSON::escape.
    static JSONNode string(std::string text);
    static JSONNode string(std::string text, std::optional<std::string> raw);
    static JSONNode number(std::string text);
    static JSONNode boolean(bool value);
    static JSONNode null();

    Kind kind() const;

    // nullptr unless the node is of that kind.
    const std::vector<JSONMember>* objectMembers() const;
    const std::vector<JSONNode>* arrayElements() const;
    std::optional<std::string> stringValue() const;  // decoded text of a string node
    const StringValue* stringNode() const;
    const NumberValue* numberNode() const;
    std::optional<bool> boolValue() const;

    bool operator==(const JSONNode& other) const;

private:
    using Storage = std::variant<std::vector<JSONMember>, std::vector<JSONNode>, StringValue,
                                 NumberValue, bool, std::monostate>;
    // Out of line: JSONMember is still incomplete here.
    explicit JSONNode(Storage storage);
    Storage storage_;
};

struct JSONMember {
    std::string key;                    // decoded key
    std::optional<std::string> rawKey;  // source text between the quotes; nil when built by the program
    JSONNode value;

    JSONMember() = default;
    JSONMember(std::string key, JSONNode value) : key(std::move(key)), value(std::move(value)) {}
    JSONMember(std::string key, std::optional<std::string> rawKey, JSONNode value)
        : key(std::move(key)), rawKey(std::move(rawKey)), value(std::move(value)) {}

    bool operator==(const JSONMember&) const = default;
};

// The value of the first member whose decoded key equals `key`; nullptr when none.
const JSONNode* valueFor(const std::vector<JSONMember>& members, std::string_view key);

// A document that could not be read. Line and column are 1-based; the column
// counts bytes.
class JSONParseError : public std::exception {
public:
    int line = 1;
    int column = 1;
    std::string message;

    JSONParseError(int line, int column, std::string message);

    // "line 3, column 14: Expected ':'"
    std::string description() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

    bool operator==(const JSONParseError& other) const {
        return line == other.line && column == other.column && message == other.message;
    }

private:
    std::string text_;
};

namespace OrderedJSON {

inline constexpr int maxDepth = 256;

// Reads one complete RFC 8259 document (any kind of value at the top). No
// comments, trailing commas, byte-order mark or duplicate keys. Throws
// JSONParseError. Bytes are taken as they are (the file reader checks UTF-8).
JSONNode parse(std::string_view text);

// Prints `node` at level 0 with `indent` as the indent unit; raw texts are
// printed as they were read. No trailing line feed.
std::string serialize(const JSONNode& node, std::string_view indent);

// The escaping applied to strings and keys that have no raw text: quote,
// backslash and control characters only ("/" and non-ASCII stay as they are).
std::string escape(std::string_view text);

}  // namespace OrderedJSON

}  // namespace harkwell
