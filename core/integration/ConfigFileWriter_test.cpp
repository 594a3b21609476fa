/*
 * Tests ConfigFileWriter's two steps: plan reads the target (following a symbolic link, requiring
 * UTF-8 text in a regular file), runs a transform and records the original text, the proposed text
 * and a diff; apply checks that the file still matches the plan, writes a private backup, writes a
 * copy beside the target, flushes it and renames it into place. The open, fchmod, fsync, rename
 * and renameat2 wrappers at the top all feed one shared SyscallLog. Through it a test can see
 * creation flags and modes and the order of calls, make a rename fail, or run an edit at a chosen
 * moment. Each test gets its own temporary folder with umask 022, and TearDown resets the log's
 * switches and the file type probe so no setting carries into the next test.
 */
#include "core/integration/ConfigFileWriter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>

#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/TempFolder_test.h"
#include "core/integration/HookConfigMerger.h"

// --- System-call recorder ------------------------------------------------------
// The writer's promises about modes and flushing are only visible in the order
// and arguments of its system calls, so this test program wraps open, fchmod,
// fsync and rename: each call is forwarded unchanged and, while recording is
// on, noted down.

namespace {

// A single instance, reached only through syscallLog(), is shared by every wrapper and every test,
// so TearDown must put recording, failRenameWith and interference back after each test.
struct SyscallLog {
    std::mutex mutex;
    bool recording = false;
    int failRenameWith = 0;            // when set, rename fails with this errno
    // What another program does while the writer is busy with its copy: run
    // once when `call` ("fsync" or "rename") is made on a file whose path
    // begins with `prefix`, before the call itself.
    struct Interference {
        std::string call;
        std::string prefix;
        std::function<void()> run;
    } interference;
    // Filled by the open wrapper and read by fchmod and fsync. A reused descriptor number
    // overwrites its entry, so a lookup gives the latest path opened on it. Looking up a
    // descriptor that was never opened here inserts and returns an empty path.
    std::map<int, std::string> paths;  // open descriptors
    // In call order, shaped like "create <path> excl 0600", "fchmod <path> 0644", "fsync <path>"
    // and "rename <from> <to>"; tests match them by prefix.
    std::vector<std::string> entries;

    // Calls made while recording is off are dropped, so the files a test sets up before apply
    // never show in the log.
    void add(std::string entry) {
        std::lock_guard lock(mutex);
        if (recording) entries.push_back(std::move(entry));
    }
    // The action is moved out and cleared under the lock, so it runs at most once even if several
    // calls match. It then runs outside the lock, because the edit itself calls open, fsync or
    // rename, which lock the same non-recursive mutex again.
    void interfere(const std::string& call, const std::string& path) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex);
            // rfind with position 0 only matches at the start, so this is a prefix test on the
            // path.
            if (!interference.run || interference.call != call || path.rfind(interference.prefix, 0) != 0) return;
            action = std::move(interference.run);
            interference.run = nullptr;
        }
        action();
    }
    // True once the action has been taken. It is also true when no action was ever set, so tests
    // ask only after setting one.
    bool interfered() {
        std::lock_guard lock(mutex);
        return !interference.run;
    }
};

// A function-local static is constructed on first use, so a wrapper called before any test starts
// still finds a built log.
SyscallLog& syscallLog() {
    static SyscallLog log;
    return log;
}

// RTLD_NEXT finds the next definition after this program's own, which is the C library's, so each
// wrapper forwards to the real call instead of calling itself.
template <class F> F realFunction(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

// Four octal digits with leading zeros: 0600 gives "0600" and 022 gives "0022", which matches the
// suffixes the tests compare against.
std::string octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

}  // namespace

// A replacement for the C library's open, so every open in the process (the writer's,
// std::ofstream's, the tests') passes through here.
extern "C" int open(const char* path, int flags, ...) {
    static auto real = realFunction<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    // The mode argument exists only for creating opens. O_TMPFILE spans several flag bits, so all
    // of them must be set; testing for any one bit would misread plain O_DIRECTORY opens.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        // A mode_t passed through varargs is promoted to int, so it has to be read back as int.
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    int fd = real(path, flags, mode);
    auto& log = syscallLog();
    // Only descriptors that actually opened are mapped.
    if (fd >= 0) {
        std::lock_guard lock(log.mutex);
        log.paths[fd] = path;
    }
    // Logs the mode the caller asked for, before the umask applies. For example, O_CREAT|O_EXCL
    // with 0600 becomes "create <path> excl 0600".
    if (flags & O_CREAT) {
        log.add(std::string("create ") + path + ((flags & O_EXCL) ? " excl " : " noexcl ") + octal(mode));
    }
    return fd;
}

