// harkwellctl's command line: commands, options and where their words may
// stand (see CtlTestSupport.h for how the rows run).

#include "ctl/CtlTestSupport.h"

namespace fs = std::filesystem;
using namespace harkwell;
using namespace harkwell::testing;

namespace {

// Held without its final newline because it is reused: help prints it plus "\n" on standard output
// with status 0, while errors print it on standard error with status 1.
const std::string kUsage =
    "Usage:\n"
    "  harkwellctl detect\n"
    "  harkwellctl hooks status    --provider claude|codex --config <file|default> [--helper <path>]\n"
    "  harkwellctl hooks plan      --provider claude|codex --config <file|default> [--helper <path>]\n"
    "  harkwellctl hooks install   --provider claude|codex --config <file|default> [--helper <path>] "
    "[--backup-dir <dir>] [--yes]\n"
    "  harkwellctl hooks uninstall --provider claude|codex --config <file|default> [--helper <path>] "
    "[--backup-dir <dir>] [--yes]\n"
    "  harkwellctl helper install  --from <built harkwell-hook> [--home <dir>]\n"
    "  harkwellctl diagnostics     [--home <dir>]\n"
    "\n"
    "--config default means ~/.claude/settings.json (claude) or ~/.codex/hooks.json (codex).\n"
    "--helper defaults to ~/.local/share/Harkwell/bin/harkwell-hook.\n"
    "install/uninstall only print the preview unless --yes is given.";

// An option error prints its own sentence, a blank line, then the usage, all on standard error.
const std::string kConfigRequired = "--config is required (a path, or 'default').\n\n" + kUsage + "\n";
const std::string kProviderRequired = "--provider must be 'claude' or 'codex'.\n\n" + kUsage + "\n";

}  // namespace

// All rows share one sandbox. "--help" wins over "--yes" and every other word, and the "--config
// --yes" row only reads status, so no row here installs anything. Later rows still see a home with
// no agent settings files.
TEST(HarkwellCtl, CommandLineParsing) {
    Sandbox box;
    // No settings file exists in the sandbox home, so status reports "not configured". {HOME}
    // expands to a path holding a space and a single quote, which the output shows unquoted.
    const std::string claudeStatus = "{HOME}/.claude/settings.json: not configured\n";
    // The rows pin the parse order. Options are checked before the sub-command: "hooks frob" alone
    // reports --config, but with valid options it prints the usage. A trailing "--provider" has no
    // value, so the provider counts as missing. An unknown option swallows the next word, so
    // "--verbose detect" leaves no command and prints help with status 0. A relative --config is
    // joined to the working folder; "./" is dropped but ".." is kept.
    box.runTable({
        {"no arguments", {}, kUsage + "\n", "", 0},
        {"--help alone", {"--help"}, kUsage + "\n", "", 0},
        {"--help anywhere wins",
         {"hooks", "install", "--provider", "claude", "--config", "default", "--yes", "--help"},
         kUsage + "\n",
         "",
         0},
        {"unknown command", {"frobnicate"}, "", kUsage + "\n", 1},
        {"command words are case-sensitive", {"Detect"}, "", kUsage + "\n", 1},
        {"hooks without sub-command", {"hooks"}, "", kUsage + "\n", 1},
        {"helper without sub-command", {"helper"}, "", kUsage + "\n", 1},
        {"helper with unknown sub-command", {"helper", "remove", "--from", "{HOOK}"}, "", kUsage + "\n", 1},
        {"unknown sub-command with valid options",
         {"hooks", "frob", "--provider", "claude", "--config", "default"},
         "",
         kUsage + "\n",
         1},
        {"unknown sub-command without options reports --config first", {"hooks", "frob"}, "", kConfigRequired, 1},
        {"missing --config", {"hooks", "status", "--provider", "claude"}, "", kConfigRequired, 1},
        {"missing --provider", {"hooks", "status", "--config", "default"}, "", kProviderRequired, 1},
        {"provider words are case-sensitive",
         {"hooks", "status", "--config", "default", "--provider", "Claude"},
         "",
         kProviderRequired,
         1},
        {"unknown provider", {"hooks", "plan", "--config", "default", "--provider", "gemini"}, "", kProviderRequired, 1},
        {"a trailing option word is positional",
         {"hooks", "status", "--config", "default", "--provider"},
         "",
         kProviderRequired,
         1},
        {"--yes after --config is its value, and a relative config is taken from the working folder",
         {"hooks", "status", "--provider", "claude", "--config", "--yes"},
         "{WORK}/--yes: not configured\n",
         "",
         0},
        {"options may come before the command", {"--provider", "claude", "hooks", "status", "--config", "default"},
         claudeStatus, "", 0},
        {"a later option replaces an earlier one",
         {"hooks", "status", "--provider", "codex", "--config", "default", "--provider", "claude"},
         claudeStatus,
         "",
         0},
        {"an unknown option takes the next word as its value", {"--verbose", "detect"}, kUsage + "\n", "", 0},
        {"an unknown option and its value are ignored",
         {"hooks", "status", "--colour", "always", "--provider", "claude", "--config", "default"},
         claudeStatus,
         "",
         0},
        {"extra positional words are ignored",
         {"hooks", "status", "extra", "words", "--provider", "claude", "--config", "default"},
         claudeStatus,
         "",
         0},
        {"--config default is the real home folder's file, also with --home",
         {"hooks", "status", "--provider", "codex", "--config", "default", "--home", "{DATA}"},
         "{HOME}/.codex/hooks.json: not configured\n",
         "",
         0},
        {"tilde in --config is the home folder",
         {"hooks", "status", "--provider", "codex", "--config", "~/.codex/hooks.json"},
         "{HOME}/.codex/hooks.json: not configured\n",
         "",
         0},
        {"relative --config from a nested working folder",
         {"hooks", "status", "--provider", "codex", "--config", "../home 'dev'/./x.json"},
         "{WORK}/../home 'dev'/x.json: not configured\n",
         "",
         0},
    });
}
