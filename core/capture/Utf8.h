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

// Outside text (a folder name, an editor's name) as it may be shown inside
// our own texts: the bidirectional controls that reorder text (embeddings,
// overrides, isolates) and the paragraph and line separators (which would end
// the isolate below) are dropped, so a folder named "evil<U+202E>gnp.exe"
// cannot read as "evilexe.png"; and text that holds right-to-left letters is
// wrapped in an isolate (U+2068 ... U+2069), so its direction never carries
// into the fixed text around it. Any other text comes back unchanged, invalid
// bytes included. Every place that shows or sends outside text uses it.
std::string isolateOutsideText(std::string_view text);

// Appends the UTF-8 form of one Unicode scalar.
void appendUtf8(std::string& out, char32_t scalar);

// The value of one hexadecimal digit, or -1.
int hexDigitValue(unsigned char c);

}  // namespace harkwell
