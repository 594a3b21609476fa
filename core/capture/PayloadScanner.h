#pragma once
// One pass over a hook payload that checks the whole text is JSON and keeps
// only the top-level members the normalizer could ever read. A full DOM parse
// copies every byte of the (up to 1 MiB) tool input and output that the hook
// then throws away; this scanner validates those values without storing them.
//
// It accepts exactly what nlohmann::json::parse accepts: RFC 8259 grammar,
// strictly valid UTF-8 in strings, \u escapes only as valid scalars or
// surrogate pairs ("\u0000" included), only finite numbers (1e400 is
// rejected), one UTF-8 byte order mark only as the very first bytes, any
// nesting depth, no raw NUL anywhere.

#include <string_view>

#include <nlohmann/json.hpp>

namespace harkwell::PayloadScanner {

enum class Shape {
    object,      // valid JSON whose top-level value is an object
    otherValue,  // valid JSON whose top-level value is not an object
    invalid,     // not one valid JSON text
};

// Scans `text`. For Shape::object, `members` becomes an object holding the
// top-level members whose values are strings, numbers, booleans or null, with
// the values nlohmann::json::parse gives them; a member whose value is an
// object or array holds an empty array instead, so it never reads as a string.
// When a key repeats, its last value wins. For the other shapes `members` is
// left null. Throws only std::bad_alloc; never recurses per nesting level.
Shape scan(std::string_view text, nlohmann::json& members);

}  // namespace harkwell::PayloadScanner