// Logs the path the descriptor was opened with and then forwards the call, so the entry appears
// even when the real call fails.
extern "C" int fchmod(int fd, mode_t mode) {
    static auto real = realFunction<int (*)(int, mode_t)>("fchmod");
    auto& log = syscallLog();
    std::string path;
    {
        std::lock_guard lock(log.mutex);
        path = log.paths[fd];
    }
    log.add("fchmod " + path + " " + octal(mode));
    return real(fd, mode);
}

// The entry is logged and any matching edit runs before the real flush, so an edit lands while the
// writer's copy is still being flushed.
extern "C" int fsync(int fd) {
    static auto real = realFunction<int (*)(int)>("fsync");
    auto& log = syscallLog();
    std::string path;
    {
        std::lock_guard lock(log.mutex);
        path = log.paths[fd];
    }
    log.add("fsync " + path);
    log.interfere("fsync", path);
    return real(fd);
}

// The entry is logged even for a faked failure. A faked failure returns -1 with the chosen errno,
// touches no file and skips the interference.
extern "C" int rename(const char* from, const char* to) {
    static auto real = realFunction<int (*)(const char*, const char*)>("rename");
    syscallLog().add(std::string("rename ") + from + " " + to);
    if (int error = syscallLog().failRenameWith) {
        errno = error;
        return -1;
    }
    // Matched on the source path, because the writer's temporary copy is the file being renamed.
    syscallLog().interfere("rename", from);
    return real(from, to);
}

// The writer puts its copy in place by exchanging the two files: logged and
// failed like a rename.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    // The folder descriptors and flags are forwarded but not logged; the entry has the same
    // "rename from to" shape, so tests treat either call alike.
    static auto real = realFunction<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    syscallLog().add(std::string("rename ") + from + " " + to);
    if (int error = syscallLog().failRenameWith) {
        errno = error;
        return -1;
    }
    syscallLog().interfere("rename", from);
    return real(fromFolder, from, toFolder, to, flags);
}

namespace harkwell {
namespace {

namespace fs = std::filesystem;

// Builds a Date from UTC calendar fields; sys_days has no time zone, and the milliseconds default
// to zero.
Date date(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    using namespace std::chrono;
    return Date(sys_days(year(y) / mo / d).time_since_epoch() + hours(h) + minutes(mi) + seconds(s) +
                milliseconds(ms));
}

// The whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The inner scope closes the stream, so the bytes are on disk before chmod. chmod then sets the
// exact mode, whatever the umask.
void writeFile(const fs::path& path, const std::string& bytes, mode_t mode = 0644) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
}

// Permission bits including setuid, setgid and sticky; if stat fails the zeroed struct gives 0.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Empty for a missing folder. directory_iterator's order is unspecified, so tests compare whole
// vectors only when they hold zero or one entry.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

// A transform that ignores the current text and always proposes the same one.
ConfigFileWriter::Transform replaceWith(std::string text) {
    return [text](const std::optional<std::string>&) -> std::optional<std::string> { return text; };
}

// Every test works under its own temporary root, with the settings file at
// root/claude/settings.json and backups at root/data/backups.
class ConfigFileWriterTest : public ::testing::Test {
protected:
    // The backup folder is not created here, so tests can check that apply creates it only when a
    // backup is made. The umask is forced to 022 and the previous one kept for TearDown.
    void SetUp() override {
        settings = root / "claude" / "settings.json";
        backups = root / "data" / "backups";
        fs::create_directories(settings.parent_path());
        oldMask = ::umask(022);
    }
    // Resets everything that is shared through process-wide state, so a failing test cannot leave
    // renames failing or an edit pending for the next one.
    void TearDown() override {
        ::umask(oldMask);
        syscallLog().recording = false;
        syscallLog().failRenameWith = 0;
        syscallLog().interference = {};
        FileIOTesting::setFileTypeProbe(nullptr);
    }

    // Returns the error apply threw. If apply succeeds, the test is marked failed and an error
    // with empty fields is returned, so the caller's comparison fails as well.
    ConfigFileError applyError(const ConfigChangePlan& plan) {
        try {
            ConfigFileWriter::apply(plan, backups, now);
        } catch (const ConfigFileError& error) {
            return error;
        }
        ADD_FAILURE() << "apply did not fail";
        return ConfigFileError::writeFailed("", "");
    }

