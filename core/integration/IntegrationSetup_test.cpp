/*
 * Tests IntegrationSetup against real files in a per-test temporary folder. It covers helper
 * status for absent, linked, non-executable and differing copies, and an install that replaces the
 * old copy with mode 0700 and leaves nothing behind on failure. It also covers install, removal
 * and restore plans around a backup that ConfigFileWriter::apply writes, backup listing by name
 * and through links, stamp parsing, and the exact text of the test event. Each fixture owns its
 * own TempFolder, so no test sees another's files.
 */
#include "core/integration/IntegrationSetup.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/capture/EventCoding.h"
#include "core/capture/TempFolder_test.h"
#include "core/integration/IntegrationHealth.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;

// Dereferences without a check, so every literal passed here must parse.
Date at(const char* iso) { return *EventCoding::parseTimestamp(iso); }

class IntegrationSetupTest : public ::testing::Test {
protected:
    // Creates parent folders, replaces any existing content, then sets the mode; the default of
    // owner read and write without execute is what the notExecutable case relies on.
    static void write(const fs::path& path, const std::string& text, fs::perms mode = fs::perms::owner_read |
                                                                                     fs::perms::owner_write) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        fs::permissions(path, mode);
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Keeps only the permission bits, including setuid, setgid and sticky, so the result compares
    // directly with 0700.
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    // Lists one folder without recursing, to show that no temporary file is left beside the
    // installed program.
    static std::set<std::string> names(const fs::path& folder) {
        std::set<std::string> result;
        for (const auto& entry : fs::directory_iterator(folder)) result.insert(entry.path().filename().string());
        return result;
    }

    // A fresh folder for each test; root is the base of every path it uses.
    testing::TempFolder temp{"harkwell-setup"};
    fs::path root{temp.path()};
};

