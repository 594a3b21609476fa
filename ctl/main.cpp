// harkwellctl: sets the agents' hook entries up from a shell. One short-lived
// process per command, no state of its own: everything it reads and writes is a
// file (the agents' settings files and the data folder). Results go to standard
// output, failures to standard error; the exit status is 0 or 1.

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/capture/ExecutableSearch.h"
#include "core/capture/FileIO.h"
#include "core/diagnostics/DiagnosticsReport.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolDrainer.h"
#include "core/integration/ConfigFileWriter.h"
#include "core/integration/HookConfigMerger.h"
#include "core/integration/IntegrationError.h"
#include "core/integration/IntegrationSetup.h"
#include "core/integration/ProviderDetector.h"

namespace harkwell {
namespace {

const std::string usage =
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

// The parsed command line. Every "--" word other than the two flags takes the
// next word as its value, whatever that word looks like, so "--config --yes"
// names a file called "--yes". An option word with nothing after it is positional.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    explicit Options(const std::vector<std::string>& arguments) {
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string& word = arguments[i];
            if (word == "--yes" || word == "--help") {
                flags.insert(word);
            } else if (word.starts_with("--") && i + 1 < arguments.size()) {
                values[word] = arguments[i + 1];
                ++i;
            } else {
                positional.push_back(word);
            }
        }
    }

    std::optional<std::string> value(const std::string& key) const {
        auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    bool has(const std::string& flag) const { return flags.contains(flag); }
};

void print(std::string_view text) {
    std::string line(text);
    line += '\n';
    (void)writeAll(STDOUT_FILENO, line);  // a failure has nowhere left to be reported
}

[[noreturn]] void fail(std::string_view message, int code) {
    std::string line(message);
    line += '\n';
    (void)writeAll(STDERR_FILENO, line);
    std::exit(code);
}

// "~" and "~/..." name the user's home folder, "~name/..." that user's home
// folder; anything else is left as it is.
std::string expandTilde(const std::string& path) {
    if (!path.starts_with("~")) return path;
    size_t slash = path.find('/');
    std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash);
    std::string home;
    if (user.empty()) {
        home = userHomeFolder();
    } else {
        passwd entry{};
        passwd* result = nullptr;
        std::vector<char> buffer(16384);
        if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
            result->pw_dir) {
            home = result->pw_dir;
        }
    }
    if (home.empty()) return path;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home == "/" && !rest.empty()) return rest;
    return home + rest;
}

// An absolute path: a relative one is taken from the current working folder.
// The agents start their hooks from other folders, so a relative hook-program
// path written into a settings file would never run; every path argument is
// therefore made absolute before it is checked, shown or written. "." parts,
// repeated and trailing slashes are dropped; ".." stays (a symbolic link may
// make it mean something other than the textual parent).
std::string absolutePath(const std::string& path) {
    std::string full = path;
    if (!path.starts_with("/")) {
        std::error_code error;
        std::filesystem::path cwd = std::filesystem::current_path(error);
        if (error) {
            fail("Error: Could not resolve " + path + " against the current folder: " + error.message(), 1);
        }
        full = cwd.string() + "/" + path;
    }
    std::string result;
    size_t at = 0;
    while (at <= full.size()) {
        size_t next = full.find('/', at);
        if (next == std::string::npos) next = full.size();
        std::string part = full.substr(at, next - at);
        if (!part.empty() && part != ".") result += "/" + part;
        at = next + 1;
    }
    return result.empty() ? "/" : result;
}

// A path given on the command line, as the tool uses it.
std::string userPath(const std::string& argument) { return absolutePath(expandTilde(argument)); }

// Set once at start, in this order, and read by the helpers below.
std::optional<Options> options;
std::optional<HarkwellPaths> paths;

struct HookTarget {
    HookInstallSpec spec;
    std::string configFile;
};

HookTarget hookSpec() {
    std::string helper = userPath(options->value("--helper").value_or(paths->installedHelper()));
    auto config = options->value("--config");
    if (!config) fail("--config is required (a path, or 'default').\n\n" + usage, 1);
    const std::string providerMessage = "--provider must be 'claude' or 'codex'.\n\n" + usage;
    auto provider = options->value("--provider");
    if (!provider) fail(providerMessage, 1);
    std::string home = userHomeFolder();
    if (*provider == "claude") {
        return {HookInstallSpec::claudeCode(helper),
                *config == "default" ? home + "/.claude/settings.json" : userPath(*config)};
    }
    if (*provider == "codex") {
        return {HookInstallSpec::codex(helper), *config == "default" ? home + "/.codex/hooks.json" : userPath(*config)};
    }
    fail(providerMessage, 1);
}

std::string describe(const HookInstallState& state) {
    switch (state.kind) {
        case HookInstallState::Kind::installed:
            return "installed";
        case HookInstallState::Kind::notConfigured:
            return "not configured";
        case HookInstallState::Kind::partial: {
            std::string joined;
            for (const std::string& event : state.missingEvents) {
                if (!joined.empty()) joined += ", ";
                joined += event;
            }
            return "partially installed (missing: " + joined + ")";
        }
        case HookInstallState::Kind::needsRepair:
            return "needs repair (" + std::to_string(state.staleHandlers) +
                   " handler(s) point at another helper path)";
    }
    return "";
}

[[noreturn]] void failWithError(const std::string& description) {
    fail("Error: " + description + "\nNothing was written.", 1);
}

