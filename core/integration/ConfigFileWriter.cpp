#include "core/integration/ConfigFileWriter.h"
#include "core/capture/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <functional>
#include <system_error>

#include "core/capture/AtomicWrite.h"
#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/Uuid.h"
#include "core/integration/LineDiff.h"

namespace harkwell {

namespace fs = std::filesystem;

// --- ConfigFileError ----------------------------------------------------------

ConfigFileError::ConfigFileError(Kind kind) : kind(kind) {}

ConfigFileError ConfigFileError::unreadable(std::string path, std::string reason) {
    ConfigFileError error(Kind::unreadable);
    error.description_ = "Could not read " + path + ": " + reason;
    error.path = std::move(path);
    error.reason = std::move(reason);
    return error;
}

ConfigFileError ConfigFileError::notUTF8(std::string path) {
    ConfigFileError error(Kind::notUTF8);
    error.description_ = path + " is not UTF-8 text. It was not modified.";
    error.path = std::move(path);
    return error;
}

ConfigFileError ConfigFileError::changedSincePlan(std::string path) {
    ConfigFileError error(Kind::changedSincePlan);
    error.description_ = path + " changed after the preview was made. Nothing was written; review the new preview.";
    error.path = std::move(path);
    return error;
}

ConfigFileError ConfigFileError::writeFailed(std::string path, std::string reason) {
    ConfigFileError error(Kind::writeFailed);
    error.description_ = "Could not write " + path + ": " + reason;
    error.path = std::move(path);
    error.reason = std::move(reason);
    return error;
}

ConfigFileError ConfigFileError::notRegularFile(std::string path, FileType type) {
    ConfigFileError error(Kind::notRegularFile);
    error.reason = std::string(describe(type));
    error.description_ = path + " is " + error.reason + ", not a regular file. It was not modified.";
    error.path = std::move(path);
    return error;
}

ConfigFileError ConfigFileError::folderNotCreated(std::string path, std::string reason) {
    ConfigFileError error(Kind::folderNotCreated);
    error.description_ = "Could not create the folder " + path + ": " + reason;
    error.path = std::move(path);
    error.reason = std::move(reason);
    return error;
}

namespace {

// mkdir -p with default permissions (the umask decides).
void createFolders(const fs::path& folder) {
    if (folder.empty()) return;
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        throw ConfigFileError::folderNotCreated(folder.string(), errnoText(ENOTDIR));
    }
    createFolders(folder.parent_path() == folder ? fs::path() : folder.parent_path());
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        throw ConfigFileError::folderNotCreated(folder.string(), errnoText(errno));
    }
}

// The backups folder, mode 0700 like every data folder.
void createPrivateFolder(const fs::path& folder) {
    try {
        HarkwellPaths::ensureDirectory(folder.string());
    } catch (const FileSystemError& error) {
        throw ConfigFileError::folderNotCreated(error.path(), errnoText(error.errnoValue()));
    }
}

