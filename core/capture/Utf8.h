#pragma once
// UTF-8 helpers shared by everything that reads outside bytes: process names,
// child-process output, database text, settings files and JSON escapes.

#include <string>
#include <string_view>

namespace harkwell {

// `bytes` with every maximal invalid UTF-8 subsequence replaced by U+FFFD
// (overlong forms, surrogates and anything above U+10FFFF are invalid).
std::string repairUtf8(std::string_view bytes);

// True when `bytes` is strict UTF-8 by the same rules.
bool isValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of one Unicode scalar.
void appendUtf8(std::string& out, char32_t scalar);

// The value of one hexadecimal digit, or -1.
int hexDigitValue(unsigned char c);

}  // namespace harkwell
