#pragma once
// Every file and folder of Harkwell lies under one data folder
// (~/.local/share/Harkwell by default). This is the one place that knows the
// layout, so the hook program, the app and harkwellctl always agree.

#include <string>
#include <system_error>

namespace harkwell {

// A file-system call failed. `operation` names the call ("mkdir", "read", ...),
// `path` the file it was about; code() carries the errno.
class FileSystemError : public std::system_error {
public:
    FileSystemError(std::string operation, std::string path, int errnoValue);
    const std::string& operation() const { return operation_; }
    const std::string& path() const { return path_; }
    int errnoValue() const { return code().value(); }

private:
    std::string operation_;
    std::string path_;
};

// The user's home folder: $HOME when it is set and absolute, else the account
// record of the current user (platform/AccountHome.h); empty when neither
// gives an absolute folder. Repeated and trailing "/" are dropped ("/" stays).
std::string userHomeFolder();

struct HarkwellPaths {
    // The data folder, as given (a relative folder stays relative); trailing
    // "/" are dropped so no derived path holds "//" or ends in "/".
    std::string home;

    explicit HarkwellPaths(std::string home);

    // <user home>/.local/share/Harkwell ("/" stands in for an unknown home).
    static std::string defaultHome();
    static HarkwellPaths standard();

    std::string spoolDirectory() const;           // spool
    std::string activeSpoolFile() const;          // spool/events.jsonl
    std::string spoolLockFile() const;            // spool/spool.lock
    std::string spoolSignalSocket() const;        // spool/signal.sock
    std::string logsDirectory() const;            // logs
    std::string helperLogFile() const;            // logs/helper.log
    std::string appLogFile() const;               // logs/app.log
    std::string databaseFile() const;             // Harkwell.sqlite
    std::string backupsDirectory() const;         // backups
    std::string binDirectory() const;             // bin
    std::string installedHelper() const;          // bin/harkwell-hook
    std::string editorsDirectory() const;         // editors
    std::string editorRequestsDirectory() const;  // editors/requests
    std::string appLockFile() const;              // app.lock: held by the one app that owns the folder

    // Creates `folder` and every missing folder above it with mode 0700. An
    // existing folder is no error and keeps its mode. Throws FileSystemError.
    static void ensureDirectory(const std::string& folder);

    // ensureDirectory for a folder that holds private data (the data folder,
    // the spool, the logs), which must be this user's own: one of another
    // user is refused, and one that others may write in is made 0700 (a
    // shared folder with the sticky bit, like /tmp, is refused instead). With
    // `links` refuse, a symbolic link in the folder's place is refused too.
    // Throws UnsafePathError (core/capture/FileIO.h) or FileSystemError.
    enum class Links { follow, refuse };
    static void ensurePrivateDirectory(const std::string& folder, Links links);
    // The data folder (its own link followed, as users may move it) and then
    // one of its sub-folders (never through a link), each private as above.
    void ensurePrivateSubfolder(const std::string& folder) const;

    bool operator==(const HarkwellPaths&) const = default;
};

}  // namespace harkwell
