/*
 * Finds a program by name: environmentSearchPath splits $PATH into folders, and findOnSearchPath
 * tries them in order, building "folder/name" and returning the first that isExecutableFile
 * accepts.
 */
#include "core/capture/ExecutableSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace harkwell::ExecutableSearch {

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a program counts; access then checks execute permission
    // with the real user ID.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> environmentSearchPath() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    if (!path) return folders;
    std::string_view rest(path);
    for (;;) {
        size_t colon = rest.find(':');
        auto part = rest.substr(0, colon);
        // Skips the empty parts that "::" or a leading or trailing ":" leave behind.
        if (!part.empty()) folders.emplace_back(part);
        // The last part has no colon after it; substr with npos has already taken the rest.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

std::optional<std::string> findOnSearchPath(const std::string& name, const std::vector<std::string>& searchPath) {
    for (const std::string& folder : searchPath) {
        // Relative folders depend on the working folder, so they are skipped.
        if (!folder.starts_with("/")) continue;
        std::string candidate = folder;
        if (!candidate.ends_with("/")) candidate.push_back('/');
        candidate.append(name);
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace harkwell::ExecutableSearch
