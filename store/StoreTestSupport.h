#pragma once
// Temporary folders and small helpers shared by the store tests.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/capture/TempFolder_test.h"

namespace harkwell::testing {

// Hands `folder` and everything in it to `uid`:`gid`; false when one could
// not be handed over.
inline bool handOver(const std::string& folder, uid_t uid, gid_t gid) {
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (::lchown(entry.path().c_str(), uid, gid) != 0) return false;
    }
    return ::chown(folder.c_str(), uid, gid) == 0;
}

// Runs `body` in a child process as the unprivileged user "nobody" when the
// tests run as root (after handing `folder` and everything in it to that
// user, and handing it all back afterwards: Harkwell uses only folders of its
// own), so permissions apply as they do to a user; returns the child's exit
// status, or -1 when it did not exit normally.
inline int runAsUnprivilegedUser(const std::string& folder, const std::function<int()>& body) {
    const bool root = ::geteuid() == 0;
    if (root && !handOver(folder, 65534, 65534)) return -1;
    struct GiveBack {
        bool root;
        const std::string& folder;
        ~GiveBack() {
            if (root) handOver(folder, ::geteuid(), ::getegid());
        }
    } giveBack{root, folder};
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(90);
        int code = 0;
        try {
            code = body();
        } catch (...) {
            code = 92;
        }
        _exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace harkwell::testing