    // Resolved, so expected paths compare equal to the writer's resolved ones.
    testing::TempFolder temp{"harkwell-config"};
    fs::path root{temp.path()};
    fs::path settings, backups;
    // Carries 678 milliseconds, which the BackupStamp test shows are dropped from backup names.
    Date now = date(2026, 1, 2, 3, 4, 5, 678);
    mode_t oldMask = 022;
};

// Stamps are UTC with one-second resolution, and milliseconds are cut off, not rounded:
// 23:59:59.999 stays 235959 and does not roll over to the next day.
TEST_F(ConfigFileWriterTest, BackupStamp) {
    EXPECT_EQ(ConfigFileWriter::backupStamp(now), "20260102T030405Z");
    EXPECT_EQ(ConfigFileWriter::backupStamp(date(1999, 12, 31, 23, 59, 59, 999)), "19991231T235959Z");
    EXPECT_EQ(ConfigFileWriter::backupStamp(date(1970, 1, 1, 0, 0, 0)), "19700101T000000Z");
}

// Pins the exact user-facing texts, including the readable type names such as "named pipe".
TEST_F(ConfigFileWriterTest, ErrorDescriptions) {
    EXPECT_EQ(ConfigFileError::unreadable("/p", "Permission denied").description(), "Could not read /p: Permission denied");
    EXPECT_EQ(ConfigFileError::notUTF8("/p").description(), "/p is not UTF-8 text. It was not modified.");
    EXPECT_EQ(ConfigFileError::changedSincePlan("/p").description(),
              "/p changed after the preview was made. Nothing was written; review the new preview.");
    EXPECT_EQ(ConfigFileError::writeFailed("/p", "No space left on device").description(),
              "Could not write /p: No space left on device");
    EXPECT_EQ(ConfigFileError::notRegularFile("/p", FileType::namedPipe).description(),
              "/p is a named pipe, not a regular file. It was not modified.");
    EXPECT_EQ(ConfigFileError::folderNotCreated("/a", "Not a directory").description(),
              "Could not create the folder /a: Not a directory");
}

// Under a 0777 umask, open alone would create a file with no permissions, so the 0600 result for
// every mask shows that the writer sets the mode itself.
TEST_F(ConfigFileWriterTest, MissingFileIsCreatedPrivateWithoutBackup) {
    for (mode_t mask : {mode_t(0), mode_t(077), mode_t(0777)}) {
        SCOPED_TRACE(octal(mask));
        fs::remove(settings);
        ::umask(mask);
        const ConfigChangePlan plan = ConfigFileWriter::plan(settings, [](const std::optional<std::string>& old) {
            // A missing file reaches the transform as nullopt, not as an empty string.
            EXPECT_EQ(old, std::nullopt);
            return std::optional<std::string>(HookConfigMerger::install(old, HookInstallSpec::claudeCode("/h/harkwell-hook")));
        });
        EXPECT_EQ(plan.fileURL, settings);
        EXPECT_EQ(plan.originalText, std::nullopt);
        EXPECT_FALSE(plan.isNoOp());
        // Compares the diff header only, up to the first hunk marker; a missing file is shown as
        // /dev/null on the old side.
        EXPECT_EQ(plan.diff.substr(0, plan.diff.find("@@")), "--- /dev/null\n+++ " + settings.string() + "\n");
        EXPECT_EQ(ConfigFileWriter::apply(plan, backups, now), std::nullopt);
        EXPECT_EQ(readAll(settings), *plan.proposedText);
        EXPECT_EQ(modeOf(settings), 0600u);
        EXPECT_FALSE(fs::exists(backups));
        // A count of one means only the settings file is there, so the temporary copy was renamed
        // away.
        EXPECT_EQ(filesIn(settings.parent_path()).size(), 1u);  // no temporary file left
    }
}

// apply creates each missing folder on the path (two levels here) before writing.
TEST_F(ConfigFileWriterTest, MissingFolderIsCreated) {
    const fs::path deep = root / "new" / "deeper" / "hooks.json";
    ConfigFileWriter::apply(ConfigFileWriter::plan(deep, replaceWith("{}\n")), backups, now);
    EXPECT_EQ(readAll(deep), "{}\n");
}

// The replaced file keeps its 0644 even under umask 077. The backup is 0600 inside a 0700 folder.
TEST_F(ConfigFileWriterTest, ExistingFileKeepsItsModeAndGetsAPrivateBackup) {
    const std::string original = "{\n\t\"model\": \"opus\", \"n\": 1.50\n}\n";
    writeFile(settings, original, 0644);
    ::umask(077);  // the kept mode must not depend on the umask
    const ConfigChangePlan plan = ConfigFileWriter::plan(settings, [](const std::optional<std::string>& old) {
        return std::optional<std::string>(HookConfigMerger::install(old, HookInstallSpec::claudeCode("/h/harkwell-hook")));
    });
    EXPECT_EQ(plan.originalText, original);
    const auto backup = ConfigFileWriter::apply(plan, backups, now);
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(backup->parent_path(), backups);
    // The backup name is the file name, the stamp, a lowercase hex counter with no leading zeros
    // (or exactly 0), then .bak.
    EXPECT_TRUE(std::regex_match(backup->filename().string(),
                                 std::regex(R"(settings\.json\.20260102T030405Z\.[1-9a-f][0-9a-f]{0,7}\.bak|settings\.json\.20260102T030405Z\.0\.bak)")))
        << *backup;
    EXPECT_EQ(readAll(*backup), original);
    EXPECT_EQ(modeOf(*backup), 0600u);
    EXPECT_EQ(modeOf(backups), 0700u);
    EXPECT_EQ(readAll(settings), *plan.proposedText);
    EXPECT_EQ(modeOf(settings), 0644u);
    EXPECT_EQ(filesIn(settings.parent_path()).size(), 1u);

    // A second apply within the same second gets its own backup name.
    const auto again = ConfigFileWriter::apply(ConfigFileWriter::plan(settings, replaceWith(original)), backups, now);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *backup);
    EXPECT_EQ(readAll(settings), original);
    EXPECT_EQ(filesIn(backups).size(), 2u);
}