TEST_F(IntegrationSetupTest, HelperStatusJudgesTheInstalledCopy) {
    const auto bundled = root / "bundle/harkwell-hook";
    write(bundled, "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    const auto same = root / "same";
    write(same, "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    const auto different = root / "different";
    write(different, "#!/bin/sh\nexit 1\n", fs::perms::owner_all);
    const auto longer = root / "longer";
    write(longer, "#!/bin/sh\nexit 0\n\n", fs::perms::owner_all);
    const auto plain = root / "plain";
    write(plain, "#!/bin/sh\nexit 0\n");
    // link points at an identical executable, and dangling points at a name that is never created.
    fs::create_symlink(same, root / "link");
    fs::create_symlink(root / "gone", root / "dangling");

    struct Case {
        fs::path installed;
        fs::path bundled;
        HelperStatus status;
    };
    // Absent and dangling give missing; the same bytes without execute give notExecutable; a link
    // to an identical file is followed; one changed or one extra byte gives outdated; an
    // unreadable bundled copy also gives outdated, not an error.
    const Case cases[] = {
        {root / "absent", bundled, HelperStatus::missing},
        {root / "dangling", bundled, HelperStatus::missing},
        {plain, bundled, HelperStatus::notExecutable},  // same bytes, but agents could not run it
        {same, bundled, HelperStatus::current},
        {root / "link", bundled, HelperStatus::current},
        {different, bundled, HelperStatus::outdated},
        {longer, bundled, HelperStatus::outdated},
        {same, root / "no-bundle", HelperStatus::outdated},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntegrationSetup::helperStatus(c.installed, c.bundled), c.status) << c.installed;
    }
}

TEST_F(IntegrationSetupTest, InstallHelperReplacesAtomicallyWithMode0700) {
    HarkwellPaths paths((root / "data").string());
    const auto source = root / "build/harkwell-hook";
    // The source is not executable, so the 0700 on the result must come from the installer, not
    // from a copied mode.
    write(source, "new program", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // An old copy with other bytes shows that the rename replaces it.
    write(paths.installedHelper(), "old program", fs::perms::owner_all);

    auto installed = IntegrationSetup::installHelper(source, paths);
    EXPECT_EQ(installed, fs::path(paths.installedHelper()));
    EXPECT_EQ(read(installed), "new program");
    EXPECT_EQ(mode(installed), 0700u);
    // Only the program remains in bin, so the temporary file was renamed and not left behind.
    EXPECT_EQ(names(paths.binDirectory()), std::set<std::string>{"harkwell-hook"});
    EXPECT_EQ(IntegrationSetup::helperStatus(installed, source), HelperStatus::current);

    // A fresh data folder gets its bin folder with mode 0700.
    HarkwellPaths fresh((root / "fresh").string());
    // This data folder does not exist yet, so installHelper must create bin itself.
    IntegrationSetup::installHelper(source, fresh);
    // The created bin folder is expected to be 0700 as well.
    EXPECT_EQ(mode(fresh.binDirectory()), 0700u);
    EXPECT_EQ(read(fresh.installedHelper()), "new program");
}

TEST_F(IntegrationSetupTest, InstallHelperFromMissingSourceTouchesNothing) {
    HarkwellPaths paths((root / "data").string());
    const auto missing = root / "nowhere/harkwell-hook";
    try {
        IntegrationSetup::installHelper(missing, paths);
        FAIL() << "no error";
    } catch (const IntegrationSetupError& error) {
        // Equality compares kind, path and reason, so the error must carry the exact source path.
        EXPECT_EQ(error, IntegrationSetupError::helperSourceMissing(missing.string()));
        EXPECT_EQ(error.description(), "The helper to copy was not found at " + missing.string() + ".");
    }
    // The source was refused before any folder was created.
    EXPECT_FALSE(fs::exists(root / "data"));

    fs::create_directories(root / "folder");
    // A folder given as the source is refused too, and still nothing is created.
    EXPECT_THROW(IntegrationSetup::installHelper(root / "folder", paths), IntegrationSetupError);
    EXPECT_FALSE(fs::exists(root / "data"));
}

TEST_F(IntegrationSetupTest, FailedInstallLeavesNoTemporaryCopy) {
    HarkwellPaths paths((root / "data").string());
    const auto source = root / "harkwell-hook";
    write(source, "program", fs::perms::owner_all);

    // A folder in the way of the installed program: the rename fails.
    write(fs::path(paths.installedHelper()) / "keep", "x");
    try {
        IntegrationSetup::installHelper(source, paths);
        FAIL() << "no error";
    } catch (const IntegrationSetupError& error) {
        EXPECT_EQ(error.kind, IntegrationSetupError::Kind::helperInstallFailed);
        EXPECT_EQ(error.description(), "Could not install the helper: " + error.reason);
        EXPECT_FALSE(error.reason.empty());
    }
    // Only the blocking folder is listed, so the failed install removed its temporary file.
    EXPECT_EQ(names(paths.binDirectory()), std::set<std::string>{"harkwell-hook"});
    EXPECT_TRUE(fs::is_directory(paths.installedHelper()));

    // A file in the way of the bin folder.
    HarkwellPaths blocked((root / "blocked").string());
    // bin is a regular file here, so creating the folder fails before any temporary file is
    // opened.
    write(blocked.binDirectory(), "not a folder");
    try {
        IntegrationSetup::installHelper(source, blocked);
        FAIL() << "no error";
    } catch (const IntegrationSetupError& error) {
        EXPECT_EQ(error.kind, IntegrationSetupError::Kind::helperInstallFailed);
    }
    // The blocking file keeps its content.
    EXPECT_EQ(read(blocked.binDirectory()), "not a folder");
}

TEST_F(IntegrationSetupTest, PlansInstallUninstallAndRestore) {
    const auto settings = root / "home/.claude/settings.json";
    const std::string helper = "/data/bin/harkwell-hook";

    // Removal where there is no file: nothing to do.
    auto removal = IntegrationSetup::planUninstall(Provider::claudeCode, settings, helper);
    EXPECT_TRUE(removal.isNoOp());
    EXPECT_EQ(removal.proposedText, std::nullopt);

    // Set-up of a missing file proposes a file with our entries.
    auto setUp = IntegrationSetup::planInstall(Provider::claudeCode, settings, helper);
    EXPECT_EQ(setUp.originalText, std::nullopt);
    ASSERT_TRUE(setUp.proposedText);
    // inspect on the proposed text confirms that the merger wrote the full set of entries for this
    // helper.
    EXPECT_EQ(HookConfigMerger::inspect(setUp.proposedText, IntegrationSetup::spec(Provider::claudeCode, helper)),
              HookInstallState::installed());

    write(settings, "{\n  \"theme\": \"dark\"\n}\n");
    const Date now = at("2026-01-02T03:04:05.000Z");
    auto plan = IntegrationSetup::planInstall(Provider::claudeCode, settings, helper);
    // apply writes the change and returns the path of the backup of the previous text; the fixed
    // time makes the stamp in that name predictable.
    auto backup = ConfigFileWriter::apply(plan, root / "backups", now);
    ASSERT_TRUE(backup);

    // The backup that apply wrote is listed, with its time.
    auto listed = IntegrationSetup::backups(settings, root / "backups");
    ASSERT_EQ(listed.size(), 1u);
    // The listed time comes from parsing the file name, and it equals now because now has no
    // milliseconds.
    EXPECT_EQ(listed[0], (ConfigBackup{*backup, now}));

    auto undo = IntegrationSetup::planUninstall(Provider::claudeCode, settings, helper);
    EXPECT_FALSE(undo.isNoOp());
    EXPECT_EQ(HookConfigMerger::inspect(undo.proposedText, IntegrationSetup::spec(Provider::claudeCode, helper)),
              HookInstallState::notConfigured());

    auto restore = IntegrationSetup::planRestore(listed[0], settings);
    // After apply the file holds the installed text, which restore reports as the original.
    EXPECT_EQ(restore.originalText, read(settings));
    EXPECT_EQ(restore.proposedText, "{\n  \"theme\": \"dark\"\n}\n");

    // Restoring a backup equal to the file is a no-op plan.
    write(settings, "{\n  \"theme\": \"dark\"\n}\n");
    // The file matches the backup again, so restoring has nothing to change.
    EXPECT_TRUE(IntegrationSetup::planRestore(listed[0], settings).isNoOp());

    // A backup deleted after it was listed.
    fs::remove(*backup);
    try {
        IntegrationSetup::planRestore(listed[0], settings);
        FAIL() << "no error";
    } catch (const IntegrationSetupError& error) {
        EXPECT_EQ(error.description(), "The backup " + backup->string() + " no longer exists.");
    }
}

TEST_F(IntegrationSetupTest, PlanErrorsPassThrough) {
    const auto settings = root / "hooks.json";
    // A trailing comma in an array is not JSON, so both plans fail in the merger with
    // HookConfigError.
    write(settings, "{\"hooks\": [1,]}");
    EXPECT_THROW(IntegrationSetup::planInstall(Provider::codexCLI, settings, "/h"), HookConfigError);
    EXPECT_THROW(IntegrationSetup::planUninstall(Provider::codexCLI, settings, "/h"), HookConfigError);
    // Bytes that are not UTF-8 fail while the file is read, with ConfigFileError, before any
    // merging.
    write(settings, "\xFF\xFE");
    EXPECT_THROW(IntegrationSetup::planInstall(Provider::codexCLI, settings, "/h"), ConfigFileError);

    // The backup's name is well formed but its content is not valid UTF-8, so restore fails with
    // ConfigFileError rather than backupMissing.
    const auto badBackup = root / "backups/hooks.json.20260102T030405Z.1.bak";
    write(badBackup, "\xC3");
    EXPECT_THROW(IntegrationSetup::planRestore({badBackup, at("2026-01-02T03:04:05.000Z")}, settings),
                 ConfigFileError);
}

TEST_F(IntegrationSetupTest, BackupsAreFilteredByNameAndSortedNewestFirst) {
    const auto folder = root / "backups";
    // Four names survive. The rest fail on piece count, a stamp of the wrong shape, month 13, a
    // missing Z, a suffix after .bak, or another file's prefix.
    for (const char* name : {
             "settings.json.20260102T030405Z.9f3a01c.bak",
             "settings.json.20260102T030405Z.0a.bak",
             "settings.json.20260103T000000Z.1.bak",
             "settings.json.20251231T235959Z..7..bak",  // empty pieces are dropped
             "settings.json.bak",
             "settings.json.20260102T030405Z.bak",
             "settings.json.x.20260102T030405Z.9f.bak",
             "settings.json.20260102T030405Z.1.2.bak",
             "settings.json.20261302T030405Z.1.bak",  // month 13
             "settings.json.20260102T030405.1.bak",
             "settings.json.20260102T030405Z.1.bak.tmp",
             "hooks.json.20260104T000000Z.1.bak",
             "xsettings.json.20260104T000000Z.1.bak",
         }) {
        write(folder / name, "{}");
    }
    auto listed = IntegrationSetup::backups(root / "settings.json", folder);
    std::vector<std::pair<std::string, Date>> got;
    for (const auto& backup : listed) got.emplace_back(backup.url.filename().string(), backup.createdAt);
    // Newest first; the two at 03:04:05 are ordered by descending name, so 9f3a01c comes before
    // 0a.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, Date>>{
                       {"settings.json.20260103T000000Z.1.bak", at("2026-01-03T00:00:00.000Z")},
                       {"settings.json.20260102T030405Z.9f3a01c.bak", at("2026-01-02T03:04:05.000Z")},
                       {"settings.json.20260102T030405Z.0a.bak", at("2026-01-02T03:04:05.000Z")},
                       {"settings.json.20251231T235959Z..7..bak", at("2025-12-31T23:59:59.000Z")},
                   }));
    EXPECT_EQ(listed[0].url, folder / "settings.json.20260103T000000Z.1.bak");
    EXPECT_EQ(listed[0].id(), listed[0].url);

    // A folder that does not exist lists nothing rather than throwing.
    EXPECT_TRUE(IntegrationSetup::backups(root / "settings.json", root / "no-such-folder").empty());

    // A settings path that is a link lists the backups of the file it points to.
    write(root / "dotfiles/hooks.json", "{}");
    // root/settings.json now links to dotfiles/hooks.json, so only the hooks.json backup is
    // listed.
    fs::create_symlink(root / "dotfiles/hooks.json", root / "settings.json");
    auto linked = IntegrationSetup::backups(root / "settings.json", folder);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0].url.filename(), "hooks.json.20260104T000000Z.1.bak");

    // A link whose file does not exist yet is followed the way the writer
    // follows it: its backups are named after the file it points to.
    write(folder / "fresh.json.20260105T000000Z.1.bak", "{}");
    // The link's target does not exist; resolveLinks still follows it, to fresh.json under the
    // canonical root.
    fs::create_symlink(root / "dotfiles/fresh.json", root / "pending.json");
    auto dangling = IntegrationSetup::backups(root / "pending.json", folder);
    ASSERT_EQ(dangling.size(), 1u);
    EXPECT_EQ(dangling[0].url.filename(), "fresh.json.20260105T000000Z.1.bak");
    EXPECT_EQ(ConfigFileWriter::resolveLinks(root / "pending.json"), fs::canonical(root) / "dotfiles/fresh.json");
}

