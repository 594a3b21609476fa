#include "core/capture/HarkwellPaths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/capture/TempFolder_test.h"

using namespace harkwell;
using harkwell::testing::TempFolder;
using harkwell::testing::modeOf;

namespace {

// Sets HOME for the scope of one test and puts it back.
class HomeVariable {
public:
    explicit HomeVariable(const char* value) {
        const char* old = ::getenv("HOME");
        if (old) saved_ = old;
        had_ = old != nullptr;
        if (value) ::setenv("HOME", value, 1);
        else ::unsetenv("HOME");
    }
    ~HomeVariable() {
        if (had_) ::setenv("HOME", saved_.c_str(), 1);
        else ::unsetenv("HOME");
    }

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace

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
    for (const Row& row : {Row{"/home/someone/", "/home/someone"}, Row{"/home//someone//", "/home/someone"},
                           Row{"//home/someone", "/home/someone"}, Row{"/", "/"}, Row{"///", "/"}}) {
        HomeVariable home(row.variable);
        EXPECT_EQ(userHomeFolder(), row.home) << row.variable;
        EXPECT_EQ(HarkwellPaths::defaultHome(), std::string(row.home == std::string("/") ? "" : row.home) +
                                                    "/.local/share/Harkwell") << row.variable;
    }
    // Relative, empty or missing HOME: the password database decides.
    std::string fromPasswd;
    {
        HomeVariable home(nullptr);
        fromPasswd = userHomeFolder();
    }
    ASSERT_FALSE(fromPasswd.empty());
    EXPECT_EQ(fromPasswd.front(), '/');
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
    EXPECT_EQ(modeOf(tmp / "a"), 0700u);
    EXPECT_EQ(modeOf(target), 0700u);
    HarkwellPaths::ensureDirectory(target);  // again: fine, unchanged
    HarkwellPaths::ensureDirectory(target + "/");
    EXPECT_EQ(modeOf(target), 0700u);

    // An existing folder keeps its mode.
    ::mkdir((tmp / "open").c_str(), 0755);
    ::chmod((tmp / "open").c_str(), 0755);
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