// With umask 0, nothing narrows the created files' modes, so the logged modes are the ones the
// files really get.
TEST_F(ConfigFileWriterTest, NewFilesArePrivateFromTheFirstByteAndFlushedBeforeTheRename) {
    writeFile(settings, "{}\n", 0644);
    ::umask(0);
    const ConfigChangePlan plan = ConfigFileWriter::plan(settings, replaceWith("{\"a\": 1}\n"));
    // Cleared right before recording, so only the calls made by apply are checked.
    syscallLog().entries.clear();
    syscallLog().recording = true;
    const auto backup = ConfigFileWriter::apply(plan, backups, now);
    syscallLog().recording = false;
    ASSERT_TRUE(backup.has_value());
    const auto& log = syscallLog().entries;

    // Every file the writer creates is created exclusively with 0600; the
    // settings file's own 0644 is given only after the content is written.
    int creates = 0;
    for (const auto& entry : log) {
        if (entry.rfind("create ", 0) == 0) {
            ++creates;
            EXPECT_TRUE(entry.size() > 10 && entry.substr(entry.size() - 10) == " excl 0600") << entry;
        }
    }
    // Exactly two creates: the backup and the temporary copy.
    EXPECT_EQ(creates, 2) << ::testing::PrintToString(log);

    // The position of the first entry starting with prefix; -1 (with a failure recorded) when
    // there is none.
    auto indexOf = [&](const std::string& prefix) {
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
        }
        ADD_FAILURE() << "no " << prefix << " in " << ::testing::PrintToString(log);
        return -1L;
    };
    // The temporary copy is a hidden file in the target's own folder, so the rename stays within
    // one file system.
    const std::string temporaryPrefix = (settings.parent_path() / ".settings.json.harkwell-").string();
    const long backupCreated = indexOf("create " + backup->string());
    const long backupSynced = indexOf("fsync " + backup->string());
    const long temporaryCreated = indexOf("create " + temporaryPrefix);
    const long temporaryMode = indexOf("fchmod " + temporaryPrefix);
    const long temporarySynced = indexOf("fsync " + temporaryPrefix);
    const long renamed = indexOf("rename " + temporaryPrefix);
    // An exact match, because a prefix search for the folder would also match every file inside
    // it.
    const auto exact = std::find(log.begin(), log.end(), "fsync " + settings.parent_path().string());
    ASSERT_NE(exact, log.end()) << "the folder was not flushed: " << ::testing::PrintToString(log);
    const long folderSynced = exact - log.begin();
    EXPECT_LT(backupCreated, backupSynced);
    EXPECT_LT(backupSynced, temporaryCreated);  // the backup is safe before the file is touched
    EXPECT_LT(temporaryCreated, temporaryMode);
    EXPECT_LT(temporarySynced, renamed);
    // The folder is flushed after the rename, so that the new directory entry itself reaches the
    // disk.
    EXPECT_LT(renamed, folderSynced);
    // The copy is given the original file's 0644 only after it was created 0600.
    EXPECT_TRUE(log[temporaryMode].ends_with(" 0644")) << log[temporaryMode];
    EXPECT_TRUE(log[renamed].ends_with(" " + settings.string())) << log[renamed];
    // The temporary name carries an uppercase 8-4-4-4-12 hex group before .tmp, so two writers do
    // not collide.
    EXPECT_TRUE(std::regex_search(log[temporaryCreated],
                                  std::regex(R"(\.settings\.json\.harkwell-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.tmp )")))
        << log[temporaryCreated];
}