// Which file on disk held a settings file's text. An editor that saves in
// place keeps the inode but moves the modification time (and usually the
// size); one that saves through a new file changes the inode. Either way, the
// file is no longer the one compared with the plan.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;

    static FileIdentity of(const struct stat& status) {
        return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// A settings file as apply read it.
struct SeenFile {
    std::string text;
    FileIdentity identity;
};

// The file at `resolved` (links already resolved); nullopt when there is none.
// Throws ConfigFileError (unreadable, notUTF8, notRegularFile).
std::optional<SeenFile> readSettingsFile(const fs::path& resolved) {
    struct stat status {};
    std::string bytes;
    try {
        bytes = readWholeFile(resolved.string(), status);
    } catch (const NotRegularFileError& error) {
        throw ConfigFileError::notRegularFile(resolved.string(), error.type());
    } catch (const FileSystemError& error) {
        if (error.errnoValue() == ENOENT || error.errnoValue() == ENOTDIR) return std::nullopt;
        throw ConfigFileError::unreadable(resolved.string(), errnoText(error.errnoValue()));
    }
    if (!isValidUtf8(bytes)) throw ConfigFileError::notUTF8(resolved.string());
    return SeenFile{std::move(bytes), FileIdentity::of(status)};
}

// Whether the file at `path` is still, byte for byte, the file `seen`
// describes. Anything that cannot be read counts as changed.
bool stillTheSame(const fs::path& path, const SeenFile& seen) {
    try {
        auto now = readSettingsFile(path);
        return now && now->identity == seen.identity && now->text == seen.text;
    } catch (const ConfigFileError&) {
        return false;
    }
}

// What must hold of the destination when the temporary file takes its place.
// The check is made after everything slow (writing and flushing the copy), so
// an editor's save in between is not overwritten; a new file is put in place
// only where none has appeared.
struct ReplaceGuard {
    // Existing file: whether the file at the given path is still the one
    // compared with the plan.
    std::function<bool(const fs::path&)> unchanged;
    bool noneMayExist = false;  // no file when planned: refuse to replace one
};

// Moves `temporary` onto `destination` unless a file is there: atomically
// where the file system can, else by looking first.
int renameIntoEmptyPlace(const fs::path& temporary, const fs::path& destination) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat info;
    if (::lstat(destination.c_str(), &info) == 0) return EEXIST;
    return ::rename(temporary.c_str(), destination.c_str()) == 0 ? 0 : errno;
}

// Puts `temporary` in the place of an existing `destination` that must still
// be the file compared with the plan. A look just before is not enough: a
// save can land between the look and the rename. So the two files are
// exchanged in one step, and what came out is looked at: only the compared
// file may have been replaced. Anything else (a save that slipped in) is put
// back, unless yet another save has already replaced ours. Returns 0, or the
// errno of a failed rename; throws changedSincePlan when the file changed.
int replaceUnchanged(const fs::path& temporary, const fs::path& destination,
                     const std::function<bool(const fs::path&)>& unchanged) {
    auto changed = [&] { return ConfigFileError::changedSincePlan(destination.string()); };
    if (!unchanged(destination)) throw changed();
    const std::optional<FileID> ours = FileID::of(temporary.string());
    if (!ours) return errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (error == ENOENT) throw changed();  // deleted since the look
        if (error != EINVAL && error != ENOSYS) return error;
        // No exchange on this file system: the look above has to do.
        return ::rename(temporary.c_str(), destination.c_str()) == 0 ? 0 : errno;
    }
    // The temporary name now holds what was replaced.
    if (unchanged(temporary)) {
        ::unlink(temporary.c_str());
        return 0;
    }
    if (ours->isAt(destination.string())) {
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE);
    }
    ::unlink(temporary.c_str());
    throw changed();
}

// The atomic replacement behind writeAtomically and apply, with what must
// still hold of the destination when the copy is put in its place.
void replaceFile(std::string_view text, const fs::path& destination,
                 const std::optional<fs::path>& keepingPermissionsOf, const ReplaceGuard& guard) {
    createFolders(destination.parent_path());

    mode_t mode = 0600;
    if (keepingPermissionsOf) {
        struct stat info;
        if (::stat(keepingPermissionsOf->c_str(), &info) == 0) mode = info.st_mode & 07777;
    }

    PlaceFile place;
    if (guard.unchanged) {
        place = [&](const std::string& temporary, const std::string&) {
            return replaceUnchanged(temporary, destination, guard.unchanged);
        };
    } else if (guard.noneMayExist) {
        place = [&](const std::string& temporary, const std::string&) {
            const int error = renameIntoEmptyPlace(temporary, destination);
            if (error == EEXIST) throw ConfigFileError::changedSincePlan(destination.string());
            return error;
        };
    }
    try {
        writeFileAtomically(text, destination.string(), mode, place);
    } catch (const NotRegularFileError& error) {
        throw ConfigFileError::notRegularFile(destination.string(), error.type());
    } catch (const FileSystemError& error) {
        throw ConfigFileError::writeFailed(destination.string(), errnoText(error.errnoValue()));
    }
}

}  // namespace

