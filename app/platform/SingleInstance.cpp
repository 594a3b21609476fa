#include "app/platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/capture/DiagnosticLog.h"
#include "core/capture/SpoolSignal.h"

namespace harkwell {

SingleInstance::SingleInstance(const HarkwellPaths& paths) : paths_(paths) { lock_ = take(outcome_); }

FileDescriptor SingleInstance::take(Outcome& outcome) {
    outcome = Outcome::unavailable;
    error_.clear();
    const std::string lockFile = paths_.appLockFile();
    try {
        // A data folder another user owns or may write in can't prove this
        // copy is alone: its lock file could be swapped under us.
        HarkwellPaths::ensurePrivateDirectory(paths_.home, HarkwellPaths::Links::follow);
    } catch (const FileSystemError& error) {
        error_ = error.what();
        return FileDescriptor();
    }
    // O_NONBLOCK: whatever sits at the name must not hold the open.
    FileDescriptor fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) {
        error_ = "open " + lockFile + ": " + errnoText(errno);
        return FileDescriptor();
    }
    // A lock on something else (a pipe, a file another account made, say by
    // a launch under sudo) proves nothing: a copy run by that account, or one
    // that meets a different file at the name, would not see it.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error_ = "stat " + lockFile + ": " + errnoText(errno);
        return FileDescriptor();
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = lockFile + " is " + std::string(describe(fileTypeOf(st.st_mode))) + ", not a file";
        return FileDescriptor();
    }
    if (st.st_uid != ::geteuid()) {
        error_ = lockFile + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return FileDescriptor();
    }
    // The lock goes with the descriptor: it lasts until this process exits,
    // however it exits, and close-on-exec keeps it out of child processes.
    int rc;
    do {
        rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        outcome = Outcome::owner;
        lockID_ = FileID{st.st_dev, st.st_ino};
        return fd;
    }
    if (errno == EWOULDBLOCK) {
        outcome = Outcome::alreadyRunning;
    } else {
        error_ = "flock " + lockFile + ": " + errnoText(errno);
    }
    return FileDescriptor();
}

SingleInstance::Hold SingleInstance::holdAgain() {
    if (outcome_ == Outcome::alreadyRunning) return Hold::takenByAnother;
    if (lock_ && lockID_.isAt(paths_.appLockFile())) return Hold::kept;
    Outcome outcome = Outcome::unavailable;
    FileDescriptor fd = take(outcome);
    switch (outcome) {
        case Outcome::owner:
            lock_ = std::move(fd);
            outcome_ = Outcome::owner;
            return Hold::retaken;
        case Outcome::alreadyRunning:
            // Another copy holds the folder now: this one must leave it.
            lock_ = FileDescriptor();
            outcome_ = Outcome::alreadyRunning;
            return Hold::takenByAnother;
        case Outcome::unavailable: break;
    }
    return Hold::unavailable;
}

bool SingleInstance::requestMainWindow(const HarkwellPaths& paths, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (SpoolSignal::sendRequest(paths, SpoolSignal::showMainWindowRequest)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::optional<int> SingleInstance::exitStatusForSecondLaunch() const {
    switch (outcome_) {
        case Outcome::owner: return std::nullopt;
        case Outcome::alreadyRunning: return handOverToRunningCopy();
        case Outcome::unavailable: break;
    }
    // A copy that cannot prove it is alone must not run: two copies drain
    // the spool into one store against their own sessions and overwrite
    // each other's rows. It never opens the store or the spool.
    const std::string why =
        "could not lock its data folder (" + error_ + "), so it cannot tell whether another copy is running";
    (void)writeAll(STDERR_FILENO, "Harkwell " + why + ". It did not start.\n");
    DiagnosticLog(paths_.appLogFile(), DiagnosticLog::standardMaxBytes)
        .append("app: not started: " + why, currentDate());
    return 1;
}

int SingleInstance::handOverToRunningCopy(std::chrono::milliseconds patience) const {
    // Whether or not the request got through, this copy has nothing to do:
    // the running one owns the data folder.
    requestMainWindow(paths_, patience);
    static constexpr std::string_view message = "Harkwell is already running.\n";
    (void)writeAll(STDERR_FILENO, message);
    return 0;
}

}  // namespace harkwell
