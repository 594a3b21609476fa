#pragma once
// Finding a program by name in the folders of $PATH, as a shell would but
// without ever searching a relative folder. Agent detection, the editor
// bridge and the desktop's settings programs all look programs up this way,
// so it sits at the bottom with the other file operations.

#include <optional>
#include <string>
#include <vector>

namespace harkwell::ExecutableSearch {

// Whether `path` names a regular file the user may execute (a folder with
// search permission is not an executable).
bool isExecutableFile(const std::string& path);

// $PATH split at ":", empty parts dropped; empty when $PATH is not set.
std::vector<std::string> environmentSearchPath();

// The first executable file named `name` in the absolute folders of
// `searchPath`; a relative entry would name whatever folder the program was
// started in, so it is skipped.
std::optional<std::string> findOnSearchPath(const std::string& name, const std::vector<std::string>& searchPath);

}  // namespace harkwell::ExecutableSearch
