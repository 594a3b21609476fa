#pragma once
// Text read back from the database is shown and decoded as UTF-8; bytes that
// are not valid UTF-8 become U+FFFD instead of failing the read.

#include <string>
#include <string_view>

namespace harkwell {

// `bytes` with every maximal invalid UTF-8 subsequence replaced by U+FFFD.
std::string repairUtf8(std::string_view bytes);

}  // namespace harkwell
