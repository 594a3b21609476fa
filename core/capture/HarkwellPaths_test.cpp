/*
 * Checks the folder layout every Harkwell path is built from, how the user's home folder is found,
 * and how folders are created and made private. HomeVariable swaps $HOME for one scope so
 * userHomeFolder can be fed chosen values, TempFolder gives each test its own scratch folder, and
 * modeOf reads a folder's permission bits. Tests that create folders set umask 022 first, so a
 * 0700 result cannot come from the umask's default. The test that hands a folder to another user
 * runs only as root.
 */
#include "core/capture/HarkwellPaths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>

#include "core/capture/FileIO.h"
#include "core/capture/TempFolder_test.h"

using namespace harkwell;
using harkwell::testing::TempFolder;
using harkwell::testing::modeOf;

namespace {

// Sets HOME for the scope of one test and puts it back.
class HomeVariable {
public:
    // The old value and whether it existed are saved before anything changes; a null `value`
    // unsets HOME instead of setting it.
    explicit HomeVariable(const char* value) {
        const char* old = ::getenv("HOME");
        if (old) saved_ = old;
        had_ = old != nullptr;
        if (value) ::setenv("HOME", value, 1);
        else ::unsetenv("HOME");
    }
    // Restoring an unset HOME as unset, not as "", keeps one test's HOME out of the next.
    ~HomeVariable() {
        if (had_) ::setenv("HOME", saved_.c_str(), 1);
        else ::unsetenv("HOME");
    }

private:
    std::string saved_;
    // Needed beside saved_, since an empty saved_ cannot tell an unset HOME from one set to "".
    bool had_ = false;
};

}  // namespace

// Each row pairs a data folder with the prefix every path must start with: "/data/" loses its
// slash and gets it back as the separator, "/" gives "/spool" and not "//spool", and a relative
// folder stays relative. The folders need not exist, as building a path touches no file.
TEST(HarkwellPaths, LocationsUnderAnyHome) {
    struct Row { std::string home; std::string prefix; };
    for (const Row& row : {Row{"/does/not/exist", "/does/not/exist/"}, Row{"/data/", "/data/"},
                           Row{"rel/dir", "rel/dir/"}, Row{"/", "/"}}) {
        HarkwellPaths p(row.home);
        const std::string& h = row.prefix;
        EXPECT_EQ(p.spoolDirectory(), h + "spool");
        EXPECT_EQ(p.activeSpoolFile(), h + "spool/events.jsonl");
        EXPECT_EQ(p.spoolLockFile(), h + "spool/spool.lock");
        EXPECT_EQ(p.spoolSignalSocket(), h + "spool/signal.sock");
        EXPECT_EQ(p.logsDirectory(), h + "logs");
        EXPECT_EQ(p.helperLogFile(), h + "logs/helper.log");
        EXPECT_EQ(p.appLogFile(), h + "logs/app.log");
        EXPECT_EQ(p.databaseFile(), h + "Harkwell.sqlite");
        EXPECT_EQ(p.backupsDirectory(), h + "backups");
        EXPECT_EQ(p.binDirectory(), h + "bin");
        EXPECT_EQ(p.installedHelper(), h + "bin/harkwell-hook");
        EXPECT_EQ(p.editorsDirectory(), h + "editors");
        EXPECT_EQ(p.editorRequestsDirectory(), h + "editors/requests");
        EXPECT_EQ(p.appLockFile(), h + "app.lock");
    }
    EXPECT_EQ(HarkwellPaths("/a/b"), HarkwellPaths("/a/b"));
    // Equality compares the trimmed home, so a trailing "/" makes no difference.
    EXPECT_EQ(HarkwellPaths("/a/b/"), HarkwellPaths("/a/b"));
    EXPECT_FALSE(HarkwellPaths("/a/b") == HarkwellPaths("/a/c"));
}

