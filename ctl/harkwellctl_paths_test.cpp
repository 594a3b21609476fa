// The paths harkwellctl writes and shows: relative, tilde and home-folder
// forms all come out absolute and the same (see CtlTestSupport.h for how the
// rows run).

#include "ctl/CtlTestSupport.h"

namespace fs = std::filesystem;
using namespace harkwell;
using namespace harkwell::testing;

namespace {

// The row run from the working folder `cwd` instead of {WORK}.
Row named(Row row, std::string cwd) {
    // The copy keeps every other field; runTable expands cwd like any other text.
    row.cwd = std::move(cwd);
    return row;
}

}  // namespace

// Relative forms of --home, --from and --helper, run from {ROOT}, must resolve against that folder
// and be written as absolute paths. A later status from {WORK} with --home then finds the same
// helper installed.
TEST(HarkwellCtl, RelativeHelperPathsAreWrittenAbsolute) {
    // The agents run hooks from other working folders: a relative path in the
    // settings file would never run while status still said "installed".
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    const fs::path config = box.home / ".codex" / "hooks.json";
    const std::string configPath = config.string();
    // Relative to {ROOT}, e.g. "./data 'x' folder/bin/harkwell-hook", which names the helper the
    // first row installs.
    const std::string relativeHelper = "./" + box.data.filename().string() + "/bin/harkwell-hook";
    // The expected text holds the absolute helper path, not the relative word given.
    const std::string installed = installedDocument(helper, true);
    // The first three rows run from {ROOT} and the last three from {WORK}. From {WORK},
    // "bin/harkwell-hook" names nothing, and the error shows it joined to {WORK}. A "~" helper is
    // only a folder, yet status still reports not configured.
    box.runTable({
        named({"relative --home and --from",
               {"helper", "install", "--from", "built 'hook'/harkwell-hook", "--home", box.data.filename().string()},
               "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0},
              "{ROOT}"),
        named({"install with a relative --helper writes the absolute path",
               {"hooks", "install", "--provider", "codex", "--config", "default", "--helper", relativeHelper, "--yes"},
               creationDiff(configPath, installed) + "\nWrote " + configPath + ".\n" + kNoBackup, "", 0, {},
               [&] { EXPECT_EQ(readFile(config), installed); }},
              "{ROOT}"),
        named({"status with the same relative --helper", {"hooks", "status", "--provider", "codex", "--config",
                                                          "default", "--helper", relativeHelper},
               configPath + ": installed\n", "", 0},
              "{ROOT}"),
        {"status with the default helper of --home",
         {"hooks", "status", "--provider", "codex", "--config", "default", "--home", "{DATA}"},
         configPath + ": installed\n", "", 0},
        {"a relative helper that does not exist is named in full",
         {"hooks", "plan", "--provider", "codex", "--config", "default", "--helper", "bin/harkwell-hook"}, "",
         "Helper not found or not executable at {WORK}/bin/harkwell-hook.\n"
         "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was "
         "written.\n",
         1},
        {"a tilde --helper", {"hooks", "status", "--provider", "claude", "--config", "default", "--helper", "~"},
         "{HOME}/.claude/settings.json: not configured\n", "", 0},
    });
}

// HOME written with extra slashes must give the same clean paths in status and detect output.
TEST(HarkwellCtl, HomeWithExtraSlashesGivesTheSamePaths) {
    // The expected detect output lists both agents as not detected, which an executable at one of
    // the fixed places would contradict.
    if (systemHasAgents()) GTEST_SKIP() << "an agent is installed in a fixed system location";
    Sandbox box;
    const std::string home = box.home.string();
    // A trailing slash, two trailing slashes, and a leading extra slash that puts "//" before the
    // absolute path.
    for (const std::string& variable : {home + "/", home + "//", "/" + home}) {
        SCOPED_TRACE(variable);
        // Built by hand because Sandbox::env always uses the clean box.home.
        const std::vector<std::string> env = {"HOME=" + variable, "PATH=" + box.bin.string()};
        RunResult status = run({kCtl, "hooks", "status", "--provider", "claude", "--config", "default"}, env,
                               box.work.string());
        EXPECT_EQ(status.out, home + "/.claude/settings.json: not configured\n");
        EXPECT_EQ(status.status, 0);
        RunResult detect = run({kCtl, "detect"}, env, box.work.string());
        EXPECT_EQ(detect.out, "Claude Code: notDetected\n  Hook config file: " + home +
                                  "/.claude/settings.json\nCodex CLI: notDetected\n  Hook config file: " + home +
                                  "/.codex/hooks.json\n");
    }
}
