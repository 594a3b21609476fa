#include "core/capture/platform/PasswordFile.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace harkwell {

std::optional<std::string_view> passwordLineHome(std::string_view line, uint32_t uid) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.front() == '+' || line.front() == '-') return std::nullopt;

    // name, password, uid, gid and gecos, then the home folder; the shell
    // after it may be missing, as the C library's own reader allows.
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        field = line.substr(0, colon);
        line.remove_prefix(colon + 1);
    }
    std::string_view uidField = fields[2];
    uint32_t value = 0;
    auto [end, error] = std::from_chars(uidField.data(), uidField.data() + uidField.size(), value);
    if (uidField.empty() || error != std::errc() || end != uidField.data() + uidField.size()) return std::nullopt;
    if (value != uid) return std::nullopt;
    return line.substr(0, line.find(':'));
}

std::string passwordFileHome(const std::string& file, uint32_t uid) {
    std::FILE* stream = std::fopen(file.c_str(), "re");
    if (stream == nullptr) return "";
    std::string home;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&line, &capacity, stream)) >= 0) {
        if (auto found = passwordLineHome(std::string_view(line, static_cast<size_t>(length)), uid)) {
            home = *found;
            break;
        }
    }
    std::free(line);
    std::fclose(stream);
    return home;
}

}  // namespace harkwell