// plan resolves the link, so the diff, the backup name and the write all use the target; the link
// and the target's 0640 mode are kept, and no copy is left beside the target.
TEST_F(ConfigFileWriterTest, SymbolicLinkStaysALink) {
    const fs::path dotfiles = root / "dotfiles";
    fs::create_directories(dotfiles);
    const fs::path target = dotfiles / "claude-settings.json";
    writeFile(target, "{\"model\":\"opus\"}", 0640);
    fs::create_symlink("../dotfiles/claude-settings.json", settings);

    const ConfigChangePlan plan = ConfigFileWriter::plan(settings, replaceWith("{}\n"));
    EXPECT_EQ(plan.fileURL, target);
    EXPECT_EQ(plan.diff.substr(0, plan.diff.find("@@")), "--- " + target.string() + "\n+++ " + target.string() + "\n");
    const auto backup = ConfigFileWriter::apply(plan, backups, now);
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(backup->filename().string().rfind("claude-settings.json.", 0), 0u);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(settings)));
    EXPECT_EQ(fs::read_symlink(settings), "../dotfiles/claude-settings.json");
    EXPECT_EQ(readAll(settings), "{}\n");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(filesIn(dotfiles).size(), 1u);

    // A link whose target does not exist yet: the target is created, the link stays.
    const fs::path codex = root / "codex-hooks.json";
    // An absolute link to a file that does not exist yet: plan still resolves to the target's path
    // and sees no original text.
    fs::create_symlink(dotfiles / "codex-hooks.json", codex);
    const ConfigChangePlan created = ConfigFileWriter::plan(codex, replaceWith("{}\n"));
    EXPECT_EQ(created.fileURL, dotfiles / "codex-hooks.json");
    EXPECT_EQ(created.originalText, std::nullopt);
    EXPECT_EQ(ConfigFileWriter::apply(created, backups, now), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(codex)));
    EXPECT_EQ(readAll(codex), "{}\n");
}

