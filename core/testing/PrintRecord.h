#pragma once
// The pieces the printers of every layer build their texts from: records as
// "Name{field: value, ...}", dates as the event dialect writes them, JSON
// records in their own dialect.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/capture/Date.h"
#include "core/capture/EventCoding.h"

namespace harkwell::printing {

// A value inside a record: dates as ISO 8601 text, the rest as GoogleTest
// prints it (strings quoted and escaped, "(nullopt)", "{ 1, 2 }").
inline std::string shown(Date date) { return EventCoding::formatTimestamp(date); }
inline std::string shown(const std::optional<Date>& date) { return date ? shown(*date) : "(nullopt)"; }
template <class T> std::string shown(const T& value) { return ::testing::PrintToString(value); }

// Prints "Name{first: 1, second: "two"}", one field per call.
class Record {
public:
    Record(std::ostream* os, std::string_view name) : os_(os) { *os_ << name << '{'; }
    ~Record() { *os_ << '}'; }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    template <class T> Record& operator()(std::string_view field, const T& value) {
        *os_ << (first_ ? "" : ", ") << field << ": " << shown(value);
        first_ = false;
        return *this;
    }

private:
    std::ostream* os_;
    bool first_ = true;
};

// A record's own JSON; a value the dialect cannot write says so instead.
template <class Encode> void printJSON(std::ostream* os, Encode encode) {
    try {
        *os << EventCoding::dump(encode());
    } catch (const std::exception& error) {
        *os << "(not encodable: " << error.what() << ")";
    }
}

}  // namespace harkwell::printing