int detect() {
    ProviderDetector detector = ProviderDetector::live(true);
    for (Provider provider : allCases<Provider>()) {
        ProviderDetection detection = detector.detect(provider);
        print(std::string(displayName(provider)) + ": " + std::string(rawValue(detection.state)));
        for (const std::string& line : detection.evidence) print("  " + line);
        print("  Hook config file: " + detection.hookConfigPath);
    }
    return 0;
}

int hooksStatus(const HookTarget& target) {
    try {
        auto text = ConfigFileWriter::readText(target.configFile);
        print(target.configFile + ": " + describe(HookConfigMerger::inspect(text, target.spec)));
    } catch (const IntegrationError& error) {
        failWithError(error.description());
    }
    return 0;
}

// "plan", "install" and "uninstall": preview the change as a diff, and write
// it (with a backup) only for install and uninstall with --yes.
int hooksChange(const HookTarget& target, const std::string& subCommand) {
    const bool uninstall = subCommand == "uninstall";
    auto executable = target.spec.executablePath();
    if (!uninstall && executable && !ExecutableSearch::isExecutableFile(*executable)) {
        fail("Helper not found or not executable at " + *executable +
                 ".\nRun: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. "
                 "Nothing was written.",
             1);
    }
    const std::string helper = executable.value_or(paths->installedHelper());

    std::optional<ConfigChangePlan> plan;
    try {
        plan = uninstall ? IntegrationSetup::planUninstall(target.spec.provider, target.configFile, helper)
                         : IntegrationSetup::planInstall(target.spec.provider, target.configFile, helper);
    } catch (const IntegrationError& error) {
        failWithError(error.description());
    }

    if (plan->isNoOp()) {
        print("No changes needed for " + plan->fileURL.string() + ".");
        return 0;
    }
    print(plan->diff);
    if (subCommand == "plan" || !options->has("--yes")) {
        print("Preview only. Re-run with --yes to apply (a timestamped backup is made first).");
        return 0;
    }

    auto backupOption = options->value("--backup-dir");
    const std::string backupDirectory = backupOption ? userPath(*backupOption) : paths->backupsDirectory();
    std::optional<std::filesystem::path> backup;
    try {
        backup = ConfigFileWriter::apply(*plan, backupDirectory, currentDate());
    } catch (const IntegrationError& error) {
        failWithError(error.description());
    }
    print("Wrote " + plan->fileURL.string() + ".");
    print(backup ? "Backup: " + backup->string() : "No previous file existed, so no backup was needed.");
    return 0;
}

int helperInstall() {
    auto from = options->value("--from");
    if (!from) fail("--from <path to built harkwell-hook> is required.", 1);
    try {
        std::filesystem::path installed = IntegrationSetup::installHelper(userPath(*from), *paths);
        print("Installed helper at " + installed.string() + " (mode 0700).");
    } catch (const IntegrationError& error) {
        fail("Error: " + error.description(), 1);
    }
    return 0;
}

int diagnostics() {
    ProviderDetector detector = ProviderDetector::live(true);
    std::vector<ProviderDetection> detections;
    std::map<Provider, std::string> integrationStates;
    for (Provider provider : allCases<Provider>()) {
        ProviderDetection detection = detector.detect(provider);
        HookInstallSpec spec = IntegrationSetup::spec(provider, paths->installedHelper());
        try {
            auto text = ConfigFileWriter::readText(detection.hookConfigPath);
            integrationStates[provider] = describe(HookConfigMerger::inspect(text, spec));
        } catch (const std::exception&) {
            // A broken settings file is part of the diagnosis, not a failure of it.
            integrationStates[provider] = "unreadable";
        }
        detections.push_back(std::move(detection));
    }
    DiagnosticsReport report{
        .appVersion = "n/a (CLI)",
        .helperVersion = std::string(PayloadNormalizer::adapterVersion),
        .paths = *paths,
        .detections = std::move(detections),
        .integrationStates = std::move(integrationStates),
        .integrationHealth = {},
        .notificationAuthorization = "n/a (CLI)",
        .storedEventCount = std::nullopt,
        .sessionCountsByStatus = {},
        .lastEventAt = std::nullopt,
        .pendingSpoolFiles = SpoolDrainer(*paths, 2.0).pendingSegmentCount(),
        .helperLogTail = DiagnosticsReport::tail(paths->helperLogFile(), 10),
    };
    print(report.render());
    return 0;
}

int run(const std::vector<std::string>& arguments) {
    options.emplace(arguments);
    if (options->has("--help") || options->positional.empty()) {
        print(usage);
        return 0;
    }
    auto home = options->value("--home");
    paths.emplace(home ? userPath(*home) : HarkwellPaths::defaultHome());

    const auto& words = options->positional;
    const std::string& command = words[0];
    if (command == "detect") return detect();
    if (command == "hooks" && words.size() >= 2) {
        // A missing --config or --provider is reported before an unknown sub-command.
        HookTarget target = hookSpec();
        const std::string& subCommand = words[1];
        if (subCommand == "status") return hooksStatus(target);
        if (subCommand == "plan" || subCommand == "install" || subCommand == "uninstall") {
            return hooksChange(target, subCommand);
        }
    }
    if (command == "helper" && words.size() >= 2 && words[1] == "install") return helperInstall();
    if (command == "diagnostics") return diagnostics();
    fail(usage, 1);
}

}  // namespace
}  // namespace harkwell

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        return harkwell::run(arguments);
    } catch (const std::exception& error) {
        harkwell::fail(std::string("Error: ") + error.what(), 1);
    }
}