// apply compares the file with the plan byte for byte, so even a lone added line feed counts as a
// change.
TEST_F(ConfigFileWriterTest, RefusesWhenTheFileChangedAfterPlanning) {
    struct Case {
        const char* name;
        std::optional<std::string> atPlan;   // nullopt: no file when planning
        std::optional<std::string> atApply;  // nullopt: no file when applying
    };
    const Case cases[] = {
        {"edited", "{}\n", "{\"edited\": true}\n"},
        {"deleted", "{}\n", std::nullopt},
        {"created", std::nullopt, "{\"new\": true}\n"},
        {"only a final line feed added", "{}", "{}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(settings);
        if (c.atPlan) writeFile(settings, *c.atPlan);
        const ConfigChangePlan plan = ConfigFileWriter::plan(settings, replaceWith("{\"planned\": 1}\n"));
        // The file is removed before being rewritten, so at apply time it is always a different
        // file from the planned one.
        fs::remove(settings);
        if (c.atApply) writeFile(settings, *c.atApply);
        const ConfigFileError error = applyError(plan);
        EXPECT_EQ(error, ConfigFileError::changedSincePlan(settings.string()));
        EXPECT_EQ(error.description(),
                  settings.string() + " changed after the preview was made. Nothing was written; review the new preview.");
        EXPECT_EQ(fs::exists(settings), c.atApply.has_value());
        if (c.atApply) {
            EXPECT_EQ(readAll(settings), *c.atApply);
        }
        EXPECT_FALSE(fs::exists(backups));
        // A refused apply leaves only what the test itself put there: one file or none.
        EXPECT_EQ(filesIn(settings.parent_path()).size(), c.atApply ? 1u : 0u);
    }
}

// Writing the backup and the copy takes a few milliseconds; an editor that
// saves in that time must keep its save: while the copy is flushed, and at the
// last moment, right before the copy is renamed into place. Each edit differs
// from the compared file in another way: its bytes alone, its identity alone,
// or both.
TEST_F(ConfigFileWriterTest, AnEditWhileTheCopyIsWrittenIsRefusedNotOverwritten) {
    // An editor may save while apply is writing; each edit below must make apply refuse without a
    // backup and without overwriting the editor's result.
    const std::string original = "{\"model\": \"opus\"}\n";
    const std::string saved = "{\"model\": \"opus\", \"theme\": \"dark\"}\n";
    const std::string sameLength = "{\"model\": \"OPUS\"}\n";
    // The lengths must match so that, once the modification time is restored, only the bytes tell
    // the edit apart.
    ASSERT_EQ(sameLength.size(), original.size());
    const std::string temporaryPrefix = (settings.parent_path() / ".settings.json.harkwell-").string();
    // UTIME_OMIT leaves the access time alone and sets only the modification time.
    auto setModified = [&](const struct timespec& modified) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, settings.c_str(), times, 0), 0);
    };
    // Writing a new file and renaming it over the settings file gives a new inode, as editors that
    // save atomically do.
    auto saveThroughNewFile = [&](const std::string& text) {
        const fs::path next = root / "editor-save.tmp";
        writeFile(next, text);
        fs::rename(next, settings);
    };
    struct Edit {
        const char* name;
        std::function<void()> edit;
        std::optional<std::string> after;  // the file the editor leaves
    };
    // Edits that change the bytes alone, the file identity alone (same bytes in a new file), the
    // modification time alone (touched), or everything (deleted).
    const Edit edits[] = {
        {"saved in place", [&] { writeFile(settings, saved); }, saved},
        {"saved through a new file", [&] { saveThroughNewFile(saved); }, saved},
        {"same size and modification time, other bytes",
         [&] {
             struct stat before {};
             ::stat(settings.c_str(), &before);
             writeFile(settings, sameLength);
             setModified(before.st_mtim);
         },
         sameLength},
        {"same bytes in a new file", [&] { saveThroughNewFile(original); }, original},
        {"same bytes, touched", [&] { setModified({1'000'000'000, 0}); }, original},
        {"deleted", [&] { fs::remove(settings); }, std::nullopt},
    };
    // Each edit is tried twice: while the temporary copy is flushed, and right before it is
    // renamed into place.
    for (const char* at : {"fsync", "rename"}) {
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(e.name) + " at " + at);
            fs::remove_all(backups);
            writeFile(settings, original);
            const ConfigChangePlan plan = ConfigFileWriter::plan(settings, replaceWith("{\"planned\": 1}\n"));
            // Fields in order: the call to wait for, the path prefix of the writer's copy, and the
            // edit to run.
            syscallLog().interference = {at, temporaryPrefix, e.edit};

            EXPECT_EQ(applyError(plan), ConfigFileError::changedSincePlan(settings.string()));
            EXPECT_TRUE(syscallLog().interfered()) << "the edit never ran";
            EXPECT_EQ(fs::exists(settings), e.after.has_value());
            if (e.after) {
                EXPECT_EQ(readAll(settings), *e.after);
            }
            EXPECT_EQ(filesIn(backups), std::vector<fs::path>{}) << "a refused apply leaves no backup";
            EXPECT_EQ(filesIn(settings.parent_path()).size(), e.after ? 1u : 0u) << "no temporary file left";
        }
    }

    // No file when planned, one saved right before the new file is put in place: kept.
    fs::remove(settings);
    // A file that appears between planning and the rename must also be kept, not replaced by the
    // planned creation.
    const ConfigChangePlan create = ConfigFileWriter::plan(settings, replaceWith("{\"planned\": 1}\n"));
    syscallLog().interference = {"rename", temporaryPrefix, [&] { writeFile(settings, saved); }};
    EXPECT_EQ(applyError(create), ConfigFileError::changedSincePlan(settings.string()));
    EXPECT_TRUE(syscallLog().interfered()) << "the edit never ran";
    EXPECT_EQ(readAll(settings), saved);
    // Only the editor's file remains; the writer's copy was removed.
    EXPECT_EQ(filesIn(settings.parent_path()), std::vector<fs::path>{settings});
}

// Proposed text equal to the file: the same inode afterwards shows the file was not replaced, and
// no backup folder is made.
TEST_F(ConfigFileWriterTest, NothingToWrite) {
    // Proposed text equal to the file: no backup, no write, no folder.
    writeFile(settings, "{}\n", 0644);
    struct stat before {};
    ::stat(settings.c_str(), &before);
    const ConfigChangePlan same = ConfigFileWriter::plan(settings, replaceWith("{}\n"));
    EXPECT_TRUE(same.isNoOp());
    EXPECT_EQ(same.diff, "");
    EXPECT_EQ(ConfigFileWriter::apply(same, backups, now), std::nullopt);
    struct stat after {};
    ::stat(settings.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(fs::exists(backups));

    // A plan that wants no file never deletes one.
    const ConfigChangePlan none = ConfigFileWriter::plan(
        settings, [](const std::optional<std::string>&) { return std::optional<std::string>(); });
    // A transform that returns nullopt plans no file; apply then writes nothing and deletes
    // nothing.
    EXPECT_EQ(ConfigFileWriter::apply(none, backups, now), std::nullopt);
    EXPECT_EQ(readAll(settings), "{}\n");

    // Missing file, uninstall: nothing planned, nothing written.
    fs::remove(settings);
    // Uninstalling from a missing file yields nullopt, the same as the original, so the plan is a
    // no-op.
    const ConfigChangePlan absent = ConfigFileWriter::plan(settings, [](const std::optional<std::string>& old) {
        return HookConfigMerger::uninstall(old, HookInstallSpec::codex("/h/harkwell-hook"));
    });
    EXPECT_TRUE(absent.isNoOp());
    EXPECT_EQ(ConfigFileWriter::apply(absent, backups, now), std::nullopt);
    EXPECT_FALSE(fs::exists(settings));
}

// The diff is empty here, so isNoOp must compare the two texts rather than the diff.
TEST_F(ConfigFileWriterTest, FinalLineFeedOnlyIsStillAChange) {
    writeFile(settings, "{}", 0600);
    const ConfigChangePlan plan = ConfigFileWriter::plan(settings, replaceWith("{}\n"));
    EXPECT_FALSE(plan.isNoOp());
    EXPECT_EQ(plan.diff, "");
    const auto backup = ConfigFileWriter::apply(plan, backups, now);
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(readAll(*backup), "{}");
    EXPECT_EQ(readAll(settings), "{}\n");
}

TEST_F(ConfigFileWriterTest, ReadFailures) {
    // The file is left exactly as it was after the refused plan.
    writeFile(settings, "{\"a\": \"caf\xE9\"}");  // Latin-1, not UTF-8
    try {
        ConfigFileWriter::plan(settings, replaceWith("{}"));
        FAIL() << "non-UTF-8 text was accepted";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, ConfigFileError::notUTF8(settings.string()));
        EXPECT_EQ(error.description(), settings.string() + " is not UTF-8 text. It was not modified.");
    }
    EXPECT_EQ(readAll(settings), "{\"a\": \"caf\xE9\"}");

    // Each of these byte strings must be refused by readText.
    for (const std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"}) {
        writeFile(settings, bad);
        EXPECT_THROW(ConfigFileWriter::readText(settings), ConfigFileError);
    }
    writeFile(settings, "\xF0\x9F\x98\x80 \xE2\x82\xAC \xC3\xA9 \xEF\xBB\xBF");
    // The text comes back byte for byte, nothing stripped or converted.
    EXPECT_EQ(ConfigFileWriter::readText(settings), "\xF0\x9F\x98\x80 \xE2\x82\xAC \xC3\xA9 \xEF\xBB\xBF");

    fs::remove(settings);
    // A folder in the file's place is refused as a directory, and the description calls it "a
    // folder".
    fs::create_directories(settings);  // a folder where the file should be
    try {
        ConfigFileWriter::readText(settings);
        FAIL() << "a folder was read as a file";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, ConfigFileError::notRegularFile(settings.string(), FileType::directory));
        EXPECT_EQ(error.description(), settings.string() + " is a folder, not a regular file. It was not modified.");
    }
    // A missing file, even with a missing parent folder, reads as nullopt rather than as an error.
    EXPECT_EQ(ConfigFileWriter::readText(root / "missing" / "settings.json"), std::nullopt);
}