TEST_F(IntegrationSetupTest, AHelperPathThatIsNotUTF8IsNeverWritten) {
    const auto settings = root / "claude" / "settings.json";
    // One path byte is not valid UTF-8, and every provider is tried with it.
    const std::string helper = (root / "lat\xE9n" / "harkwell-hook").string();
    for (Provider provider : allCases<Provider>()) {
        try {
            IntegrationSetup::planInstall(provider, settings, helper);
            FAIL() << "a non-UTF-8 helper path was planned";
        } catch (const IntegrationSetupError& error) {
            EXPECT_EQ(error, IntegrationSetupError::helperPathNotUTF8(helper));
            // The message shows that byte as the replacement character U+FFFD, while the error's
            // path keeps the raw bytes.
            EXPECT_EQ(error.description(), "The helper path " + (root / "lat\uFFFDn" / "harkwell-hook").string() +
                                               " is not UTF-8 text, so it cannot be written into the agent's "
                                               "settings file. Use a helper path, and a home folder, whose names "
                                               "are UTF-8.");
        }
    }
    // planInstall threw before reading anything, and plans write nothing, so the settings folder
    // was never created.
    EXPECT_FALSE(fs::exists(settings.parent_path()));
    // Removing our entries writes no path, so it still works.
    EXPECT_TRUE(IntegrationSetup::planUninstall(Provider::claudeCode, settings, helper).isNoOp());
}

