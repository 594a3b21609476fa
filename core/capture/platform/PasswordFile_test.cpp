/*
 * Tests the password-file reader. A table of single lines checks which lines give a home for which
 * uid. A temporary file checks that the whole-file lookup skips comments, blank lines and NIS
 * lines, takes the first entry of a uid, and reads an unterminated last line.
 */
#include "core/capture/platform/PasswordFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/capture/TempFolder_test.h"

using namespace harkwell;
using harkwell::testing::TempFolder;

TEST(PasswordFile, LineGivesTheHomeOfItsUidOnly) {
    struct Row {
        std::string line;
        uint32_t uid;
        std::optional<std::string> home;
    };
    // "nohome:x:7:7::" has exactly five colons, so its home is the empty text after the fifth and
    // not nullopt; "short:x:7:7" stops before the home field and gives nullopt.
    const Row rows[] = {
        {"al:x:1000:1000:Al,,,:/home/al:/bin/bash\n", 1000, "/home/al"},
        {"al:x:1000:1000:Al,,,:/home/al:/bin/bash", 1000, "/home/al"},
        {"al:x:1000:1000:Al,,,:/home/al:/bin/bash", 100, std::nullopt},
        {"al:x:1000:1000:Al,,,:/home/al:/bin/bash", 10000, std::nullopt},
        {"root:x:0:0:root:/root:/bin/bash", 0, "/root"},
        {"nohome:x:7:7::", 7, ""},
        {"noshell:x:7:7::/srv/noshell", 7, "/srv/noshell"},
        {"short:x:7:7", 7, std::nullopt},
        {"short:x:7", 7, std::nullopt},
        {"rel:x:7:7::relative/home:/bin/sh", 7, "relative/home"},
        {"", 0, std::nullopt},
        {"\n", 0, std::nullopt},
        {"# root:x:0:0:root:/root:/bin/bash", 0, std::nullopt},
        // NIS compatibility lines name other sources, not local accounts.
        {"+::0:0::/plus:", 0, std::nullopt},
        {"-al:x:1000:1000::/home/al:", 1000, std::nullopt},
        {"odd:x::0::/empty-uid:", 0, std::nullopt},
        {"odd:x:+7:7::/signed:", 7, std::nullopt},
        {"odd:x:-7:7::/signed:", 7, std::nullopt},
        {"odd:x: 7:7::/spaced:", 7, std::nullopt},
        {"odd:x:7a:7::/suffix:", 7, std::nullopt},
        // 2^32 + 7 must not wrap around to 7.
        {"big:x:4294967303:7::/wrapped:", 7, std::nullopt},
        {"max:x:4294967295:7::/max:", 4294967295u, "/max"},
    };
    for (const Row& row : rows) {
        auto home = passwordLineHome(row.line, row.uid);
        // The view is copied into a string, so a found home and an absent one are both compared
        // with row.home in one expression.
        EXPECT_EQ(home ? std::optional<std::string>(*home) : std::nullopt, row.home) << row.line;
    }
}

TEST(PasswordFile, FileGivesTheFirstEntryOfTheUid) {
    TempFolder folder;
    const std::string file = folder / "passwd";
    // "al" and "al-again" share uid 1000, so the lookup must stop at the first of them; the
    // comment, the blank line and the "+::::::" line before them must be skipped on the way.
    std::ofstream(file) << "# local accounts\n"
                           "root:x:0:0:root:/root:/bin/bash\n"
                           "\n"
                           "+::::::\n"
                           "al:x:1000:1000:Al:/home/al:/bin/bash\n"
                           "al-again:x:1000:1000::/home/al-again:/bin/bash\n"
                           "last:x:1001:1001::/home/last";  // no final line feed
    EXPECT_EQ(passwordFileHome(file, 0), "/root");
    EXPECT_EQ(passwordFileHome(file, 1000), "/home/al");
    // The entry for 1001 is on the last line, which has no line feed.
    EXPECT_EQ(passwordFileHome(file, 1001), "/home/last");
    // A uid with no entry gives "" and not an error.
    EXPECT_EQ(passwordFileHome(file, 1002), "");
    EXPECT_EQ(passwordFileHome(folder / "missing", 0), "");
    // A missing file and a folder path both give "".
    EXPECT_EQ(passwordFileHome(folder.path(), 0), "");  // a folder reads as nothing
}
