// The plain atomic write: what ends up at the destination, with which mode,
// and that nothing of a failed write stays behind or replaces what it must not.

#include "core/capture/AtomicWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Reads the file as raw bytes. A file that cannot be opened reads as "", the same as an empty
// file.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Entry names come in the directory's own order, so a whole-vector comparison is only sound when
// one entry is expected.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Sets the umask for one test and puts the old one back.
struct Umask {
    // umask returns the previous mask. The destructor restores it when each loop iteration ends.
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }
    mode_t saved;
};

TEST(AtomicWrite, NewAndReplacedFilesGetTheirTextAndModeWhateverTheUmask) {
    TempFolder folder;
    const std::string file = folder / "settings.json";
    struct Case {
        mode_t mask;
        mode_t mode;
        std::string text;
    };
    // Each mask would strip bits from its mode: 077 clears 0044 from 0644, and 0777 clears
    // everything. The checks pass only if the mode is applied regardless of the umask. All three
    // cases write the same path, so the second and third replace an existing file, and the last
    // writes empty text.
    for (const Case& c : {Case{0, 0600, "{}"}, Case{077, 0644, "{\"a\":1}\n"}, Case{0777, 0640, ""}}) {
        SCOPED_TRACE(c.text);
        Umask umask(c.mask);
        writeFileAtomically(c.text, file, c.mode);
        EXPECT_EQ(contentOf(file), c.text);
        EXPECT_EQ(testing::modeOf(file), c.mode);
        // Only the destination may remain after each write.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"settings.json"});  // no temporary file left
    }
}

TEST(AtomicWrite, SomethingOtherThanAFileIsNeverReplaced) {
    TempFolder folder;
    const std::string pipe = folder / "pipe";
    // A pipe and a folder sit where a file would be. Each must raise NotRegularFileError carrying
    // the path and its type.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ::mkdir((folder / "folder").c_str(), 0700);
    for (const auto& [path, type] : {std::pair{pipe, FileType::namedPipe}, std::pair{folder / "folder", FileType::directory}}) {
        try {
            writeFileAtomically("x", path, 0600);
            // Reached only when nothing was thrown. Any other exception type escapes and fails the
            // test.
            ADD_FAILURE() << path << " was replaced";
        } catch (const NotRegularFileError& error) {
            EXPECT_EQ(error.type(), type);
            EXPECT_EQ(error.path(), path);
        }
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    // Two entries: the pipe and the folder, with no temporary beside them.
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

TEST(AtomicWrite, AFailedWriteOrPlacementLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string file = folder / "settings.json";
    // The file holds "old" so the failed attempts below can be shown to leave it untouched.
    writeFileAtomically("old", file, 0600);

    try {
        // The parent folder does not exist, so the failure comes while writing the temporary,
        // before any placement.
        writeFileAtomically("new", folder / "missing/settings.json", 0600);
        ADD_FAILURE() << "a file was written into a missing folder";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.operation(), "write");
        EXPECT_EQ(error.errnoValue(), ENOENT);
    }
    try {
        // The fourth argument replaces the placement step. It receives the temporary and
        // destination paths and returns an errno value, which is reported as a "rename" error on
        // the destination.
        writeFileAtomically("new", file, 0600, [](const std::string&, const std::string&) { return EXDEV; });
        ADD_FAILURE() << "a failed placement was reported as success";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.operation(), "rename");
        EXPECT_EQ(error.path(), file);
        EXPECT_EQ(error.errnoValue(), EXDEV);
    }
    // What the placement throws reaches the caller as it is.
    std::string seen;
    // The placement throws here. The exception must reach the test unchanged, the destination must
    // keep "old", and the temporary must still be removed.
    EXPECT_THROW(writeFileAtomically("new", file, 0600,
                                     [&](const std::string& temporary, const std::string&) -> int {
                                         seen = contentOf(temporary);
                                         throw std::logic_error("changed meanwhile");
                                     }),
                 std::logic_error);
    EXPECT_EQ(seen, "new");  // the copy was complete before it was offered
    EXPECT_EQ(contentOf(file), "old");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"settings.json"});
}

TEST(AtomicWrite, ANewFileIsNeverOneThatAlreadyExists) {
    TempFolder folder;
    const std::string file = folder / "backup", link = folder / "link";
    // writeNewFile reports through its return value, 0 on success or an errno value, instead of
    // throwing.
    EXPECT_EQ(writeNewFile(file, "first", 0640), 0);
    EXPECT_EQ(testing::modeOf(file), 0640u);
    EXPECT_EQ(writeNewFile(file, "second", 0600), EEXIST);
    // Nor is a symbolic link followed to create its target.
    ASSERT_EQ(::symlink((folder / "target").c_str(), link.c_str()), 0);
    // The link dangles, yet it counts as existing, so its target is never created.
    EXPECT_EQ(writeNewFile(link, "x", 0600), EEXIST);
    EXPECT_FALSE(testing::exists(folder / "target"));
    EXPECT_EQ(contentOf(file), "first");
}

}  // namespace
}  // namespace harkwell
