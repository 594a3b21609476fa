// The C library's account database: see AccountHome.h for why this stands
// alone in its file.

#include "core/capture/platform/AccountHome.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace harkwell {

std::string accountHomeFolder(uint32_t uid) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    size_t size = suggested > 0 ? static_cast<size_t>(suggested) : 4096;
    for (int attempt = 0; attempt < 6; ++attempt) {
        std::vector<char> buffer(size);
        struct passwd entry {};
        struct passwd* result = nullptr;
        int rc = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &result);
        if (rc == ERANGE) {
            size *= 4;
            continue;
        }
        if (rc == 0 && result != nullptr && result->pw_dir != nullptr) return result->pw_dir;
        break;
    }
    return "";
}

}  // namespace harkwell
