// What harkwellctl refuses: settings it cannot read or must not replace, and
// helper paths it cannot write; each failure says nothing was written (see
// CtlTestSupport.h for how the rows run).

#include "ctl/CtlTestSupport.h"

namespace fs = std::filesystem;
using namespace harkwell;
using namespace harkwell::testing;

// Each row here gives the program a settings file it cannot parse or merge. It expects exit status
// 1, the given error on standard error and nothing on standard output. The after-checks then
// confirm that the file's bytes are unchanged and that no backup folder appeared.
TEST(HarkwellCtl, UnreadableSettingsAreNeverWritten) {
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    // The default codex settings path inside the sandbox home, so rows passing "--config default"
    // read exactly this file.
    const fs::path config = box.home / ".codex" / "hooks.json";
    const std::string configPath = config.string();
    // Shared option words for the hooks rows. "--home {DATA}" points at the data folder where the
    // first row installs the helper, so a refusal below comes from the settings file and not from
    // a missing helper.
    const CommandWords cmd{{"--provider", "codex", "--config", "default", "--home", "{DATA}"}};
    // Invalid only because of the comma after the hooks object. Counting characters, the closing
    // brace after that comma sits at column 24, which is the position the expected parse error
    // names.
    const std::string notJSON = "{\"hooks\": {\"Stop\": []},}\n";
    const std::string parseError =
        "Error: The file is not valid JSON (line 1, column 24: Expected a string key). It was not modified.\n"
        "Nothing was written.\n";
    // Builds one after-check per expected text. The inner lambda copies text so each check keeps
    // its own string after untouched returns, while config and box stay captured by reference to
    // this test's locals.
    auto untouched = [&](std::string text) {
        return [&, text] {
            EXPECT_EQ(readFile(config), text);
            EXPECT_FALSE(fs::exists(box.data / "backups"));
        };
    };
    // Rows run in order in one sandbox. The helper-install row's before step writes the invalid
    // file, so the four rows after it all see it. Each later row with a before step overwrites the
    // file with its own bad content. The UTF-8 row has no after-check, so only its output and
    // status are compared.
    box.runTable({
        {"helper install", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0,
         [&] { writeFile(config, notJSON); }},
        {"status of invalid JSON", cmd({"hooks", "status"}), "", parseError, 1, {}, untouched(notJSON)},
        {"plan of invalid JSON", cmd({"hooks", "plan"}), "", parseError, 1, {}, untouched(notJSON)},
        {"install of invalid JSON", cmd({"hooks", "install"}, {"--yes"}), "", parseError, 1, {}, untouched(notJSON)},
        {"uninstall of invalid JSON", cmd({"hooks", "uninstall"}, {"--yes"}), "", parseError, 1, {},
         untouched(notJSON)},
        {"a top-level array", cmd({"hooks", "install"}, {"--yes"}), "",
         "Error: The file's top-level value is not a JSON object. It was not modified.\nNothing was written.\n", 1,
         [&] { writeFile(config, "[]\n"); }, untouched("[]\n")},
        {"hooks that are not an object", cmd({"hooks", "install"}, {"--yes"}), "",
         "Error: Unexpected structure at hooks (expected object). The merge is ambiguous, so the file was not "
         "modified.\nNothing was written.\n",
         1, [&] { writeFile(config, "{\"hooks\": []}\n"); }, untouched("{\"hooks\": []}\n")},
        {"bytes that are not UTF-8", cmd({"hooks", "status"}), "",
         "Error: " + configPath + " is not UTF-8 text. It was not modified.\nNothing was written.\n", 1,
         [&] { writeFile(config, "{\"a\": \"\xff\"}\n"); }},
    });
}

