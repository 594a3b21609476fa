/*
 * Checks OrderedJSON's promises through its public functions: parsing then printing keeps every
 * key, string and number as written, and keeps member order. Only layout is allowed to change. The
 * printer's layout and the escaping of program-built text are pinned exactly. The nesting limit
 * and each parse error are checked, down to their exact line, byte column and message.
 */
#include "core/integration/OrderedJSON.h"

#include <gtest/gtest.h>

#include <string>

namespace harkwell {
namespace {

// Parses and prints at level 0 with two spaces unless told otherwise; a JSONParseError escapes and
// fails the calling test.
std::string reprint(const std::string& text, const std::string& indent = "  ") {
    return OrderedJSON::serialize(OrderedJSON::parse(text), indent);
}

// Texts that must come back exactly as written (they are already in the
// printer's layout, or are scalars).
TEST(OrderedJSONTest, ScalarsKeepTheirSourceText) {
    const char* cases[] = {
        "-0",          "1.50",          "2E+3",          "1e400",          "-0.0E-0",
        "1e+5",        "0",             "123456789012345678901234567890", "3.14159265358979323846264338327950288",
        "true",        "false",         "null",          "\"\"",           "\"\\/\"",
        "\"\\u00e9\"", "\"\\ud83d\\ude00\"", "\"\\u00E9\"", "\"a\\tb\"",      "\"\\\"\\\\\\b\\f\\n\\r\\t\"",
        "\"é and 😀 raw\"", "\"\\u0000\"", "[]",           "{}",
    };
    for (const char* text : cases) {
        EXPECT_EQ(reprint(text), text) << text;
    }
}

TEST(OrderedJSONTest, NumbersAreNeverConverted) {
    // numberNode()->text must equal the input byte for byte, so "0e0" and "10.000" show no
    // normalising to "0" or "10".
    const char* cases[] = {"-0", "1.50", "2E+3", "1e400", "-1e-400", "0e0", "10.000"};
    for (const char* text : cases) {
        JSONNode node = OrderedJSON::parse(text);
        ASSERT_NE(node.numberNode(), nullptr) << text;
        EXPECT_EQ(node.numberNode()->text, text);
    }
}

TEST(OrderedJSONTest, StringsDecodeEscapesButKeepTheirRawText) {
    struct Case {
        const char* json;
        std::string decoded;
        std::string raw;
    };
    // decoded is the UTF-8 the escapes stand for, a surrogate pair giving one four-byte sequence;
    // raw is the text between the quotes, unchanged. The last case has no escapes, so decoded and
    // raw agree.
    const Case cases[] = {
        {R"("\/")", "/", R"(\/)"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", R"(\ud83d\ude00)"},
        {R"("\u00e9")", "\xC3\xA9", R"(\u00e9)"},
        {R"("\u0041\u00DF")", "A\xC3\x9F", R"(\u0041\u00DF)"},
        {R"("\u20ac")", "\xE2\x82\xAC", R"(\u20ac)"},
        {R"("\b\f\n\r\t\"\\")", "\b\f\n\r\t\"\\", R"(\b\f\n\r\t\"\\)"},
        {R"("\u0000x")", std::string("\0x", 2), R"(\u0000x)"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        JSONNode node = OrderedJSON::parse(c.json);
        ASSERT_NE(node.stringNode(), nullptr) << c.json;
        EXPECT_EQ(node.stringNode()->text, c.decoded) << c.json;
        EXPECT_EQ(node.stringNode()->raw, c.raw) << c.json;
    }
}

// Members and elements go one per line at one more indent unit, keys take ": ", empty containers
// stay "{}", and nothing follows the final brace.
TEST(OrderedJSONTest, PrintsTheDocumentedLayout) {
    JSONNode node = OrderedJSON::parse(R"({"a":1,"b":[true,null],"c":{}})");
    EXPECT_EQ(OrderedJSON::serialize(node, "  "),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": [\n"
              "    true,\n"
              "    null\n"
              "  ],\n"
              "  \"c\": {}\n"
              "}");
    EXPECT_EQ(OrderedJSON::serialize(node, "\t"), "{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue,\n\t\tnull\n\t],\n\t\"c\": {}\n}");
}

// The compact input and the one with tabs, CR LF and a trailing line break must print identically,
// so only whitespace is ever lost.
TEST(OrderedJSONTest, KeepsMemberOrderAndRawTextAcrossLayouts) {
    // One line, tabs, CR LF: only whitespace and layout change.
    const char* inputs[] = {
        R"({"b":"\u00e9","a":1.50,"z":{"y":[1,2E+3,"\/"],"x":-0}})",
        "{\r\n\t\"b\": \"\\u00e9\",\r\n\t\"a\": 1.50,\r\n\t\"z\": {\"y\": [1, 2E+3, \"\\/\"], \"x\": -0}\r\n}\r\n",
    };
    for (const char* input : inputs) {
        EXPECT_EQ(reprint(input),
                  "{\n  \"b\": \"\\u00e9\",\n  \"a\": 1.50,\n  \"z\": {\n    \"y\": [\n      1,\n      2E+3,\n"
                  "      \"\\/\"\n    ],\n    \"x\": -0\n  }\n}");
    }
    // Members come back in document order b, a, z, not sorted.
    JSONNode node = OrderedJSON::parse(inputs[0]);
    const auto& members = *node.objectMembers();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].key, "b");
    EXPECT_EQ(members[1].key, "a");
    EXPECT_EQ(members[2].key, "z");
    // Reading the printed text again gives the same tree, raw texts included.
    EXPECT_EQ(OrderedJSON::parse(reprint(inputs[0])), node);
}

TEST(OrderedJSONTest, KeysKeepTheirRawTextAndCompareDecoded) {
    JSONNode node = OrderedJSON::parse(R"({"\u0068ooks":{"a\/b":1}})");
    const auto& members = *node.objectMembers();
    EXPECT_EQ(members[0].key, "hooks");
    EXPECT_EQ(members[0].rawKey, R"(\u0068ooks)");
    ASSERT_NE(valueFor(members, "hooks"), nullptr);
    EXPECT_EQ(valueFor(members, "nope"), nullptr);
    EXPECT_EQ(reprint(R"({"\u0068ooks":{"a\/b":1}})"), "{\n  \"\\u0068ooks\": {\n    \"a\\/b\": 1\n  }\n}");
}

TEST(OrderedJSONTest, EscapesOnlyWhatJSONRequires) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"plain / slash", "plain / slash"},
        {"\"q\" \\", "\\\"q\\\" \\\\"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {"\x1f", "\\u001f"},
        {"\x1b", "\\u001b"},
        {std::string("\0", 1), "\\u0000"},
        {"\x7f", "\x7f"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(OrderedJSON::escape(c.text), c.escaped);

    // Program-built strings and keys are escaped when printed.
    std::vector<JSONMember> members;
    members.emplace_back("k\"ey", JSONNode::string("a/b\x1f"));
    EXPECT_EQ(OrderedJSON::serialize(JSONNode::object(members), "  "), "{\n  \"k\\\"ey\": \"a/b\\u001f\"\n}");
}

TEST(OrderedJSONTest, NodeAccessors) {
    // Each accessor answers nullptr or nullopt for a node of another kind, e.g. objectMembers on
    // an array and stringValue on a number.
    JSONNode node = OrderedJSON::parse(R"({"s":"x","a":[1],"n":2,"t":true,"z":null})");
    const auto& m = *node.objectMembers();
    EXPECT_EQ(valueFor(m, "s")->stringValue(), "x");
    EXPECT_EQ(valueFor(m, "a")->arrayElements()->size(), 1u);
    EXPECT_EQ(valueFor(m, "a")->objectMembers(), nullptr);
    EXPECT_EQ(valueFor(m, "n")->stringValue(), std::nullopt);
    EXPECT_EQ(valueFor(m, "t")->boolValue(), true);
    EXPECT_EQ(valueFor(m, "z")->kind(), JSONNode::Kind::null);
    // Raw text takes part in equality; a program-built string has none.
    EXPECT_NE(OrderedJSON::parse(R"("x")"), JSONNode::string("x"));
    EXPECT_EQ(OrderedJSON::parse(R"("x")"), JSONNode::string("x", "x"));
}

// OrderedJSON::maxDepth is 256: exactly 256 nested arrays parse.
TEST(OrderedJSONTest, NestingLimit) {
    const std::string ok = std::string(256, '[') + std::string(256, ']');
    EXPECT_NO_THROW(OrderedJSON::parse(ok));
    const std::string tooDeep = std::string(257, '[') + std::string(257, ']');
    try {
        OrderedJSON::parse(tooDeep);
        FAIL() << "257 levels were accepted";
    } catch (const JSONParseError& error) {
        // Column 257 is the opening bracket that would be the 257th level.
        EXPECT_EQ(error, JSONParseError(1, 257, "Nesting too deep"));
    }
    // A scalar at depth 256 is refused too.
    EXPECT_THROW(OrderedJSON::parse(std::string(256, '[') + "1" + std::string(256, ']')), JSONParseError);
    // Far deeper input fails the same way instead of exhausting the stack.
    EXPECT_THROW(OrderedJSON::parse(std::string(1'000'000, '[')), JSONParseError);
    EXPECT_THROW(OrderedJSON::parse(std::string(500'000, '{') ), JSONParseError);
}

// Expected outcome of one bad document: 1-based line, byte column and the fixed message.
struct ErrorCase {
    std::string text;
    int line;
    int column;
    std::string message;
};

TEST(OrderedJSONTest, ErrorsNameLineColumnAndFixedMessage) {
    const ErrorCase cases[] = {
        {"", 1, 1, "Unexpected end of input"},
        {"  \n ", 2, 2, "Unexpected end of input"},
        {"\xEF\xBB\xBF{}", 1, 1, "Byte-order mark is not valid JSON"},
        {"\xEF\xBB\xBF", 1, 1, "Byte-order mark is not valid JSON"},
        {"{} x", 1, 4, "Unexpected content after the top-level value"},
        {"nulls", 1, 5, "Unexpected content after the top-level value"},
        {"01", 1, 2, "Unexpected content after the top-level value"},
        {"@", 1, 1, "Unexpected character"},
        {"+1", 1, 1, "Unexpected character"},
        {".5", 1, 1, "Unexpected character"},
        {"[1,]", 1, 4, "Unexpected character"},
        {"tru", 1, 1, "Invalid literal"},
        {"[nul]", 1, 2, "Invalid literal"},
        {"falsy", 1, 1, "Invalid literal"},
        {"{\"a\":1,}", 1, 8, "Expected a string key"},
        {"{1:2}", 1, 2, "Expected a string key"},
        {"{\"a\":1,", 1, 8, "Expected a string key"},
        {"{\"a\":1,\"a\":2}", 1, 11, "Duplicate key \"a\""},
        {"{\"a\":1,\"\\u0061\":2}", 1, 16, "Duplicate key \"a\""},
        {"{\n  \"a\" 1}", 2, 7, "Expected ':'"},
        {"{\"a\"", 1, 5, "Expected ':'"},
        {"{\"a\":1 \"b\":2}", 1, 8, "Expected ',' or '}'"},
        {"{\"a\":1", 1, 7, "Expected ',' or '}'"},
        {"[1 2]", 1, 4, "Expected ',' or ']'"},
        {"[1", 1, 3, "Expected ',' or ']'"},
        {"\"abc", 1, 5, "Unterminated string"},
        {"\"a\tb\"", 1, 3, "Unescaped control character in string"},
        {"\"a\nb\"", 1, 3, "Unescaped control character in string"},
        {"\"\\", 1, 3, "Unterminated escape"},
        {"\"\\x\"", 1, 4, "Invalid escape"},
        {"\"\\u12", 1, 4, "Truncated \\u escape"},
        {"\"\\u12G4\"", 1, 6, "Invalid \\u escape"},
        {"\"\\ude00\"", 1, 8, "Invalid code point"},
        {"\"\\ud83d\"", 1, 8, "Unpaired surrogate"},
        {"\"\\ud83dx\"", 1, 8, "Unpaired surrogate"},
        {"\"\\ud83d\\n\"", 1, 10, "Unpaired surrogate"},
        {"\"\\ud83d\\u0041\"", 1, 14, "Unpaired surrogate"},
        {"\"\\ud83d\\ud83d\"", 1, 14, "Unpaired surrogate"},
        {"-", 1, 2, "Invalid number"},
        {"-a", 1, 2, "Invalid number"},
        {"1.", 1, 3, "Invalid number"},
        {"1e", 1, 3, "Invalid number"},
        {"1e+", 1, 4, "Invalid number"},
        {"[1.x]", 1, 4, "Invalid number"},
        {"{\r\n\"a\": tru}", 2, 6, "Invalid literal"},
        {"[\n\n  \xC3\xA9]", 3, 3, "Unexpected character"},
    };
    // ADD_FAILURE rather than FAIL keeps the loop going, so one accepted case does not hide the
    // rest.
    for (const auto& c : cases) {
        try {
            OrderedJSON::parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const JSONParseError& error) {
            // JSONParseError equality compares line, column and message only; description() is
            // printed just to show what was actually produced.
            EXPECT_EQ(error, JSONParseError(c.line, c.column, c.message)) << c.text << " gave " << error.description();
        }
    }
}

TEST(OrderedJSONTest, ErrorDescription) {
    // description() and what() return the same "line L, column C: message" text built by the
    // constructor.
    JSONParseError error(3, 14, "Expected ':'");
    EXPECT_EQ(error.description(), "line 3, column 14: Expected ':'");
    EXPECT_STREQ(error.what(), "line 3, column 14: Expected ':'");
}

}  // namespace
}  // namespace harkwell
