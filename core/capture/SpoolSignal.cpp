#include "core/capture/SpoolSignal.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace harkwell {

namespace {

// Fills `address` for `path`; false when the path does not fit sun_path.
bool makeAddress(const std::string& path, sockaddr_un& address, socklen_t& length) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// One non-blocking datagram to the app's socket; true when the socket took
// all of it. No listener, a stale socket file or a full queue all end here.
bool sendDatagram(const HarkwellPaths& paths, std::string_view bytes) noexcept {
    try {
        sockaddr_un address;
        socklen_t length = 0;
        if (!makeAddress(paths.spoolSignalSocket(), address, length)) return false;
        int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        ssize_t sent = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<sockaddr*>(&address), length);
        ::close(fd);
        return sent == static_cast<ssize_t>(bytes.size());
    } catch (...) {
        return false;
    }
}

}  // namespace

namespace SpoolSignal {

void post(const HarkwellPaths& paths) noexcept {
    // Fire and forget: whatever stops the wake, the app's poll picks the
    // event up anyway.
    (void)sendDatagram(paths, std::string_view("\x01", 1));
}

bool sendRequest(const HarkwellPaths& paths, std::string_view request) noexcept {
    if (request.size() < 2) return false;  // one byte would read as a wake
    return sendDatagram(paths, request);
}

}  // namespace SpoolSignal

SpoolSignalListener::SpoolSignalListener(const HarkwellPaths& paths) : path_(paths.spoolSignalSocket()) {
    // The socket is made in the spool folder, so that folder must be ours.
    paths.ensurePrivateSubfolder(paths.spoolDirectory());
    sockaddr_un address;
    socklen_t length = 0;
    if (!makeAddress(path_, address, length)) throw FileSystemError("bind", path_, ENAMETOOLONG);

    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) throw FileSystemError("socket", path_, errno);

    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (::bind(fd_, raw, length) != 0) {
        int error = errno;
        if (error == EADDRINUSE) {
            // A socket file is there. If nobody receives on it (the app that
            // bound it is gone), it is stale and may be replaced; a live
            // listener is left alone.
            int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            bool alive = probe >= 0 && ::connect(probe, raw, length) == 0;
            int probeError = errno;
            if (probe >= 0) ::close(probe);
            if (!alive && (probeError == ECONNREFUSED || probeError == ENOENT)) {
                ::unlink(path_.c_str());
                error = ::bind(fd_, raw, length) == 0 ? 0 : errno;
            }
        }
        if (error != 0) {
            ::close(fd_);
            fd_ = -1;
            throw FileSystemError("bind", path_, error);
        }
    }
    id_ = FileID::of(path_);
}

SpoolSignalListener::~SpoolSignalListener() {
    if (fd_ < 0) return;
    ::close(fd_);
    // Remove the socket file only while it is still ours; a later listener
    // may have replaced it.
    if (isReachable()) ::unlink(path_.c_str());
}

bool SpoolSignalListener::isReachable() const { return id_ && id_->isAt(path_); }

size_t SpoolSignalListener::drain(std::vector<std::string>* requests) {
    size_t count = 0;
    char buffer[64];
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n >= 0) {
            if (n <= 1) {
                ++count;
            } else if (requests != nullptr) {
                requests->emplace_back(buffer, static_cast<size_t>(n));
            }
            continue;
        }
        if (errno == EINTR) continue;
        break;  // EAGAIN: the queue is empty
    }
    return count;
}

}  // namespace harkwell
