#pragma once
// The tests' temporary folder: private (mode 0700), under the system's
// temporary folder, its path resolved (so it compares equal with paths the
// code resolves), and removed with everything in it, also what a test made
// unreadable or read-only.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace harkwell::testing {

class TempFolder {
public:
    // `prefix` starts the folder's name; tests of path handling give one with
    // spaces or quotes in it.
    explicit TempFolder(std::string_view prefix = "harkwell-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
        std::error_code error;
        auto resolved = std::filesystem::canonical(pattern, error);
        path_ = error ? pattern : resolved.string();
    }
    ~TempFolder() {
        std::error_code ignored;
        namespace fs = std::filesystem;
        fs::permissions(path_, fs::perms::owner_all, ignored);
        for (auto it = fs::recursive_directory_iterator(path_, ignored); !ignored && it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

private:
    std::string path_;
};

inline mode_t modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace harkwell::testing
