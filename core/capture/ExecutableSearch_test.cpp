// Looking programs up by name: only absolute folders of the search path, only
// regular files the user may run, the first folder that has one wins.

#include "core/capture/ExecutableSearch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"

namespace harkwell {
namespace {

using testing::TempFolder;

void writeProgram(const std::string& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), mode);
}

// Sets $PATH for one test and puts the old value back.
class SearchPathVariable {
public:
    SearchPathVariable() {
        if (const char* value = std::getenv("PATH")) saved_ = value;
    }
    ~SearchPathVariable() {
        if (saved_) ::setenv("PATH", saved_->c_str(), 1);
        else ::unsetenv("PATH");
    }

private:
    std::optional<std::string> saved_;
};

TEST(ExecutableSearch, OnlyRegularFilesTheUserMayRunAreExecutables) {
    TempFolder folder;
    ::mkdir((folder / "claude").c_str(), 0755);  // a folder with search permission
    writeProgram(folder / "plain", 0644);
    writeProgram(folder / "program", 0755);
    EXPECT_FALSE(ExecutableSearch::isExecutableFile(folder / "claude"));
    EXPECT_FALSE(ExecutableSearch::isExecutableFile(folder / "plain"));
    EXPECT_FALSE(ExecutableSearch::isExecutableFile(folder / "missing"));
    EXPECT_TRUE(ExecutableSearch::isExecutableFile(folder / "program"));
}

TEST(ExecutableSearch, TheSearchPathDropsEmptyEntries) {
    SearchPathVariable restore;
    ::unsetenv("PATH");
    EXPECT_TRUE(ExecutableSearch::environmentSearchPath().empty());
    ::setenv("PATH", ":/a::/b:", 1);
    EXPECT_EQ(ExecutableSearch::environmentSearchPath(), (std::vector<std::string>{"/a", "/b"}));
    ::setenv("PATH", "relative:/c", 1);
    EXPECT_EQ(ExecutableSearch::environmentSearchPath(), (std::vector<std::string>{"relative", "/c"}));
}

TEST(ExecutableSearch, TheFirstAbsoluteFolderWithTheProgramWins) {
    TempFolder folder;
    for (const char* name : {"first", "second", "relative"}) ::mkdir((folder / name).c_str(), 0755);
    writeProgram(folder / "second/tool", 0755);
    EXPECT_EQ(ExecutableSearch::findOnSearchPath("tool", {folder / "first", folder / "second"}), folder / "second/tool");
    writeProgram(folder / "first/tool", 0755);
    EXPECT_EQ(ExecutableSearch::findOnSearchPath("tool", {folder / "first", folder / "second"}), folder / "first/tool");

    // A relative entry names whatever folder the program stands in: never searched.
    writeProgram(folder / "relative/other", 0755);
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(ExecutableSearch::findOnSearchPath("other", {"relative", "./relative"}), std::nullopt);
    std::filesystem::current_path(before);
    EXPECT_EQ(ExecutableSearch::findOnSearchPath("tool", {}), std::nullopt);
}

}  // namespace
}  // namespace harkwell