TEST(HarkwellPaths, DefaultHomeFollowsHomeVariableWhenAbsolute) {
    {
        HomeVariable home("/home/someone");
        EXPECT_EQ(userHomeFolder(), "/home/someone");
        EXPECT_EQ(HarkwellPaths::defaultHome(), "/home/someone/.local/share/Harkwell");
        EXPECT_EQ(HarkwellPaths::standard().activeSpoolFile(),
                  "/home/someone/.local/share/Harkwell/spool/events.jsonl");
    }
    // The home folder is normalised once, where it is read: no caller ever
    // builds "/home/someone//.claude" from it.
    struct Row { const char* variable; const char* home; };
    // Repeated "/" collapse anywhere, leading ones too, and both "/" and "///" end as "/".
    for (const Row& row : {Row{"/home/someone/", "/home/someone"}, Row{"/home//someone//", "/home/someone"},
                           Row{"//home/someone", "/home/someone"}, Row{"/", "/"}, Row{"///", "/"}}) {
        HomeVariable home(row.variable);
        EXPECT_EQ(userHomeFolder(), row.home) << row.variable;
        // For home "/" the expected data folder is "/.local/share/Harkwell", so the home is
        // dropped from the expected text to avoid "//".
        EXPECT_EQ(HarkwellPaths::defaultHome(), std::string(row.home == std::string("/") ? "" : row.home) +
                                                    "/.local/share/Harkwell") << row.variable;
    }
    // Relative, empty or missing HOME: the password database decides.
    std::string fromPasswd;
    {
        // With HOME unset only the account record can answer; its result is the reference for the
        // relative and empty cases below.
        HomeVariable home(nullptr);
        fromPasswd = userHomeFolder();
    }
    // The test assumes the account running it has an absolute home folder.
    ASSERT_FALSE(fromPasswd.empty());
    EXPECT_EQ(fromPasswd.front(), '/');
    // Neither value is absolute, so each must fall back to the same answer as an unset HOME.
    for (const char* value : {"relative/home", ""}) {
        HomeVariable home(value);
        EXPECT_EQ(userHomeFolder(), fromPasswd) << value;
    }
}

TEST(HarkwellPaths, EnsureDirectoryCreatesMissingFoldersPrivately) {
    TempFolder tmp;
    ::umask(022);
    std::string target = tmp / "a/b";
    HarkwellPaths::ensureDirectory(target);
    // The missing parent "a" is created 0700 too, not only the last folder.
    EXPECT_EQ(modeOf(tmp / "a"), 0700u);
    EXPECT_EQ(modeOf(target), 0700u);
    HarkwellPaths::ensureDirectory(target);  // again: fine, unchanged
    // A trailing "/" on an existing folder is accepted and changes nothing.
    HarkwellPaths::ensureDirectory(target + "/");
    EXPECT_EQ(modeOf(target), 0700u);

    // An existing folder keeps its mode.
    ::mkdir((tmp / "open").c_str(), 0755);
    ::chmod((tmp / "open").c_str(), 0755);
    // An existing 0755 folder keeps 0755 both when named itself and when a new folder is made
    // inside it; only "inner", which is new, gets 0700.
    HarkwellPaths::ensureDirectory(tmp / "open");
    EXPECT_EQ(modeOf(tmp / "open"), 0755u);
    HarkwellPaths::ensureDirectory(tmp / "open/inner");
    EXPECT_EQ(modeOf(tmp / "open"), 0755u);
    EXPECT_EQ(modeOf(tmp / "open/inner"), 0700u);
}

TEST(HarkwellPaths, EnsureDirectoryThrowsWhenAFileIsInTheWay) {
    TempFolder tmp;
    ::mkdir((tmp / "a").c_str(), 0700);
    ::close(::open((tmp / "a/b").c_str(), O_CREAT | O_WRONLY, 0600));
    // A plain file at "a/b" makes both creating "a/b" and creating "a/b/c" below it fail, each
    // reported as "mkdir" with a nonzero errno.
    for (const std::string& target : {tmp / "a/b", tmp / "a/b/c"}) {
        try {
            HarkwellPaths::ensureDirectory(target);
            ADD_FAILURE() << "no error for " << target;
        } catch (const FileSystemError& error) {
            EXPECT_EQ(error.operation(), "mkdir");
            EXPECT_NE(error.errnoValue(), 0);
        }
    }
}

