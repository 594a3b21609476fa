#pragma once
// The spool's change signal. After each append the hook program pokes the app
// so a running app drains at once; the app also polls every 5 s, so a lost
// signal only delays ingestion.
//
// On Linux the signal is a Unix datagram socket, spool/signal.sock in the data
// folder, bound by the app. Posting sends one byte without blocking and ignores
// every error (no app, stale socket, full queue). The data folder's 0700 mode
// keeps other users out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"

namespace harkwell {

namespace SpoolSignal {

// The notification's name, kept for logs and diagnostics.
inline constexpr std::string_view name = "com.harkwell.spool.changed";

// Fire and forget: one non-blocking sendto of one byte to paths.spoolSignalSocket().
void post(const HarkwellPaths& paths) noexcept;

// The same socket carries requests from another copy of the app, as text of
// more than one byte so they never read as a wake. A second launch sends this
// one to the copy that owns the data folder.
inline constexpr std::string_view showMainWindowRequest = "show-main-window";

// Sends one request datagram without blocking; true when the socket took it
// (false when nobody listens yet, or its queue is full).
bool sendRequest(const HarkwellPaths& paths, std::string_view request) noexcept;

}  // namespace SpoolSignal

// The app's end of the signal. Binds spool/signal.sock (creating the spool
// folder; one that is not private and ours throws UnsafePathError), replacing
// a stale socket file that nobody listens on; when another
// process is still listening there, throws FileSystemError("bind", EADDRINUSE).
// fd() is non-blocking and close-on-exec: wrap it in a notifier and call drain()
// on every wake, which reads every queued datagram so a burst wakes once.
class SpoolSignalListener {
public:
    explicit SpoolSignalListener(const HarkwellPaths& paths);
    ~SpoolSignalListener();
    SpoolSignalListener(const SpoolSignalListener&) = delete;
    SpoolSignalListener& operator=(const SpoolSignalListener&) = delete;

    int fd() const { return fd_; }
    const std::string& socketPath() const { return path_; }
    // Whether the socket file at the path is still the one this listener
    // bound: a spool folder removed (or a socket put in its place) leaves a
    // listener nobody can reach.
    bool isReachable() const;
    // Reads every queued datagram; returns how many were wakes (one byte).
    // Longer datagrams are requests: their text is appended to `requests`
    // when given, else dropped.
    size_t drain(std::vector<std::string>* requests = nullptr);

private:
    int fd_ = -1;
    std::string path_;
    // The socket file bound: while bound, nothing else can take its inode.
    std::optional<FileID> id_;
};

}  // namespace harkwell
