// The hook program as it ships: a static program that needs nothing from the
// machine's shared libraries. It runs here inside a bare chroot holding only
// itself and a password file, which also lets a test give it an account
// record without touching the machine's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "hook/HookRunner_test.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
namespace fs = std::filesystem;

TEST(HookStatic, ProgramHasNoDynamicLoader) {
    std::ifstream file(hookBinary(), std::ios::binary);
    Elf64_Ehdr header{};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(&header), sizeof header));
    ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(header.e_ident), 4), std::string_view(ELFMAG, 4));
    ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
        ASSERT_TRUE(file.read(reinterpret_cast<char*>(&segment), sizeof segment));
        EXPECT_NE(segment.p_type, static_cast<Elf64_Word>(PT_INTERP)) << "the hook asks for a dynamic loader";
    }
}

// A folder to chroot into: the hook at /harkwell-hook and /etc/passwd.
class BareRoot {
public:
    explicit BareRoot(const std::string& passwd) {
        ::chmod(folder.path().c_str(), 0755);  // other users must reach the hook
        fs::create_directories(folder / "etc");
        std::ofstream(folder / "etc/passwd") << passwd;
        fs::copy_file(hookBinary(), folder / "harkwell-hook");
        ::chmod((folder / "harkwell-hook").c_str(), 0755);
    }

    // A folder inside, owned by `uid`.
    void makeHome(const std::string& path, uid_t uid) {
        fs::create_directories(folder / path);
        ::chown((folder / path).c_str(), uid, uid);
    }

    // Runs the hook in the root as `uid`, with no --home option.
    HookRun runAs(uid_t uid, std::vector<std::string> environment) {
        HookOptions options = withInput(postToolUse("in-a-bare-root"));
        options.environment = std::move(environment);
        std::string ids = std::to_string(uid) + ":" + std::to_string(uid);
        options.launcher = {"/usr/sbin/chroot", "--userspec=" + ids, folder.path()};
        options.hookPath = "/harkwell-hook";
        return runHook({"claude-code"}, options);
    }

    // Events spooled in the data folder under `home`, a path inside the root,
    // taken out of it. The folder is the account's, not this test's: its
    // lines are read as they stand rather than drained.
    std::vector<AgentEvent> eventsUnder(const std::string& home) {
        HarkwellPaths paths(folder.path() + home + "/.local/share/Harkwell");
        std::vector<AgentEvent> events;
        std::string lines = readFile(paths.activeSpoolFile());
        ::unlink(paths.activeSpoolFile().c_str());
        for (size_t start = 0, end; start < lines.size(); start = end + 1) {
            end = std::min(lines.find('\n', start), lines.size());
            events.push_back(EventCoding::decodeLine(std::string_view(lines).substr(start, end - start)));
        }
        return events;
    }

    // Every path in the root, relative to it.
    std::vector<std::string> contents() const {
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            paths.push_back(fs::relative(entry.path(), folder.path()).string());
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    TempFolder folder;
};

// Whether this process may chroot at all (root, and a container that grants it).
bool canChroot() {
    if (::geteuid() != 0 || ::access("/usr/sbin/chroot", X_OK) != 0) return false;
    const char* argv[] = {"/usr/sbin/chroot", "/", "/bin/true", nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class HookHomeFallback : public ::testing::Test {
protected:
    void SetUp() override {
        if (!canChroot()) GTEST_SKIP() << "chroot is not permitted here (needs root)";
    }
};

// Without an absolute $HOME the data folder comes from the current user's
// entry in the local password file, read without the C library's modules.
TEST_F(HookHomeFallback, HomeComesFromTheLocalPasswordFile) {
    BareRoot root("# accounts\n"
                  "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                  "root:x:0:0:root:/home/root-home:/bin/sh\n"
                  "other:x:42:42::/home/other:/bin/sh\n"
                  "dev:x:4242:4242:Dev,,,:/home/dev/:/bin/bash\n"
                  "dev-again:x:4242:4242::/home/dev-again:/bin/bash\n");
    root.makeHome("home/root-home", 0);
    root.makeHome("home/dev", 4242);
    struct Row {
        uid_t uid;
        std::vector<std::string> environment;
        std::string home;
    };
    const Row rows[] = {
        {0, {"PATH=/usr/bin:/bin"}, "/home/root-home"},
        {0, {"PATH=/usr/bin:/bin", "HOME=relative/home"}, "/home/root-home"},
        {0, {"PATH=/usr/bin:/bin", "HOME="}, "/home/root-home"},
        {4242, {"PATH=/usr/bin:/bin", "HOME=~"}, "/home/dev"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("uid " + std::to_string(row.uid) + ", " + row.environment.back());
        HookRun run = root.runAs(row.uid, row.environment);
        EXPECT_TRUE(run.exitedWithZero()) << run.waitStatus;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        auto events = root.eventsUnder(row.home);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].sessionID, "in-a-bare-root");
        EXPECT_FALSE(exists(root.folder / (row.home.substr(1) + "/.local/share/Harkwell/logs")));
    }
}

// No entry for the user: the home is unknown, as with the C library's lookup
// elsewhere, and "/" stands in for it. Where that cannot be written, nothing
// is, and the run still ends quietly.
TEST_F(HookHomeFallback, NoEntryLeavesTheHomeUnknown) {
    BareRoot root("other:x:42:42::/home/other:/bin/sh\n");
    root.makeHome("home/other", 42);
    const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=relative"};

    HookRun run = root.runAs(4242, environment);
    EXPECT_TRUE(run.exitedWithZero()) << run.waitStatus;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(root.contents(), (std::vector<std::string>{"etc", "etc/passwd", "harkwell-hook", "home", "home/other"}));

    run = root.runAs(0, environment);
    EXPECT_TRUE(run.exitedWithZero()) << run.waitStatus;
    EXPECT_EQ(root.eventsUnder("").size(), 1u);
    EXPECT_TRUE(root.eventsUnder("/home/other").empty());
}

}  // namespace
}  // namespace harkwell
