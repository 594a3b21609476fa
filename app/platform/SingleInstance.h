#pragma once
// One app per data folder. Two copies would each drain the spool into the
// store against their own in-memory sessions and overwrite each other's rows,
// so the app takes an exclusive lock on app.lock in the data folder before it
// opens the store, and holds it for as long as it runs. A second launch does
// not touch the store or the spool: it asks the running copy to show its main
// window (over the app's spool signal socket) and leaves.

#include <chrono>
#include <optional>
#include <string>

#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"

namespace harkwell {

class SingleInstance {
public:
    enum class Outcome {
        owner,           // this process holds the lock
        alreadyRunning,  // another process holds it
        unavailable,     // the lock file could not be made, opened, trusted or locked; see error()
    };

    // Creates the data folder when missing and tries the lock once, without waiting.
    explicit SingleInstance(const HarkwellPaths& paths);

    Outcome outcome() const { return outcome_; }
    const std::string& error() const { return error_; }

    // For the owner, while it runs: whether app.lock at its path is still
    // the file it holds (same device and inode). A data folder removed, or
    // a lock file removed or replaced, leaves a lock nobody else sees, and a
    // second launch would take the folder too; the folder and the lock are
    // then made and taken again. The outcome afterwards: owner (held all
    // along, or taken again), alreadyRunning (another copy took the folder
    // meanwhile) or unavailable (see error(); the old lock is kept and the
    // next call tries again).
    enum class Hold { kept, retaken, takenByAnother, unavailable };
    Hold holdAgain();

    // What main() does with the outcome: for a second launch, hands over
    // (below) and returns the exit status 0; when the lock is unavailable,
    // says why on standard error and in the app log and returns 1; for the
    // owner nothing, and the app runs.
    std::optional<int> exitStatusForSecondLaunch() const;

    // For a second launch: asks the running copy to show its main window,
    // writes "Harkwell is already running." to standard error and returns the
    // exit status (0). The running copy binds its socket only once start-up
    // has run, so the request is retried for up to `patience`.
    int handOverToRunningCopy(std::chrono::milliseconds patience = std::chrono::seconds(10)) const;

    // One try per 50 ms until the running copy's socket takes the request.
    static bool requestMainWindow(const HarkwellPaths& paths, std::chrono::milliseconds patience);

private:
    // Makes the data folder when missing and tries app.lock once: the lock's
    // descriptor when taken (outcome owner, its file in lockID_), else none
    // with outcome and error_ saying why.
    FileDescriptor take(Outcome& outcome);

    HarkwellPaths paths_;
    FileDescriptor lock_;
    FileID lockID_;  // the file lock_ holds
    Outcome outcome_ = Outcome::unavailable;
    std::string error_;
};

}  // namespace harkwell
