// harkwellctl hooks status, plan, install and uninstall, helper install, and
// the installed hook delivering events (see CtlTestSupport.h for how the rows
// run).

#include "core/capture/EventCoding.h"
#include "ctl/CtlTestSupport.h"

namespace fs = std::filesystem;
using namespace harkwell;
using namespace harkwell::testing;

namespace {

// Printed after a preview when --yes is missing, and after plan whether or not --yes is given.
const std::string kPreviewOnly = "Preview only. Re-run with --yes to apply (a timestamped backup is made first).\n";

// The error for a helper missing from the --home data folder; runTable fills in {DATA} before
// comparing.
const std::string kHelperMissing =
    "Helper not found or not executable at {DATA}/bin/harkwell-hook.\n"
    "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was written.\n";

}  // namespace

// One claude settings file is taken through its whole life, in order. The rows cover refusals
// while no helper exists, helper install, previews, creation, no-op repeats, status, uninstall
// with a backup, and status again. Each row depends on the files earlier rows left.
TEST(HarkwellCtl, InstallPlanAndUninstallClaudeHooks) {
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const fs::path settings = box.home / ".claude" / "settings.json";
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    // Expected claude document: nine handlers, one per claude event. This is the count the row
    // using another --helper reports as stale.
    const std::string installed = installedDocument(helper, false);
    const std::string settingsPath = settings.string();
    auto noSettings = [&] { EXPECT_FALSE(fs::exists(settings)); };
    auto noBackups = [&] { EXPECT_FALSE(fs::exists(box.data / "backups")); };
    // Shared words; {DATA} holds the helper once the helper-install row has run.
    const CommandWords cmd{{"--provider", "claude", "--config", "default", "--home", "{DATA}"}};
    // What plan prints for a file that does not yet exist: the creation diff, a blank line, then
    // the preview note.
    const std::string preview = creationDiff(settingsPath, installed) + "\n" + kPreviewOnly;
    // Uninstall turns the installed document back into "{}\n". replacementDiff fits because "{}"
    // equals no line of the installed text.
    const std::string removal = replacementDiff(settingsPath, installed, "{}\n") + "\n";
    // A folder and a script without execute permission, so two rows can show that neither counts
    // as a helper.
    fs::create_directories(box.root / "a folder");
    // Mode 0644 lacks execute permission. "../not executable" is resolved from {WORK}, and the
    // error names it as {WORK}/../not executable without collapsing the "..".
    writeFile(box.root / "not executable", "#!/bin/sh\n", 0644);

    box.runTable({
        {"plan refuses while the helper is missing", cmd({"hooks", "plan"}), "", kHelperMissing, 1, {}, noSettings},
        {"install refuses while the helper is missing", cmd({"hooks", "install"}, {"--yes"}), "", kHelperMissing, 1,
         {}, noSettings},
        {"a folder is no helper", cmd({"hooks", "plan"}, {"--helper", "{ROOT}/a folder"}), "",
         "Helper not found or not executable at {ROOT}/a folder.\n"
         "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was "
         "written.\n",
         1},
        {"a file without execute permission is no helper",
         cmd({"hooks", "install"}, {"--helper", "../not executable", "--yes"}), "",
         "Helper not found or not executable at {WORK}/../not executable.\n"
         "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was "
         "written.\n",
         1, {}, noSettings},
        {"uninstall needs no helper", cmd({"hooks", "uninstall"}, {"--yes"}),
         "No changes needed for " + settingsPath + ".\n", "", 0, {}, noSettings},
        {"helper install needs --from", {"helper", "install", "--home", "{DATA}"}, "",
         "--from <path to built harkwell-hook> is required.\n", 1},
        {"helper install from a missing file", {"helper", "install", "--from", "../nowhere/harkwell-hook", "--home",
                                                "{DATA}"},
         "", "Error: The helper to copy was not found at {WORK}/../nowhere/harkwell-hook.\n", 1, {},
         [&] { EXPECT_FALSE(fs::exists(box.data)); }},
        {"helper install with --from", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0, {},
         [&] {
             // The copy gets mode 0700, although the source from makeFakeHelper has 0755.
             EXPECT_EQ(modeOf(helper), 0700u);
             // The copy holds the source bytes unchanged.
             EXPECT_EQ(readFile(helper), readFile(fake));
         }},
        {"plan previews a new file", cmd({"hooks", "plan"}), preview, "", 0, {}, noSettings},
        {"plan never writes, also with --yes", cmd({"hooks", "plan"}, {"--yes"}), preview, "", 0, {}, noSettings},
        {"install without --yes only previews", cmd({"hooks", "install"}), preview, "", 0, {}, noSettings},
        {"install --yes creates the file", cmd({"hooks", "install"}, {"--yes"}),
         creationDiff(settingsPath, installed) + "\nWrote " + settingsPath + ".\n" + kNoBackup, "", 0, {},
         [&] {
             // The created file holds exactly the expected document.
             EXPECT_EQ(readFile(settings), installed);
             // A new settings file is created with mode 0600.
             EXPECT_EQ(modeOf(settings), 0600u);
             // Nothing existed before, so no default backup folder was made.
             noBackups();
         }},
        {"a second install needs no changes", cmd({"hooks", "install"}, {"--yes"}),
         "No changes needed for " + settingsPath + ".\n", "", 0, {}, noBackups},
        {"so does a second plan", cmd({"hooks", "plan"}), "No changes needed for " + settingsPath + ".\n", "", 0},
        {"status after install", cmd({"hooks", "status"}), settingsPath + ": installed\n", "", 0},
        {"status with another helper path counts stale handlers",
         cmd({"hooks", "status"}, {"--helper", "/opt/other/harkwell-hook"}),
         settingsPath + ": needs repair (9 handler(s) point at another helper path)\n", "", 0},
        {"uninstall without --yes only previews", cmd({"hooks", "uninstall"}), removal + kPreviewOnly, "", 0, {},
         [&] { EXPECT_EQ(readFile(settings), installed); }},
        {"uninstall --yes writes a backup into --backup-dir",
         cmd({"hooks", "uninstall"}, {"--yes", "--backup-dir", "~/my 'backups'"}),
         removal + "Wrote " + settingsPath + ".\nBackup: {BACKUP}\n", "", 0,
         [&] { box.backupFolder = box.home / "my 'backups'"; },
         [&] {
             // Uninstall leaves an empty object, not a missing file.
             EXPECT_EQ(readFile(settings), "{}\n");
             // backupFolder was set in this row's before step, because "~/my 'backups'" resolves
             // under the sandbox home; runTable looked up {BACKUP} there.
             auto backups = filesIn(box.backupFolder);
             ASSERT_EQ(backups.size(), 1u);
             EXPECT_EQ(readFile(backups[0]), installed);
             EXPECT_EQ(modeOf(backups[0]), 0600u);
             // The backup name starts with the settings file name and a dot; the rest of the name
             // is not compared.
             EXPECT_TRUE(backups[0].filename().string().starts_with("settings.json.")) << backups[0];
             // With --backup-dir given, the default data/backups folder stays absent.
             noBackups();
         }},
        {"a second uninstall needs no changes", cmd({"hooks", "uninstall"}, {"--yes"}),
         "No changes needed for " + settingsPath + ".\n", "", 0},
        {"status after uninstall", cmd({"hooks", "status"}), settingsPath + ": not configured\n", "", 0},
    });
}

