#pragma once
// Reads home folders straight from a password file (passwd(5): one
// "name:password:uid:gid:gecos:home:shell" line per account), with no help
// from the C library's account modules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harkwell {

// The home field of `line` when it is an entry for `uid`. Blank lines,
// comments, NIS "+"/"-" lines, lines that end before the home field and
// lines whose uid is not a plain decimal number are no entry.
std::optional<std::string_view> passwordLineHome(std::string_view line, uint32_t uid);

// The home field of the first entry for `uid` in the password file `file`, as
// the C library's own file lookup takes the first; "" when there is none or
// the file cannot be read.
std::string passwordFileHome(const std::string& file, uint32_t uid);

}  // namespace harkwell
