#pragma once
// The front door to connecting an agent: its hook-entry layout (HookInstallSpec),
// installing the hook program at its stable place in the data folder and
// judging the installed copy, planning set-up, removal and restore as
// reviewable change plans, listing backups, and building a test event.
// Stateless; everything runs on the caller's thread.

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"
#include "core/integration/ConfigFileWriter.h"
#include "core/integration/HookConfigMerger.h"
#include "core/integration/IntegrationError.h"

namespace harkwell {

// The installed hook program compared with the copy the caller ships.
enum class HelperStatus { current, missing, outdated, notExecutable };
HARKWELL_ENUM_CASES(HelperStatus, HelperStatus::current, HelperStatus::missing, HelperStatus::outdated,
                    HelperStatus::notExecutable);
// "current", "missing", "outdated", "notExecutable".
std::string_view rawValue(HelperStatus status);

// One backup of a settings file, identified by its path.
struct ConfigBackup {
    std::filesystem::path url;
    Date createdAt;  // the time written in its name

    const std::filesystem::path& id() const { return url; }
    bool operator==(const ConfigBackup&) const = default;
};

class IntegrationSetupError : public IntegrationError {
public:
    enum class Kind { helperSourceMissing, helperInstallFailed, backupMissing, helperSourceNotAFile, helperPathNotUTF8 };

    Kind kind;
    std::string path;    // all but helperInstallFailed
    std::string reason;  // helperInstallFailed; helperSourceNotAFile: what the file is

    // "The helper to copy was not found at <path>."
    static IntegrationSetupError helperSourceMissing(std::string path);
    // "Could not install the helper: <reason>"
    static IntegrationSetupError helperInstallFailed(std::string reason);
    // "The backup <path> no longer exists."
    static IntegrationSetupError backupMissing(std::string path);
    // "The helper to copy at <path> is a named pipe, not a regular file."
    static IntegrationSetupError helperSourceNotAFile(std::string path, FileType type);
    // The hook program's path would be written into a settings file, which
    // must stay UTF-8 text; `path` is kept as given, the text shows it repaired.
    static IntegrationSetupError helperPathNotUTF8(std::string path);

    bool operator==(const IntegrationSetupError& other) const {
        return kind == other.kind && path == other.path && reason == other.reason;
    }

private:
    explicit IntegrationSetupError(Kind kind);
};

namespace IntegrationSetup {

// Every test event's session identifier begins with this.
inline constexpr std::string_view testSessionPrefix = "harkwell-setup-check-";

HookInstallSpec spec(Provider provider, const std::string& helperPath);

// missing (nothing at the path, links followed), notExecutable, current
// (byte-identical to `bundled`) or outdated (also when `bundled` is unreadable).
HelperStatus helperStatus(const std::filesystem::path& installed, const std::filesystem::path& bundled);

// Copies `source` to `paths.installedHelper()` through a temporary file in the
// same folder (mode 0700, then renamed over the old copy, so an agent starting
// it meanwhile runs either the old or the new file). Returns the installed
// path. Throws IntegrationSetupError (a source that is not a regular file is
// refused without being opened in blocking mode); on failure the old copy
// stays and no temporary file is left.
std::filesystem::path installHelper(const std::filesystem::path& source, const HarkwellPaths& paths);

// Change plans for the agent's settings file. Throw ConfigFileError
// (unreadable, notUTF8, notRegularFile) or HookConfigError (not JSON,
// unexpected shape); planInstall also IntegrationSetupError::helperPathNotUTF8
// before it reads anything, since the path is written into the file.
ConfigChangePlan planInstall(Provider provider, const std::filesystem::path& configURL,
                             const std::string& helperPath);
// A missing settings file stays missing (a no-op plan).
ConfigChangePlan planUninstall(Provider provider, const std::filesystem::path& configURL,
                               const std::string& helperPath);
// Proposes the backup's text, whatever the file holds now. Throws
// IntegrationSetupError::backupMissing when the backup is gone, ConfigFileError
// when it cannot be read.
ConfigChangePlan planRestore(const ConfigBackup& backup, const std::filesystem::path& configURL);

// Backups of the settings file in `backupsDirectory` (named
// <file name>.<stamp>.<random>.bak), newest first, equal times by descending
// path. Never fails: an unreadable or missing folder lists nothing.
std::vector<ConfigBackup> backups(const std::filesystem::path& configURL,
                                  const std::filesystem::path& backupsDirectory);

// Reads 20260102T030405Z (UTC); nothing for any other text.
std::optional<Date> parseStamp(std::string_view text);

// {"claude-code" | "codex", "--test"}.
std::vector<std::string> testEventArguments(Provider provider);

// {"cwd":…,"hook_event_name":"SessionStart","session_id":…,"source":"setup-check"},
// sorted keys, no white space, "/" written as "\/". Nothing when the texts are
// not valid UTF-8.
std::optional<std::string> testEventPayload(Provider provider, const std::string& sessionID,
                                            const std::string& cwd);

}  // namespace IntegrationSetup
}  // namespace harkwell