// An error thrown by the transform reaches plan's caller as the same HookConfigError, not wrapped
// in a ConfigFileError: here "hooks" is an array where an object is expected.
TEST_F(ConfigFileWriterTest, TransformErrorsPassThrough) {
    writeFile(settings, "{\"hooks\": []}");
    try {
        ConfigFileWriter::plan(settings, [](const std::optional<std::string>& old) {
            return std::optional<std::string>(HookConfigMerger::install(old, HookInstallSpec::claudeCode("/h/harkwell-hook")));
        });
        FAIL() << "no error";
    } catch (const HookConfigError& error) {
        EXPECT_EQ(error, HookConfigError::unexpectedStructure("hooks", "object"));
    }
}

TEST_F(ConfigFileWriterTest, FailedReplaceLeavesNoTemporaryFile) {
    writeFile(settings, "{}\n");
    // Every rename fails with EXDEV, so the error text is that errno's message; the copy must be
    // removed and the original left untouched.
    syscallLog().failRenameWith = EXDEV;
    try {
        ConfigFileWriter::writeAtomically("{\"a\":1}", settings, std::nullopt);
        FAIL() << "a failed rename was reported as success";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, ConfigFileError::writeFailed(settings.string(), "Invalid cross-device link"));
    }
    EXPECT_EQ(filesIn(settings.parent_path()), std::vector<fs::path>{settings});
    EXPECT_EQ(readAll(settings), "{}\n");
}