namespace ConfigFileWriter {

fs::path resolveLinks(const fs::path& path) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        fs::path result(resolved);
        ::free(resolved);
        return result;
    }
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) break;
        target.resize(static_cast<size_t>(length));
        fs::path next(target);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    if (!current.parent_path().empty()) {
        if (char* folder = ::realpath(current.parent_path().c_str(), nullptr)) {
            fs::path result = fs::path(folder) / current.filename();
            ::free(folder);
            return result;
        }
    }
    return current;
}

std::optional<std::string> readText(const fs::path& fileURL) {
    auto seen = readSettingsFile(resolveLinks(fileURL));
    if (!seen) return std::nullopt;
    return std::move(seen->text);
}

ConfigChangePlan plan(const fs::path& fileURL, const Transform& transform) {
    ConfigChangePlan result;
    result.fileURL = resolveLinks(fileURL);
    result.originalText = readText(result.fileURL);
    result.proposedText = transform(result.originalText);
    const std::string label = result.fileURL.string();
    result.diff = LineDiff::unified(result.originalText, result.proposedText, label, label, 2);
    return result;
}

std::optional<fs::path> apply(const ConfigChangePlan& plan, const fs::path& backupDirectory, Date now) {
    const fs::path resolved = resolveLinks(plan.fileURL);
    const std::optional<SeenFile> current = readSettingsFile(resolved);

    if (!current) {
        // The file has gone since planning: what the user reviewed no longer applies.
        if (plan.originalText) throw ConfigFileError::changedSincePlan(plan.fileURL.string());
        if (!plan.proposedText) return std::nullopt;
        // Nor may one that appears while the new file is written be replaced.
        replaceFile(*plan.proposedText, plan.fileURL, std::nullopt, ReplaceGuard{.unchanged = {}, .noneMayExist = true});
        return std::nullopt;
    }

    if (!plan.originalText || current->text != *plan.originalText) {
        throw ConfigFileError::changedSincePlan(plan.fileURL.string());
    }
    // Nothing to write; and a plan never deletes an existing settings file.
    if (!plan.proposedText || *plan.proposedText == current->text) return std::nullopt;

    createPrivateFolder(backupDirectory);
    uint32_t random = 0;
    fillRandom(&random, sizeof random);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(random));
    const fs::path backup =
        backupDirectory / (plan.fileURL.filename().string() + "." + backupStamp(now) + "." + hex + ".bak");
    if (int error = writeNewFile(backup.string(), *plan.originalText, 0600)) {
        // Never leave a half-written backup that looks like a good one; a
        // name that already existed was not ours to remove.
        if (error != EEXIST) ::unlink(backup.c_str());
        throw ConfigFileError::writeFailed(backup.string(), errnoText(error));
    }
    syncFolder(backupDirectory.string());

    // Writing the backup and the copy takes a few milliseconds, long enough
    // for an editor to save: the file is compared again when the copy takes
    // its place. A refusal leaves nothing of this apply behind, backup included.
    try {
        replaceFile(*plan.proposedText, plan.fileURL, plan.fileURL,
                    ReplaceGuard{.unchanged = [&](const fs::path& path) { return stillTheSame(path, *current); }});
    } catch (const ConfigFileError& error) {
        if (error.kind == ConfigFileError::Kind::changedSincePlan) ::unlink(backup.c_str());
        throw;
    }
    return backup;
}

std::string backupStamp(Date date) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count();
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!::gmtime_r(&time, &parts)) parts = std::tm{};
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

void writeAtomically(std::string_view text, const fs::path& destination,
                     const std::optional<fs::path>& keepingPermissionsOf) {
    replaceFile(text, destination, keepingPermissionsOf, ReplaceGuard{});
}

}  // namespace ConfigFileWriter

}  // namespace harkwell