// Failures that used to hang (a named pipe at a settings path) or to lose the
// closing line (a folder that cannot be made): each ends with the error and
// "Nothing was written.", and the files stay as they were.
TEST(HarkwellCtl, EveryFailureToWriteSaysNothingWasWritten) {
    // Sets up two named pipes, a regular file used where a folder is expected, and an existing
    // codex settings file. Every failing row must then print its error followed by "Nothing was
    // written." and leave these objects as they were.
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const fs::path claudeSettings = box.home / ".claude" / "settings.json";
    const fs::path pipe = box.root / "pipe.json";
    // mkfifo makes no parent folders, so the .claude folder must exist first.
    fs::create_directories(claudeSettings.parent_path());
    // A named pipe at the default claude settings path. Reading a pipe with no writer blocks, so
    // these rows finish only if the program refuses the path by its type.
    ASSERT_EQ(::mkfifo(claudeSettings.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A regular file named afile: no path below it can be a folder, so the last two rows fail with
    // "Not a directory" when the program tries to create {ROOT}/afile.
    writeFile(box.root / "afile", "not a folder");
    const fs::path codexSettings = box.home / ".codex" / "hooks.json";
    // Existing codex settings, so the backup-folder row has a file to replace and a backup to
    // make.
    writeFile(codexSettings, "{}\n");
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    const CommandWords claude{{"--provider", "claude", "--config", "default", "--home", "{DATA}"}};
    // The codex words lack --config because each row below passes its own, either default or a
    // path.
    const CommandWords codex{{"--provider", "codex", "--home", "{DATA}"}};
    const std::string claudePipe = "Error: {HOME}/.claude/settings.json is a named pipe, not a regular file. It was "
                                   "not modified.\nNothing was written.\n";
    // After-check for the pipe rows: both paths are still named pipes and not regular files put in
    // their place, and no backup folder was made.
    auto pipesStay = [&] {
        EXPECT_TRUE(fs::is_fifo(claudeSettings));
        EXPECT_TRUE(fs::is_fifo(pipe));
        EXPECT_FALSE(fs::exists(box.data / "backups"));
    };
    // The document an install would write. It is used to build the diffs that the two folder rows
    // still print on standard output before their error.
    const std::string codexInstalled = installedDocument(helper, true);
    // In the backup-folder row, the full replacement diff of "{}\n" is printed, then creating the
    // backup folder fails and the settings keep "{}\n". In the settings-folder row, a creation
    // diff for {ROOT}/afile/hooks.json is printed and afile keeps its text. The pipe rows print
    // nothing on standard output.
    box.runTable({
        {"helper install", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0},
        {"status of a pipe", claude({"hooks", "status"}), "", claudePipe, 1, {}, pipesStay},
        {"install over a pipe", claude({"hooks", "install", "--yes"}), "", claudePipe, 1, {}, pipesStay},
        {"plan of a pipe named by --config", codex({"hooks", "plan", "--config", pipe.string()}), "",
         "Error: {ROOT}/pipe.json is a named pipe, not a regular file. It was not modified.\nNothing was written.\n",
         1, {}, pipesStay},
        {"helper install from a pipe", {"helper", "install", "--from", pipe.string(), "--home", "{DATA}"}, "",
         "Error: The helper to copy at {ROOT}/pipe.json is a named pipe, not a regular file.\n", 1, {}, pipesStay},
        {"a backup folder that cannot be made",
         codex({"hooks", "install", "--config", "default", "--backup-dir", "{ROOT}/afile/sub", "--yes"}),
         replacementDiff(codexSettings.string(), "{}\n", codexInstalled) + "\n",
         "Error: Could not create the folder {ROOT}/afile: Not a directory\nNothing was written.\n", 1, {},
         [&] { EXPECT_EQ(readFile(codexSettings), "{}\n"); }},
        {"a settings folder that cannot be made",
         codex({"hooks", "install", "--config", "{ROOT}/afile/hooks.json", "--yes"}),
         creationDiff(box.root.string() + "/afile/hooks.json", codexInstalled) + "\n",
         "Error: Could not create the folder {ROOT}/afile: Not a directory\nNothing was written.\n", 1, {},
         [&] { EXPECT_EQ(readFile(box.root / "afile"), "not a folder"); }},
    });
}

// A path that is not UTF-8 would make the settings file unreadable for every
// later command; it is refused before anything is written.
TEST(HarkwellCtl, HelperPathsThatAreNotUTF8AreRefused) {
    // Install and plan both refuse a helper path holding a byte that is not valid UTF-8, before
    // any preview. A non-UTF-8 home folder blocks only the writing of its default helper path.
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    // The folder name holds a lone byte that is not valid UTF-8 on its own. The script is made
    // executable so the refusal cannot be the missing-helper error.
    const fs::path latin = box.root / "lat\xE9n" / "harkwell-hook";
    writeFile(latin, "#!/bin/sh\nexit 0\n", 0755);
    // The expected message shows the path with the replacement character U+FFFD in place of that
    // byte, so the error text itself stays UTF-8.
    const std::string shown = replaceAll(latin.string(), "\xE9", "\uFFFD");
    const std::string tail = " is not UTF-8 text, so it cannot be written into the agent's settings file. Use a "
                             "helper path, and a home folder, whose names are UTF-8.\nNothing was written.\n";
    const fs::path codexSettings = box.home / ".codex" / "hooks.json";
    // Both refusals must leave the codex settings file uncreated.
    auto noSettings = [&] { EXPECT_FALSE(fs::exists(codexSettings)); };
    // No --home here: the helper is named directly, so only the encoding of its path can cause the
    // refusal.
    box.runTable({
        {"--helper", {"hooks", "install", "--provider", "codex", "--config", "default", "--helper", latin.string(), "--yes"},
         "", "Error: The helper path " + shown + tail, 1, {}, noSettings},
        {"plan too", {"hooks", "plan", "--provider", "codex", "--config", "default", "--helper", latin.string()},
         "", "Error: The helper path " + shown + tail, 1, {}, noSettings},
    });

    // A home folder that is not UTF-8 puts the default helper path there.
    box.home = box.root / "h\xE9me";
    // Sandbox::ctl, env and expand read box.home on each call. From here on, the program runs with
    // HOME set to this folder, and {HOME} in expected texts means it too.
    fs::create_directories(box.home);
    const fs::path claudeSettings = box.home / ".claude" / "settings.json";
    // The default helper under the new home, as the error renders it, with U+FFFD for the byte.
    const std::string defaultHelper = replaceAll(box.home.string(), "\xE9", "\uFFFD") +
                                      "/.local/share/Harkwell/bin/harkwell-hook";
    // Helper install into that home and status both succeed, so only the step that would write the
    // helper path into a settings file refuses. The claude settings file is still absent
    // afterwards.
    box.runTable({
        {"helper install into that home", {"helper", "install", "--from", fake.string()},
         "Installed helper at {HOME}/.local/share/Harkwell/bin/harkwell-hook (mode 0700).\n", "", 0},
        {"status still reads", {"hooks", "status", "--provider", "claude", "--config", "default"},
         "{HOME}/.claude/settings.json: not configured\n", "", 0},
        {"install refuses the default helper", {"hooks", "install", "--provider", "claude", "--config", "default", "--yes"},
         "", "Error: The helper path " + defaultHelper + tail, 1, {},
         [&] { EXPECT_FALSE(fs::exists(claudeSettings)); }},
    });
}