TEST_F(IntegrationSetupTest, AHelperSourceThatIsNotAFileIsRefusedWithoutWaiting) {
    HarkwellPaths paths((root / "data").string());
    const auto pipe = root / "harkwell-hook";
    // Opening a named pipe for reading in blocking mode waits for a writer, so this test would
    // hang if the source were opened that way.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0700), 0);
    try {
        IntegrationSetup::installHelper(pipe, paths);
        FAIL() << "a named pipe was copied";
    } catch (const IntegrationSetupError& error) {
        EXPECT_EQ(error, IntegrationSetupError::helperSourceNotAFile(pipe.string(), FileType::namedPipe));
        EXPECT_EQ(error.description(), "The helper to copy at " + pipe.string() + " is a named pipe, not a regular file.");
    }
    // Refused before any data folder was made.
    EXPECT_FALSE(fs::exists(root / "data"));

    // Judging an installed copy that is a pipe must not wait on it either.
    write(root / "shipped", "program", fs::perms::owner_all);
    fs::create_directories(paths.binDirectory());
    // The installed copy is a pipe: stat succeeds and mode 0700 passes access, so the result rests
    // on sameContents, which cannot open it and gives outdated.
    ASSERT_EQ(::mkfifo(paths.installedHelper().c_str(), 0700), 0);
    EXPECT_EQ(IntegrationSetup::helperStatus(paths.installedHelper(), root / "shipped"), HelperStatus::outdated);
    // A pipe as the bundled copy gives outdated in the same way.
    EXPECT_EQ(IntegrationSetup::helperStatus(root / "shipped", pipe), HelperStatus::outdated);
}