// A user's own settings outside the home folder are merged, backed up and later repaired. Status
// must tell apart not configured, installed, partially installed and needs repair.
TEST(HarkwellCtl, ExistingSettingsAreMergedAndBackedUp) {
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    // A config path outside the sandbox home, with a space and a quote in its folder name.
    const fs::path config = box.root / "their 'config'" / "hooks.json";
    const std::string configPath = config.string();
    // The user's file: a model key and one user Stop hook, both of which must survive the merge.
    const std::string theirs =
        "{\n  \"model\": \"o4\",\n  \"hooks\": {\n    \"Stop\": [\n      {\n        \"hooks\": [\n"
        "          {\n            \"type\": \"command\",\n            \"command\": \"notify-send done\"\n"
        "          }\n        ]\n      }\n    ]\n  }\n}\n";
    // Codex hooks on every event but Interrupt and SessionEnd, one of them pointing at an old copy.
    nlohmann::ordered_json partial = nlohmann::ordered_json::parse(installedDocument(helper, true));
    // Dropping these two events gives the partial file that status reports as missing Interrupt
    // and SessionEnd.
    partial["hooks"].erase("Interrupt");
    partial["hooks"].erase("SessionEnd");
    // ordered_json keeps key order and dump(2) indents by two spaces, so with the trailing newline
    // the text matches the printer's layout.
    const std::string partialText = partial.dump(2) + "\n";
    nlohmann::ordered_json stale = partial;
    // Only the first Stop handler points at another helper path, so status counts one stale
    // handler.
    stale["hooks"]["Stop"][0]["hooks"][0]["command"] = "'/old place/harkwell-hook' codex";
    const std::string staleText = stale.dump(2) + "\n";
    // --config is the explicit path here, not default.
    const CommandWords cmd{{"--provider", "codex", "--config", configPath, "--home", "{DATA}"}};
    // Builds an outCheck that compares only the start and end of standard output, for rows whose
    // diff body is not spelled out.
    auto startsAndEnds = [](std::string head, std::string tail) {
        return [head, tail](const std::string& out) {
            EXPECT_TRUE(out.starts_with(head)) << out;
            EXPECT_TRUE(out.ends_with(tail)) << out;
        };
    };
    // Both diff header lines name the config because the file already exists. The hunk numbers
    // after "@@ " are not compared.
    const std::string diffHead = "--- " + configPath + "\n+++ " + configPath + "\n@@ ";

    // The before step writes the user's file with mode 0640. The after-check expects that mode
    // kept, both user entries still present, and one backup holding the user's original text. The
    // empty out string is unused once outCheck is set.
    Row merge{"install --yes keeps the user's entries and backs the file up",
              cmd({"hooks", "install"}, {"--yes"}),
              "",
              "",
              0,
              [&] { writeFile(config, theirs, 0640); },
              [&] {
                  std::string now = readFile(config);
                  EXPECT_NE(now.find("\"model\": \"o4\""), std::string::npos) << now;
                  EXPECT_NE(now.find("notify-send done"), std::string::npos) << now;
                  EXPECT_EQ(modeOf(config), 0640u);
                  auto backups = filesIn(box.data / "backups");
                  ASSERT_EQ(backups.size(), 1u);
                  EXPECT_EQ(readFile(backups[0]), theirs);
              }};
    // The backup's name is only known after the run, so this check reads the backup folder to
    // build the expected tail. The diff must also add the helper's shell-quoted command line.
    merge.outCheck = [&](const std::string& out) {
        auto backups = filesIn(box.data / "backups");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_TRUE(out.starts_with(diffHead)) << out;
        EXPECT_TRUE(out.ends_with("\n\nWrote " + configPath + ".\nBackup: " + backups[0].string() + "\n")) << out;
        EXPECT_NE(out.find("+            \"command\": " + jsonString(shellQuote(helper) + " codex")),
                  std::string::npos)
            << out;
    };
    // Writes the partial file in its own before step, then expects a diff header, a blank line and
    // the preview note at the end.
    Row partialPlan{"plan on a partial file", cmd({"hooks", "plan"}), "", "", 0,
                    [&] { writeFile(config, partialText); }};
    partialPlan.outCheck = startsAndEnds(diffHead, "\n\n" + kPreviewOnly);

    // Runs right after the stale-status row, so it reads the stale file; its backup goes to
    // {ROOT}/b instead of the data folder.
    Row repair{"install repairs it", cmd({"hooks", "install"}, {"--yes", "--backup-dir", "{ROOT}/b"}), "", "", 0,
               {}, [&] {
                   auto backups = filesIn(box.root / "b");
                   ASSERT_EQ(backups.size(), 1u);
                   EXPECT_EQ(readFile(backups[0]), staleText);
               }};
    // Besides the header and tail, the diff must remove the stale command line with its trailing
    // comma, because the timeout key follows it.
    repair.outCheck = [&](const std::string& out) {
        auto backups = filesIn(box.root / "b");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_TRUE(out.starts_with(diffHead)) << out;
        EXPECT_NE(out.find("\n-            \"command\": \"'/old place/harkwell-hook' codex\",\n"), std::string::npos)
            << out;
        EXPECT_TRUE(out.ends_with("\n\nWrote " + configPath + ".\nBackup: " + backups[0].string() + "\n")) << out;
    };

    // The order matters. The rows run status on the user's file, the merge, status, then the
    // partial file and its plan, then the stale file, its repair and a final status.
    box.runTable({
        {"helper install", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0},
        {"status of a file with only the user's hooks", cmd({"hooks", "status"}),
         configPath + ": not configured\n", "", 0, [&] { writeFile(config, theirs, 0640); }},
        merge,
        {"status after the merge", cmd({"hooks", "status"}), configPath + ": installed\n", "", 0},
        {"status of a partial file", cmd({"hooks", "status"}),
         configPath + ": partially installed (missing: Interrupt, SessionEnd)\n", "", 0,
         [&] { writeFile(config, partialText); }},
        partialPlan,
        {"status of a file with a stale handler", cmd({"hooks", "status"}),
         configPath + ": needs repair (1 handler(s) point at another helper path)\n", "", 0,
         [&] { writeFile(config, staleText); }},
        repair,
        {"and then it is installed", cmd({"hooks", "status"}), configPath + ": installed\n", "", 0},
    });
}

