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
    HarkwellPaths paths_;
    FileDescriptor lock_;
    Outcome outcome_ = Outcome::unavailable;
    std::string error_;
};

}  // namespace harkwell