// The screens and the settings file read these texts: every case has its own,
// and reading one back gives the case.
TEST(IntegrationSetup, SetUpStatesHaveTheirRawValues) {
    // Collects each case's raw text and checks that enumFromRaw maps it back to the same case.
    auto raws = [](auto cases) {
        std::vector<std::string> texts;
        for (auto value : cases) {
            texts.emplace_back(rawValue(value));
            EXPECT_EQ(enumFromRaw<decltype(value)>(texts.back()), value) << texts.back();
        }
        return texts;
    };
    EXPECT_EQ(raws(allCases<HookInstallState::Kind>()),
              (std::vector<std::string>{"partial", "needsRepair", "notConfigured", "installed"}));
    EXPECT_EQ(raws(allCases<HelperStatus>()),
              (std::vector<std::string>{"current", "missing", "outdated", "notExecutable"}));
    EXPECT_EQ(raws(allCases<IntegrationHealth::Kind>()),
              (std::vector<std::string>{"waiting", "silent", "receiving", "notApplicable"}));
    // Lookup is case-sensitive, so a capitalised text matches nothing.
    EXPECT_EQ(enumFromRaw<HelperStatus>("Current"), std::nullopt);
}

TEST(IntegrationSetup, ParseStampReadsWhatBackupStampWrites) {
    const Date d = at("2026-01-02T03:04:05.678Z");
    // backupStamp drops the milliseconds, so parsing its output gives the whole second.
    EXPECT_EQ(IntegrationSetup::parseStamp(ConfigFileWriter::backupStamp(d)), at("2026-01-02T03:04:05.000Z"));
    struct Case {
        const char* text;
        std::optional<Date> date;
    };
    // A valid stamp and a leap day parse. Nothing results from a common-year 29 February, hour 24,
    // minute 60, day 0, one character short, a lowercase z, a space for T, a sign in the date, one
    // character extra, or empty text.
    const Case cases[] = {
        {"20260102T030405Z", at("2026-01-02T03:04:05.000Z")},
        {"20240229T235959Z", at("2024-02-29T23:59:59.000Z")},
        {"20250229T000000Z", std::nullopt},
        {"20260102T240000Z", std::nullopt},
        {"20260102T006000Z", std::nullopt},
        {"20260100T000000Z", std::nullopt},
        {"2026010T030405Z", std::nullopt},
        {"20260102T030405z", std::nullopt},
        {"20260102 030405Z", std::nullopt},
        {"+2026012T030405Z", std::nullopt},
        {"20260102T030405Z1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(IntegrationSetup::parseStamp(c.text), c.date) << c.text;
}

TEST(IntegrationSetup, TestEventArgumentsAndPayload) {
    EXPECT_EQ(IntegrationSetup::testEventArguments(Provider::claudeCode),
              (std::vector<std::string>{"claude-code", "--test"}));
    EXPECT_EQ(IntegrationSetup::testEventArguments(Provider::codexCLI), (std::vector<std::string>{"codex", "--test"}));
    EXPECT_EQ(IntegrationSetup::testSessionPrefix, "harkwell-setup-check-");

    const std::string session = "harkwell-setup-check-0f8e1c6a-5d3b-4c49-9a57-2f6e1d0b9c11";
    for (Provider provider : allCases<Provider>()) {
        // The cwd has slashes and quotes; in the expected text the quotes appear as \" and each
        // slash as \/.
        auto payload = IntegrationSetup::testEventPayload(provider, session, "/home/dev/My \"Project\"");
        EXPECT_EQ(payload, R"({"cwd":"\/home\/dev\/My \"Project\"","hook_event_name":"SessionStart",)"
                           R"("session_id":")" + session + R"(","source":"setup-check"})");
        // Parsing undoes both escapes and gives the original cwd.
        auto parsed = nlohmann::json::parse(*payload);
        EXPECT_EQ(parsed["cwd"], "/home/dev/My \"Project\"");
    }
    // A backslash before a slash survives: dump doubles the backslash, the slash gets its own
    // backslash, and parsing restores the two characters.
    auto tricky = IntegrationSetup::testEventPayload(Provider::codexCLI, "s", "a\\/b");
    EXPECT_EQ(nlohmann::json::parse(*tricky)["cwd"], "a\\/b");
    // A byte that is not UTF-8 makes dump throw, and the payload comes back as nothing.
    EXPECT_EQ(IntegrationSetup::testEventPayload(Provider::codexCLI, "s", "bad \xFF"), std::nullopt);
}

}  // namespace
}  // namespace harkwell