// End to end: installs the built hook program and both providers' settings with the defaults. It
// then runs each stored handler the way that agent starts it and expects one decoded event per run
// in the spool.
TEST(HarkwellCtl, InstalledHookDeliversEventsToTheSpool) {
    // Stops the test at once when the hook program is not built, since every later step needs it.
    ASSERT_EQ(access(kHook.c_str(), X_OK), 0) << "the hook program is not built: " << kHook;
    Sandbox box;
    // Without --home, the data folder is .local/share/Harkwell under the sandbox HOME.
    const fs::path dataHome = box.home / ".local" / "share" / "Harkwell";
    const std::string helper = (dataHome / "bin" / "harkwell-hook").string();
    Row claudeHooks{"claude hooks", {"hooks", "install", "--provider", "claude", "--config", "default", "--yes"},
                    "", "", 0};
    // The diff depends on the sandbox paths, so only the ending after it is compared. box.expand
    // fills {HOME} because outCheck receives the raw output.
    claudeHooks.outCheck = [&](const std::string& out) {
        EXPECT_TRUE(out.ends_with(box.expand("\nWrote {HOME}/.claude/settings.json.\n") + kNoBackup)) << out;
    };
    Row codexHooks{"codex hooks", {"hooks", "install", "--provider", "codex", "--config", "default", "--yes"},
                   "", "", 0};
    codexHooks.outCheck = [&](const std::string& out) {
        EXPECT_TRUE(out.ends_with(box.expand("\nWrote {HOME}/.codex/hooks.json.\n") + kNoBackup)) << out;
    };
    // helper install takes only --from here; {HOOK} expands to the built hook program.
    box.runTable({
        {"helper install from the built hook program", {"helper", "install", "--from", "{HOOK}"},
         "Installed helper at " + helper + " (mode 0700).\n", "", 0},
        claudeHooks,
        codexHooks,
    });

    // Claude Code starts the command with its arguments, no shell.
    auto claude = nlohmann::json::parse(readFile(box.home / ".claude" / "settings.json"));
    // The handler of the first SessionStart entry.
    const auto& claudeHandler = claude["hooks"]["SessionStart"][0]["hooks"][0];
    // The command and its args form argv directly, with no shell between.
    std::vector<std::string> argv = {claudeHandler["command"].get<std::string>()};
    for (const auto& a : claudeHandler["args"]) argv.push_back(a.get<std::string>());
    // The command must be the absolute helper path, since no shell will resolve it.
    EXPECT_EQ(argv[0], helper);
    // The event JSON goes to the helper on standard input. box.env sets HOME, so the helper writes
    // under the sandbox.
    RunResult r = run(argv, box.env(), box.work.string(),
                      R"({"hook_event_name":"SessionStart","session_id":"e2e-claude","cwd":"/tmp","source":"startup"})");
    EXPECT_EQ(r.status, 0);
    // A handled event produces no output and exit status 0.
    EXPECT_EQ(r.out + r.err, "");

    // Codex hands its command line to a shell.
    auto codex = nlohmann::json::parse(readFile(box.home / ".codex" / "hooks.json"));
    // For codex the command is one shell line. Running it through /bin/sh -c checks that the
    // quoting holds for a path with a space and a quote.
    std::string line = codex["hooks"]["SessionStart"][0]["hooks"][0]["command"].get<std::string>();
    r = run({"/bin/sh", "-c", line}, box.env(), box.work.string(),
            R"({"hook_event_name":"SessionStart","session_id":"e2e-codex","cwd":"/tmp"})");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");

    // One line per run, in run order; on a mismatch, the helper log is printed with the failure.
    auto lines = linesOf(readFile(dataHome / "spool" / "events.jsonl"));
    ASSERT_EQ(lines.size(), 2u) << readFile(dataHome / "logs" / "helper.log");
    // The first line must decode to the claude provider with the given session and category.
    AgentEvent first = EventCoding::decodeLine(lines[0]);
    EXPECT_EQ(first.provider, Provider::claudeCode);
    EXPECT_EQ(first.sessionID, "e2e-claude");
    EXPECT_EQ(first.category, EventCategory::sessionStarted);
    AgentEvent second = EventCoding::decodeLine(lines[1]);
    EXPECT_EQ(second.provider, Provider::codexCLI);
    EXPECT_EQ(second.sessionID, "e2e-codex");
    // Neither run may have created a helper log.
    EXPECT_FALSE(fs::exists(dataHome / "logs" / "helper.log"));
}
