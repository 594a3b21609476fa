#include "core/capture/SpoolSignal.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/capture/SpoolTestSupport_test.h"
#include "core/capture/TempFolder_test.h"

using namespace harkwell;
using namespace harkwell::testing;

namespace {

bool readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// Leaves a socket file nobody listens on, as an app that crashed would.
void leaveStaleSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

}  // namespace

TEST(SpoolSignal, PostWithoutListenerIsSilent) {
    TempFolder tmp;
    EXPECT_NO_FATAL_FAILURE(SpoolSignal::post(HarkwellPaths(tmp / "missing")));
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    SpoolSignal::post(paths);  // folder, no socket
    leaveStaleSocket(paths.spoolSignalSocket());
    SpoolSignal::post(paths);  // stale socket
    SpoolSignal::post(HarkwellPaths("/" + std::string(200, 'x')));  // path too long for a socket
    EXPECT_EQ(SpoolSignal::name, "com.harkwell.spool.changed");
}

TEST(SpoolSignal, ListenerReceivesAndDrainsABurst) {
    TempFolder tmp;
    HarkwellPaths paths(tmp / "data");
    SpoolSignalListener listener(paths);
    EXPECT_EQ(listener.socketPath(), paths.spoolSignalSocket());
    EXPECT_EQ(listener.drain(), 0u);

    SpoolSignal::post(paths);
    ASSERT_TRUE(readable(listener.fd(), 5000));
    EXPECT_EQ(listener.drain(), 1u);
    EXPECT_FALSE(readable(listener.fd(), 0));

    // Posts from several processes: one wake drains them all. The kernel queues
    // only a few datagrams per socket (net.unix.max_dgram_qlen, 10 by default);
    // this burst stays within that.
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int k = 0; k < 3; ++k) SpoolSignal::post(paths);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(readable(listener.fd(), 5000));
    EXPECT_EQ(listener.drain(), 6u);
    EXPECT_FALSE(readable(listener.fd(), 0));
}

TEST(SpoolSignal, PostNeverBlocksOnAFullQueue) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    SpoolSignalListener listener(paths);
    // Nobody drains: the queue fills and further posts are dropped, not waited on.
    for (int i = 0; i < 5000; ++i) SpoolSignal::post(paths);
    size_t drained = listener.drain();
    EXPECT_GT(drained, 0u);
    EXPECT_LT(drained, 5000u);
    SpoolSignal::post(paths);
    EXPECT_EQ(listener.drain(), 1u);
}

TEST(SpoolSignal, ListenerReplacesAStaleSocketButNotALiveOne) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    leaveStaleSocket(paths.spoolSignalSocket());
    {
        SpoolSignalListener listener(paths);
        SpoolSignal::post(paths);
        ASSERT_TRUE(readable(listener.fd(), 5000));
        EXPECT_EQ(listener.drain(), 1u);

        try {
            SpoolSignalListener second(paths);
            ADD_FAILURE() << "took over a live listener's socket";
        } catch (const FileSystemError& error) {
            EXPECT_EQ(error.errnoValue(), EADDRINUSE);
        }
        SpoolSignal::post(paths);
        ASSERT_TRUE(readable(listener.fd(), 5000));
        EXPECT_EQ(listener.drain(), 1u);
    }
    EXPECT_FALSE(exists(paths.spoolSignalSocket()));  // removed with its listener
}

TEST(SpoolSignal, RequestsArriveApartFromWakes) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    EXPECT_FALSE(SpoolSignal::sendRequest(paths, SpoolSignal::showMainWindowRequest));  // nobody listens yet
    SpoolSignalListener listener(paths);
    SpoolSignal::post(paths);
    EXPECT_TRUE(SpoolSignal::sendRequest(paths, SpoolSignal::showMainWindowRequest));
    SpoolSignal::post(paths);
    EXPECT_FALSE(SpoolSignal::sendRequest(paths, "x"));  // would read as a wake
    ASSERT_TRUE(readable(listener.fd(), 5000));
    std::vector<std::string> requests;
    EXPECT_EQ(listener.drain(&requests), 2u);
    EXPECT_EQ(requests, std::vector<std::string>{"show-main-window"});

    // A caller that takes no requests still only counts wakes.
    EXPECT_TRUE(SpoolSignal::sendRequest(paths, SpoolSignal::showMainWindowRequest));
    ASSERT_TRUE(readable(listener.fd(), 5000));
    EXPECT_EQ(listener.drain(), 0u);
}
