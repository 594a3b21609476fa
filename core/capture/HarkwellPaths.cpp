#include "core/capture/HarkwellPaths.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "core/capture/FileIO.h"
#include "core/capture/platform/AccountHome.h"

namespace harkwell {

FileSystemError::FileSystemError(std::string operation, std::string path, int errnoValue)
    : std::system_error(errnoValue, std::generic_category(), operation + " " + path),
      operation_(std::move(operation)),
      path_(std::move(path)) {}

namespace {

// "/home//al/" and "/home/al" are one folder, and every path built on it
// ("<home>/.claude/...") must read the same: repeated and trailing "/" go.
std::string withoutRedundantSlashes(std::string_view path) {
    std::string result;
    for (char c : path) {
        if (c == '/' && !result.empty() && result.back() == '/') continue;
        result.push_back(c);
    }
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string stripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string userHomeFolder() {
    // HOME first: the agents find ~/.claude and ~/.codex through it, and the
    // paths we write for them must agree.
    const char* variable = std::getenv("HOME");
    std::string home = variable != nullptr && variable[0] == '/' ? variable : accountHomeFolder(::getuid());
    if (home.empty() || home.front() != '/') return "";
    return withoutRedundantSlashes(home);
}

HarkwellPaths::HarkwellPaths(std::string home) : home(stripTrailingSlashes(std::move(home))) {}

std::string HarkwellPaths::defaultHome() {
    // An unknown home ("") and "/" both put the folder at the root.
    std::string user = userHomeFolder();
    if (user == "/") user.clear();
    user.append("/.local/share/Harkwell");
    return user;
}

HarkwellPaths HarkwellPaths::standard() {
    return HarkwellPaths(defaultHome());
}

namespace {

std::string join(const std::string& home, const char* relative) {
    if (home == "/") return std::string("/") + relative;
    if (home.empty()) return relative;
    return home + "/" + relative;
}

}  // namespace

std::string HarkwellPaths::spoolDirectory() const { return join(home, "spool"); }
std::string HarkwellPaths::activeSpoolFile() const { return join(home, "spool/events.jsonl"); }
std::string HarkwellPaths::spoolLockFile() const { return join(home, "spool/spool.lock"); }
std::string HarkwellPaths::spoolSignalSocket() const { return join(home, "spool/signal.sock"); }
std::string HarkwellPaths::logsDirectory() const { return join(home, "logs"); }
std::string HarkwellPaths::helperLogFile() const { return join(home, "logs/helper.log"); }
std::string HarkwellPaths::appLogFile() const { return join(home, "logs/app.log"); }
std::string HarkwellPaths::databaseFile() const { return join(home, "Harkwell.sqlite"); }
std::string HarkwellPaths::backupsDirectory() const { return join(home, "backups"); }
std::string HarkwellPaths::binDirectory() const { return join(home, "bin"); }
std::string HarkwellPaths::installedHelper() const { return join(home, "bin/harkwell-hook"); }
std::string HarkwellPaths::editorsDirectory() const { return join(home, "editors"); }
std::string HarkwellPaths::editorRequestsDirectory() const { return join(home, "editors/requests"); }
std::string HarkwellPaths::appLockFile() const { return join(home, "app.lock"); }

void HarkwellPaths::ensureDirectory(const std::string& folder) {
    if (folder.empty()) throw FileSystemError("mkdir", folder, ENOENT);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        throw FileSystemError("mkdir", folder, EEXIST);
    }
    // Walk down from the top, creating what is missing. Each prefix ends just
    // before a "/", so "a//b" and a trailing "/" are handled alike.
    std::string path = stripTrailingSlashes(folder);
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        if (path[i - 1] == '/') continue;
        std::string prefix = path.substr(0, i);
        // 0700 exactly, whatever the umask: the folders hold private data.
        if (::mkdir(prefix.c_str(), 0700) == 0) {
            ::chmod(prefix.c_str(), 0700);
            continue;
        }
        int error = errno;
        if (error == EEXIST) {
            if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            throw FileSystemError("mkdir", prefix, i == path.size() ? EEXIST : ENOTDIR);
        }
        // A parent we may not create in may still exist (e.g. EACCES on "/home").
        if (i != path.size() && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        throw FileSystemError("mkdir", prefix, error);
    }
}

void HarkwellPaths::ensurePrivateDirectory(const std::string& folder, Links links) {
    auto look = [&](struct stat& status) {
        return (links == Links::follow ? ::stat(folder.c_str(), &status) : ::lstat(folder.c_str(), &status)) == 0;
    };
    struct stat status {};
    if (!look(status)) {
        if (errno != ENOENT) throw FileSystemError("stat", folder, errno);
        ensureDirectory(folder);  // made 0700
        if (!look(status)) throw FileSystemError("stat", folder, errno);
    }
    if (S_ISLNK(status.st_mode)) throw UnsafePathError::symbolicLink(folder);
    if (!S_ISDIR(status.st_mode)) throw FileSystemError("mkdir", folder, EEXIST);
    if (status.st_uid != ::geteuid()) throw UnsafePathError::otherOwner(folder, status.st_uid);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0) return;
    // Ours, but others could put files (or links) in it: only we may.
    if (status.st_mode & S_ISVTX) throw UnsafePathError::sharedFolder(folder);
    if (::chmod(folder.c_str(), 0700) != 0) throw UnsafePathError::notMadePrivate(folder, errno);
}

void HarkwellPaths::ensurePrivateSubfolder(const std::string& folder) const {
    if (!home.empty()) ensurePrivateDirectory(home, Links::follow);
    ensurePrivateDirectory(folder, Links::refuse);
}

}  // namespace harkwell
