/*
 * Checks the scanner against nlohmann::json::parse. A payload mixing scalars, nested containers,
 * repeated keys and boundary numbers must give the same kept members with the same number kinds.
 * Texts that are not an object, or not JSON at all, must give their shape and leave members null.
 */
#include "core/capture/PayloadScanner.h"

#include <gtest/gtest.h>

using namespace harkwell;
using nlohmann::json;

// The kept members carry the values and number kinds a full parse gives,
// with nested containers reduced to empty arrays.
TEST(PayloadScanner, KeepsTopLevelScalarsAsTheParserReadsThem) {
    // Repeated keys d and e test that the last value wins; the numbers sit at and just past the
    // 64-bit integer limits.
    const std::string text =
        R"({"s":"x\ud83d\ude00\u0000y","neg0":-0,"f":1.5,"tiny":1e-400,"t":true,"n":null,)"
        R"("o":{"k":"v"},"a":[1,{"b":2}],"u":18446744073709551615,"big":18446744073709551616,)"
        R"("i":-9223372036854775808,"small":-9223372036854775809,"d":1,"d":"again","e":[],"e":false})";
    json members;
    ASSERT_EQ(PayloadScanner::scan(text, members), PayloadScanner::Shape::object);

    json expected = json::parse(text);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it->is_structured()) *it = json::array();
    }
    EXPECT_EQ(members, expected);
    for (auto it = members.begin(); it != members.end(); ++it) {
        // json equality counts an integer and a float of equal value as equal, so the kinds are
        // compared one by one.
        EXPECT_EQ(it->type(), expected[it.key()].type()) << it.key();
    }
    // Seven bytes, because the escaped NUL stays inside the string; the length constructor keeps
    // it.
    EXPECT_EQ(members["s"].get<std::string>(), std::string("x\xf0\x9f\x98\x80\0y", 7));
    EXPECT_TRUE(members["u"].is_number_unsigned());
    EXPECT_TRUE(members["big"].is_number_float());
    EXPECT_TRUE(members["neg0"].is_number_integer());
    EXPECT_EQ(members["d"], "again");
    EXPECT_EQ(members["e"], false);
}

TEST(PayloadScanner, OtherShapesKeepNothing) {
    struct Row { std::string text; PayloadScanner::Shape shape; };
    const Row rows[] = {
        {"[1,2]", PayloadScanner::Shape::otherValue},
        {"\"x\"", PayloadScanner::Shape::otherValue},
        {"{\"a\":1} x", PayloadScanner::Shape::invalid},
        {"{\"a\":1", PayloadScanner::Shape::invalid},
        {"", PayloadScanner::Shape::invalid},
    };
    for (const Row& row : rows) {
        // Starting as an object shows that scan resets members to null rather than leaving it
        // untouched.
        json members = json::object();
        EXPECT_EQ(PayloadScanner::scan(row.text, members), row.shape) << row.text;
        EXPECT_TRUE(members.is_null()) << row.text;
    }
}