// The data, spool and log folders hold what the agents do: another user must
// not be able to read them, nor put files or links into them.
TEST(HarkwellPaths, PrivateFoldersAreMadePrivateOrRefused) {
    using Reason = UnsafePathError::Reason;
    using Links = HarkwellPaths::Links;
    // One case: the folder's starting mode (0 means none is made), which link rule to pass, and
    // either the mode it must end with or the reason it must be refused.
    struct Row {
        const char* name;
        mode_t mode;                    // of an existing folder; 0: none there
        Links links;
        std::optional<mode_t> after;    // the mode it is left with
        std::optional<Reason> refused;  // or why it is refused
    };
    // Write access for group or others is removed (0777, 0770, 0703 become 0700), read access
    // alone is kept (0755 stays), and a sticky 01777 folder is refused and left as it was.
    const Row rows[] = {
        {"missing", 0, Links::refuse, 0700, std::nullopt},
        {"ours, open to everyone", 0777, Links::refuse, 0700, std::nullopt},
        {"ours, group may write", 0770, Links::follow, 0700, std::nullopt},
        {"ours, others may write", 0703, Links::refuse, 0700, std::nullopt},
        {"ours, others may read", 0755, Links::refuse, 0755, std::nullopt},
        {"ours, private", 0700, Links::follow, 0700, std::nullopt},
        {"shared like /tmp", 01777, Links::refuse, 01777, Reason::sharedFolder},
    };
    ::umask(022);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder tmp;
        const std::string folder = tmp / "Harkwell";
        if (row.mode != 0) {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
        }
        // A missing throw passes only when no refusal is expected; a throw must give the expected
        // reason and name the folder itself.
        try {
            HarkwellPaths::ensurePrivateDirectory(folder, row.links);
            EXPECT_FALSE(row.refused) << "not refused";
        } catch (const UnsafePathError& error) {
            EXPECT_EQ(std::optional<Reason>(error.reason()), row.refused) << error.what();
            EXPECT_EQ(error.path(), folder);
        }
        EXPECT_EQ(modeOf(folder), row.after);
    }
}

namespace {

// Why the spool folder of `paths` is refused; nothing when it is not.
std::optional<std::string> spoolRefusal(const HarkwellPaths& paths) {
    // The full message is returned so callers compare the exact wording users would see.
    try {
        paths.ensurePrivateSubfolder(paths.spoolDirectory());
    } catch (const UnsafePathError& error) {
        return error.what();
    }
    return std::nullopt;
}

}  // namespace

TEST(HarkwellPaths, PrivateFoldersAreNeverReachedThroughALink) {
    TempFolder tmp;
    const std::string elsewhere = tmp / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0777), 0);
    ::chmod(elsewhere.c_str(), 0777);
    const std::string data = tmp / "data";
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    // The spool's place holds a link to a folder anyone may write in.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (data + "/spool").c_str()), 0);
    HarkwellPaths paths(data);

    // A link where the spool folder belongs is refused, and what it points to is left alone.
    EXPECT_EQ(spoolRefusal(paths),
              paths.spoolDirectory() + " is a symbolic link; Harkwell does not follow links in its data folder");
    // Still 0777: the refusal comes before anything is done through the link.
    EXPECT_EQ(modeOf(elsewhere), 0777u);

    // The data folder itself may be a link (a user may move it): its target is made private.
    const std::string moved = tmp / "moved";
    ASSERT_EQ(::symlink(elsewhere.c_str(), moved.c_str()), 0);
    // Here the data folder is the link, which is followed: "elsewhere" drops from 0777 to 0700 and
    // "logs" is created inside it as 0700.
    HarkwellPaths(moved).ensurePrivateSubfolder(moved + "/logs");
    EXPECT_EQ(modeOf(elsewhere), 0700u);
    EXPECT_EQ(modeOf(elsewhere + "/logs"), 0700u);
}

// Another user's folder: only a test running as root can make one.
TEST(HarkwellPaths, AFolderOfAnotherUserIsRefused) {
    // Giving a folder to uid 4242 needs chown, which only root may do.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    TempFolder tmp;
    const std::string data = tmp / "data";
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    HarkwellPaths paths(data);
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    // The spool is handed away first and refused by name; then the data folder is, and as it is
    // checked before its sub-folder the message names the data folder.
    for (const std::string& foreign : {paths.spoolDirectory(), data}) {
        SCOPED_TRACE(foreign);
        ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
        EXPECT_EQ(spoolRefusal(paths),
                  foreign + " belongs to another user (uid 4242); Harkwell uses only files and folders of its own");
    }
}
