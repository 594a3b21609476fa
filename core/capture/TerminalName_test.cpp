/*
 * Checks sanitize against a list of names that must pass unchanged and a list that must be
 * dropped, covering both length limits, capitals, spaces, slashes, path steps, non-ASCII bytes and
 * a missing name.
 */
#include "core/capture/TerminalName.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

TEST(ControllingTerminal, SanitizeKeepsOnlyValidNamesUnchanged) {
    const char* valid[] = {"ttys003", "tty1", "ttyabcdefghijklm" /* 16 bytes */, "ttyp0",
                           "pts/0", "pts/17", "pts/1234567890" /* 10 digits */};
    for (const char* name : valid) {
        EXPECT_EQ(ControllingTerminal::sanitize(std::string(name)), std::string(name)) << name;
    }
    // "ttyS0" and "PTS/1" fail on case, "pts/1/" and "pts/../tty1" on a character after the
    // prefix, and 17 bytes or 11 digits fail on length.
    const char* invalid[] = {"",          "tty",       "ttyabcdefghijklmn" /* 17 bytes */,
                             "ttyS0",     "/dev/ttys003", "console",  "xtty1",
                             "tty 1",     "tty/1",     "tty-1",      "ttys003 ",
                             "tty\xC3\xA9", "pts",     "pts/",       "pts/12345678901",
                             "pts/1a",    "pts/-1",    "pts/ 1",     "PTS/1",
                             "pts/1/",    "../pts/1",  "pts/../tty1"};
    for (const char* name : invalid) {
        EXPECT_EQ(ControllingTerminal::sanitize(std::string(name)), std::nullopt) << name;
    }
    EXPECT_EQ(ControllingTerminal::sanitize(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace harkwell
