#include "app/platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/capture/SpoolSignal.h"

namespace harkwell {

SingleInstance::SingleInstance(const HarkwellPaths& paths) : paths_(paths) {
    const std::string lockFile = paths.appLockFile();
    try {
        HarkwellPaths::ensureDirectory(paths.home);
    } catch (const FileSystemError& error) {
        error_ = error.what();
        return;
    }
    FileDescriptor fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        error_ = "open " + lockFile + ": " + errnoText(errno);
        return;
    }
    // The lock goes with the descriptor: it lasts until this process exits,
    // however it exits, and close-on-exec keeps it out of child processes.
    int rc;
    do {
        rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        lock_ = std::move(fd);
        outcome_ = Outcome::owner;
    } else if (errno == EWOULDBLOCK) {
        outcome_ = Outcome::alreadyRunning;
    } else {
        error_ = "flock " + lockFile + ": " + errnoText(errno);
    }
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
    // Without the lock the app still runs (the store in the same folder most
    // likely fails too, and says so), but it says why a second copy would
    // not be stopped.
    (void)writeAll(STDERR_FILENO, "Harkwell could not lock its data folder (" + error_ + ").\n");
    return std::nullopt;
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
