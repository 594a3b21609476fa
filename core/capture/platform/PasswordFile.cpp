/*
 * Finds a user's home folder in a passwd-format file. passwordFileHome reads the whole file and
 * hands each line to passwordLineHome. passwordLineHome splits off five colon-ended fields and
 * returns what follows, up to the next colon, when the third field parses as exactly the wanted
 * uid.
 */
#include "core/capture/platform/PasswordFile.h"

#include <charconv>

#include "core/capture/FileIO.h"

namespace harkwell {

std::optional<std::string_view> passwordLineHome(std::string_view line, uint32_t uid) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    // A trailing line feed is removed first, so "\n" counts as a blank line.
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
    // from_chars takes no sign or space and reports values above 4294967295 as out of range, so
    // 4294967303 cannot wrap to 7; the `end` check rejects trailing text such as "7a".
    auto [end, error] = std::from_chars(uidField.data(), uidField.data() + uidField.size(), value);
    if (uidField.empty() || error != std::errc() || end != uidField.data() + uidField.size()) return std::nullopt;
    if (value != uid) return std::nullopt;
    // The home runs to the next colon or to the end of the line, so a line without a shell field
    // still counts.
    return line.substr(0, line.find(':'));
}

std::string passwordFileHome(const std::string& file, uint32_t uid) {
    std::string text;
    try {
        text = readWholeFile(file);
    } catch (const FileSystemError&) {
        return "";
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        if (auto home = passwordLineHome(rest.substr(0, end), uid)) return std::string(*home);
        // A last line with no line feed is still checked before the loop stops.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return "";
}

}  // namespace harkwell