// A folder that cannot be made is the same family of error as every other
// write failure, naming the folder that failed.
TEST_F(ConfigFileWriterTest, FolderErrorsAreConfigFileErrors) {
    // "plain" is a regular file, so the folder for y.json cannot exist, and the error names that
    // path.
    writeFile(root / "plain", "x");
    try {
        ConfigFileWriter::writeAtomically("{}", root / "plain" / "y.json", std::nullopt);
        FAIL() << "no error";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, ConfigFileError::folderNotCreated((root / "plain").string(), "Not a directory"));
    }
    try {
        // One level deeper the same kind is raised; only the kind is checked here.
        ConfigFileWriter::writeAtomically("{}", root / "plain" / "sub" / "y.json", std::nullopt);
        FAIL() << "no error";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error.kind, ConfigFileError::Kind::folderNotCreated);
    }
}

// The backup folder's parent is a regular file, so apply fails before any write and the settings
// file keeps its text.
TEST_F(ConfigFileWriterTest, BackupFolderErrorWritesNothing) {
    writeFile(settings, "{}\n");
    writeFile(root / "data", "not a folder");
    const ConfigChangePlan plan = ConfigFileWriter::plan(settings, replaceWith("{\"a\":1}\n"));
    EXPECT_EQ(applyError(plan), ConfigFileError::folderNotCreated((root / "data").string(), "Not a directory"));
    EXPECT_EQ(readAll(settings), "{}\n");
}

// Reading, planning and applying all refuse a named pipe as not a regular file.
TEST_F(ConfigFileWriterTest, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    fs::remove(settings);
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    const ConfigFileError expected = ConfigFileError::notRegularFile(settings.string(), FileType::namedPipe);
    // Nobody ever opens the pipe for writing: a blocking open would hang here.
    try {
        ConfigFileWriter::readText(settings);
        FAIL() << "a named pipe was read";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, expected);
    }
    try {
        ConfigFileWriter::plan(settings, replaceWith("{}"));
        FAIL() << "a named pipe was planned";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, expected);
    }
    // A pipe that appears after the plan is refused before any backup.
    fs::remove(settings);
    const ConfigChangePlan plan = ConfigFileWriter::plan(settings, replaceWith("{}"));
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    EXPECT_EQ(applyError(plan), expected);
    EXPECT_FALSE(fs::exists(backups));
    EXPECT_TRUE(fs::is_fifo(settings));
}

// The probe stands a plain file in for a device node: tests never touch a real one.
FileType deviceProbe(const std::string& path, const struct stat& status) {
    // Paths ending in "/fake-null" are reported as character devices; every other path gets its
    // real type from the stat result.
    if (path.ends_with("/fake-null")) return FileType::characterDevice;
    return fileTypeOf(status.st_mode);
}

// The plan is made before the probe is installed, so it still sees a regular file; afterwards
// plan, apply and writeAtomically must all refuse, naming the link's target.
TEST_F(ConfigFileWriterTest, ASettingsFileLinkedToADeviceIsNeverReplaced) {
    const fs::path device = root / "dev" / "fake-null";
    fs::create_directories(device.parent_path());
    writeFile(device, "");
    fs::create_symlink(device, settings);
    const ConfigChangePlan before = ConfigFileWriter::plan(settings, replaceWith("{\"hooks\":{}}\n"));
    FileIOTesting::setFileTypeProbe(deviceProbe);

    const ConfigFileError expected = ConfigFileError::notRegularFile(device.string(), FileType::characterDevice);
    EXPECT_EQ(expected.description(), device.string() + " is a character device, not a regular file. It was not modified.");
    try {
        ConfigFileWriter::plan(settings, replaceWith("{}"));
        FAIL() << "a device was planned";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, expected);
    }
    // A plan made while it was still a file: refused before backing up or replacing.
    EXPECT_EQ(applyError(before), expected);
    try {
        ConfigFileWriter::writeAtomically("{}", device, std::nullopt);
        FAIL() << "a device was replaced";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error, expected);
    }
    EXPECT_FALSE(fs::exists(backups));
    EXPECT_TRUE(fs::is_symlink(settings));
    EXPECT_EQ(readAll(device), "");
    // Only the device is in its folder: no temporary copy was made beside it.
    EXPECT_EQ(filesIn(device.parent_path()), std::vector<fs::path>{device});
}

}  // namespace
}  // namespace harkwell
