#pragma once
// Planned, backed-up, atomic edits of the agents' settings files. Planning reads
// the file and records old text, new text and a diff for the user to review;
// applying checks the file is still exactly as planned, backs up the old text
// (mode 0600) and replaces the file through a temporary file in the same folder,
// keeping the old file's permissions. A settings file is never edited in place
// and never deleted. A symbolic link at the settings path is followed: the
// target is replaced and the link stays.

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/Date.h"
#include "core/capture/FileIO.h"
#include "core/integration/IntegrationError.h"

namespace harkwell {

class ConfigFileError : public IntegrationError {
public:
    enum class Kind { unreadable, notUTF8, changedSincePlan, writeFailed, notRegularFile, folderNotCreated };

    Kind kind;
    std::string path;
    std::string reason;  // unreadable, writeFailed, folderNotCreated; notRegularFile: what the file is

    static ConfigFileError unreadable(std::string path, std::string reason);
    static ConfigFileError notUTF8(std::string path);
    static ConfigFileError changedSincePlan(std::string path);
    static ConfigFileError writeFailed(std::string path, std::string reason);
    // "<path> is a named pipe, not a regular file. It was not modified."
    static ConfigFileError notRegularFile(std::string path, FileType type);
    // "Could not create the folder <path>: <reason>" (the backups folder or
    // the settings file's folder; `path` is the first folder that failed).
    static ConfigFileError folderNotCreated(std::string path, std::string reason);

    bool operator==(const ConfigFileError& other) const {
        return kind == other.kind && path == other.path && reason == other.reason;
    }

private:
    explicit ConfigFileError(Kind kind);
};

struct ConfigChangePlan {
    std::filesystem::path fileURL;             // symbolic links resolved when planned
    std::optional<std::string> originalText;   // nullopt: no file existed
    std::optional<std::string> proposedText;   // nullopt: no file wanted
    std::string diff;                          // unified diff, context 2

    // Callers use this, not the diff, to tell that nothing would change.
    bool isNoOp() const { return originalText == proposedText; }

    bool operator==(const ConfigChangePlan&) const = default;
};

namespace ConfigFileWriter {

// Old text (nullopt: no file) to new text (nullopt: no file wanted). May throw;
// its errors pass through `plan` unchanged.
using Transform = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

// The path with every symbolic link replaced by its target. A link whose
// target does not exist yet is still followed (a new file is made where it
// points and the link stays); what cannot be resolved stays as it is.
std::filesystem::path resolveLinks(const std::filesystem::path& path);

// The file's text; nullopt when there is no file. Throws ConfigFileError
// (unreadable, notUTF8, notRegularFile: a pipe, socket, device or folder is
// refused, never opened in blocking mode).
std::optional<std::string> readText(const std::filesystem::path& fileURL);

ConfigChangePlan plan(const std::filesystem::path& fileURL, const Transform& transform);

// Writes the plan. Returns the backup written, or nullopt when none was made
// (no previous file, or nothing to write). Throws ConfigFileError, also when a
// folder cannot be created (folderNotCreated) and, before any backup or
// write, when the file is not a regular file. The file is compared with the
// plan first and again right before the new text takes its place (its bytes,
// device, inode, size and modification time): an edit made meanwhile is
// refused as changedSincePlan, and the backup of that apply is removed.
std::optional<std::filesystem::path> apply(const ConfigChangePlan& plan,
                                           const std::filesystem::path& backupDirectory,
                                           Date now);

// 20260102T030405Z (UTC).
std::string backupStamp(Date date);

// Replaces `destination` atomically: a temporary file created 0600 in the same
// folder, given the final mode (that of `keepingPermissionsOf` when readable,
// else 0600), flushed to disk, renamed over the destination, and the folder
// flushed. Throws ConfigFileError: writeFailed, folderNotCreated, or
// notRegularFile when something other than a regular file is at the
// destination (it is never replaced).
void writeAtomically(std::string_view text, const std::filesystem::path& destination,
                     const std::optional<std::filesystem::path>& keepingPermissionsOf);

}  // namespace ConfigFileWriter

}  // namespace harkwell
