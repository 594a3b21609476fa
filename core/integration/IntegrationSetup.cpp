/*
 * Implements the setup operations declared in the header. Error factories build each failure's
 * message from the fields its Kind uses. installHelper copies through a uniquely named temporary
 * file in the bin folder and then renames it into place, and helperStatus judges an installed copy
 * by comparing its bytes. The three plan functions hand ConfigFileWriter::plan a transform built
 * from HookConfigMerger, backups keeps only names whose middle parseStamp accepts, and the test
 * payload is built with nlohmann::json before every slash is escaped.
 */
#include "core/integration/IntegrationSetup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/capture/PayloadNormalizer.h"
#include "core/capture/Utf8.h"
#include "core/capture/Uuid.h"

namespace harkwell {
namespace fs = std::filesystem;

// Private, so only the named factories below construct errors, each one filling description_ and
// the fields its Kind uses.
IntegrationSetupError::IntegrationSetupError(Kind kind) : kind(kind) {}

IntegrationSetupError IntegrationSetupError::helperSourceMissing(std::string path) {
    IntegrationSetupError error(Kind::helperSourceMissing);
    // The message reads path before path is moved into the field, because a moved-from string is
    // left unspecified.
    error.description_ = "The helper to copy was not found at " + path + ".";
    error.path = std::move(path);
    return error;
}

IntegrationSetupError IntegrationSetupError::helperInstallFailed(std::string reason) {
    IntegrationSetupError error(Kind::helperInstallFailed);
    error.description_ = "Could not install the helper: " + reason;
    error.reason = std::move(reason);
    return error;
}

IntegrationSetupError IntegrationSetupError::backupMissing(std::string path) {
    IntegrationSetupError error(Kind::backupMissing);
    error.description_ = "The backup " + path + " no longer exists.";
    error.path = std::move(path);
    return error;
}

IntegrationSetupError IntegrationSetupError::helperSourceNotAFile(std::string path, FileType type) {
    IntegrationSetupError error(Kind::helperSourceNotAFile);
    // reason holds the file-type text, so both the message and operator== see it; path is moved
    // last because the message still reads it.
    error.reason = std::string(describe(type));
    error.description_ = "The helper to copy at " + path + " is " + error.reason + ", not a regular file.";
    error.path = std::move(path);
    return error;
}

IntegrationSetupError IntegrationSetupError::helperPathNotUTF8(std::string path) {
    IntegrationSetupError error(Kind::helperPathNotUTF8);
    // The message shows the path with its invalid bytes repaired, while the path field keeps the
    // raw bytes so equality with the caller's input still holds.
    error.description_ = "The helper path " + repairUtf8(path) +
                         " is not UTF-8 text, so it cannot be written into the agent's settings file. "
                         "Use a helper path, and a home folder, whose names are UTF-8.";
    error.path = std::move(path);
    return error;
}

std::string_view rawValue(HelperStatus status) {
    switch (status) {
        case HelperStatus::current: return "current";
        case HelperStatus::missing: return "missing";
        case HelperStatus::outdated: return "outdated";
        case HelperStatus::notExecutable: return "notExecutable";
    }
    // Reached only by a value that matches no case.
    return "";
}

namespace IntegrationSetup {
namespace {

// A failure while copying, described as "<operation> <path>: <reason>".
struct CopyFailure {
    std::string description;
};

// Throws instead of returning, so any step of the copy in installHelper can jump to the one catch
// that unlinks the temporary file.
[[noreturn]] void failCopy(const char* operation, const std::string& path, int error) {
    throw CopyFailure{std::string(operation) + " " + path + ": " + errnoText(error)};
}

// Retries a read interrupted by a signal; any other result, including 0 at end of file or -1 with
// errno set, is returned as it is.
ssize_t readSome(int fd, char* buffer, size_t size) {
    for (;;) {
        ssize_t count = ::read(fd, buffer, size);
        if (count < 0 && errno == EINTR) continue;
        return count;
    }
}

// Reads until `size` bytes or the end; the count read, or -1.
ssize_t readFull(int fd, char* buffer, size_t size) {
    // A short read is not treated as the end: the loop stops only when the buffer is full or read
    // returns 0, so both files in sameContents advance in equal steps.
    size_t total = 0;
    while (total < size) {
        ssize_t count = readSome(fd, buffer + total, size - total);
        if (count < 0) return -1;
        if (count == 0) break;
        total += static_cast<size_t>(count);
    }
    return static_cast<ssize_t>(total);
}

// Any FileSystemError from openRegularFile becomes nothing, which sameContents counts as a
// mismatch rather than an error.
std::optional<FileDescriptor> openForComparing(const fs::path& path) {
    try {
        return openRegularFile(path.string());
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

// Reads both files in 64 KiB chunks; unequal counts mean one file ended first (17 bytes against 18
// gives false), and two zero counts mean both ended with every chunk equal.
bool sameContents(const fs::path& a, const fs::path& b) {
    auto first = openForComparing(a);
    auto second = openForComparing(b);
    if (!first || !second) return false;
    std::vector<char> left(65536), right(65536);
    for (;;) {
        ssize_t countA = readFull(first->get(), left.data(), left.size());
        ssize_t countB = readFull(second->get(), right.data(), right.size());
        if (countA < 0 || countB < 0 || countA != countB) return false;
        if (countA == 0) return true;
        if (std::memcmp(left.data(), right.data(), static_cast<size_t>(countA)) != 0) return false;
    }
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects isDigits to have passed already; parseStamp gives it at most four digits, so int cannot
// overflow.
int number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

// Any provider other than Provider::claudeCode gets the codex layout.
HookInstallSpec spec(Provider provider, const std::string& helperPath) {
    return provider == Provider::claudeCode ? HookInstallSpec::claudeCode(helperPath)
                                            : HookInstallSpec::codex(helperPath);
}

HelperStatus helperStatus(const fs::path& installed, const fs::path& bundled) {
    struct stat info {};
    // stat follows links, so a dangling link counts as missing; the access check runs before the
    // bytes are compared, so a copy with matching bytes but no execute bit is still notExecutable.
    if (::stat(installed.c_str(), &info) != 0) return HelperStatus::missing;
    if (::access(installed.c_str(), X_OK) != 0) return HelperStatus::notExecutable;
    return sameContents(installed, bundled) ? HelperStatus::current : HelperStatus::outdated;
}

fs::path installHelper(const fs::path& source, const HarkwellPaths& paths) {
    FileDescriptor input;
    try {
        // The source is opened before any folder is made, so a missing or non-regular source
        // leaves the data folder untouched.
        input = openRegularFile(source.string());
    } catch (const NotRegularFileError& error) {
        // This handler comes first, so a source that is not a regular file gets its own error kind
        // instead of helperSourceMissing.
        throw IntegrationSetupError::helperSourceNotAFile(source.string(), error.type());
    } catch (const FileSystemError&) {
        throw IntegrationSetupError::helperSourceMissing(source.string());
    }

    const fs::path destination = paths.installedHelper();
    // A random name in the destination's own folder keeps the final rename on one file system, and
    // O_EXCL below refuses a name that already exists.
    const fs::path temporary = fs::path(paths.binDirectory()) / (".harkwell-hook." + Uuid::random().string());

    try {
        HarkwellPaths::ensureDirectory(paths.binDirectory());
    } catch (const FileSystemError& error) {
        throw IntegrationSetupError::helperInstallFailed(error.what());
    }

    // Set only once the open succeeds, so cleanup unlinks only a file this call created.
    bool created = false;
    try {
        // Mode 0600 keeps the partial copy private until fchmod makes it 0700 once it is complete.
        FileDescriptor output(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!output) failCopy("create", temporary.string(), errno);
        created = true;
        std::vector<char> buffer(65536);
        for (;;) {
            ssize_t count = readSome(input.get(), buffer.data(), buffer.size());
            if (count < 0) failCopy("read", source.string(), errno);
            if (count == 0) break;
            if (int error = writeAll(output.get(), std::string_view(buffer.data(), static_cast<size_t>(count)))) {
                failCopy("write", temporary.string(), error);
            }
        }
        // fchmod is not masked by the umask, so the copy ends up exactly 0700 whatever the
        // source's mode was.
        if (::fchmod(output.get(), 0700) != 0) failCopy("chmod", temporary.string(), errno);
        // On disk before it replaces the working copy: a crash must not leave
        // the agents an empty hook program.
        if (::fsync(output.get()) != 0) failCopy("fsync", temporary.string(), errno);
        // close can report a deferred write error, so it is checked before the file is renamed.
        if (output.close() != 0) failCopy("close", temporary.string(), errno);
    } catch (const CopyFailure& failure) {
        if (created) ::unlink(temporary.c_str());
        throw IntegrationSetupError::helperInstallFailed(failure.description);
    }

    // rename replaces the old copy in one step; on failure, such as a folder at the destination,
    // the old entry stays and the temporary file is removed, with errno saved before unlink can
    // change it.
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw IntegrationSetupError::helperInstallFailed(errnoText(error));
    }
    return destination;
}

ConfigChangePlan planInstall(Provider provider, const fs::path& configURL, const std::string& helperPath) {
    // The path goes into the file as JSON text; a file we made non-UTF-8
    // could then only be repaired by hand.
    if (!isValidUtf8(helperPath)) throw IntegrationSetupError::helperPathNotUTF8(helperPath);
    const HookInstallSpec hookSpec = spec(provider, helperPath);
    return ConfigFileWriter::plan(configURL, [&](const std::optional<std::string>& text) {
        // The transform always returns text, so a missing settings file gets a proposed new file.
        return std::optional<std::string>(HookConfigMerger::install(text, hookSpec));
    });
}

ConfigChangePlan planUninstall(Provider provider, const fs::path& configURL, const std::string& helperPath) {
    const HookInstallSpec hookSpec = spec(provider, helperPath);
    return ConfigFileWriter::plan(configURL, [&](const std::optional<std::string>& text) {
        // uninstall's optional result passes straight through, so the plan can propose no file at
        // all.
        return HookConfigMerger::uninstall(text, hookSpec);
    });
}

ConfigChangePlan planRestore(const ConfigBackup& backup, const fs::path& configURL) {
    // The backup is read once before planning, and the transform ignores the current text; a
    // backup that is gone becomes backupMissing, while read errors propagate.
    auto text = ConfigFileWriter::readText(backup.url);
    if (!text) throw IntegrationSetupError::backupMissing(backup.url.string());
    return ConfigFileWriter::plan(configURL, [&](const std::optional<std::string>&) { return text; });
}

std::vector<ConfigBackup> backups(const fs::path& configURL, const fs::path& backupsDirectory) {
    // The prefix is the name of the file the settings path resolves to, so a settings.json that
    // links to hooks.json matches hooks.json.<…>.bak.
    const std::string prefix = ConfigFileWriter::resolveLinks(configURL).filename().string() + ".";
    constexpr std::string_view suffix = ".bak";

    std::vector<ConfigBackup> found;
    // closedir runs when folder leaves scope; a folder that cannot be opened gives an empty list.
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(backupsDirectory.c_str()), ::closedir);
    if (!folder) return found;
    while (dirent* entry = ::readdir(folder.get())) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        // The length check keeps the prefix and suffix from overlapping: "settings.json.bak" has
        // 17 characters, fewer than the 14 + 4 needed.
        if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        std::vector<std::string_view> pieces;
        // Splits the middle on dots and drops empty pieces, so a middle of "20251231T235959Z..7."
        // yields two pieces and is kept.
        while (!middle.empty()) {
            size_t dot = middle.find('.');
            auto piece = middle.substr(0, dot);
            if (!piece.empty()) pieces.push_back(piece);
            if (dot == std::string_view::npos) break;
            middle.remove_prefix(dot + 1);
        }
        // Exactly a stamp and one more piece; the second piece is never checked, so any text is
        // accepted there.
        if (pieces.size() != 2) continue;
        auto createdAt = parseStamp(pieces[0]);
        if (!createdAt) continue;
        found.push_back({backupsDirectory / std::string(name), *createdAt});
    }
    // Newest first; equal times fall back to descending path text, so the order does not depend on
    // readdir, and "…9f3a01c.bak" comes before "…0a.bak".
    std::stable_sort(found.begin(), found.end(), [](const ConfigBackup& a, const ConfigBackup& b) {
        if (a.createdAt != b.createdAt) return a.createdAt > b.createdAt;
        return a.url.string() > b.url.string();
    });
    return found;
}

std::optional<Date> parseStamp(std::string_view text) {
    // yyyyMMdd'T'HHmmss'Z', strictly: 16 characters and a real calendar time.
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
    if (!isDigits(text.substr(0, 8)) || !isDigits(text.substr(9, 6))) return std::nullopt;
    // Year at offsets 0–3, month 4–5, day 6–7; hour 9–10, minute 11–12, second 13–14.
    int year = number(text.substr(0, 4)), month = number(text.substr(4, 2)), day = number(text.substr(6, 2));
    int hour = number(text.substr(9, 2)), minute = number(text.substr(11, 2)), second = number(text.substr(13, 2));
    using namespace std::chrono;
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() rejects month 13, day 0 and 29 February in a common year; year 0 is refused
    // separately, and the time fields are checked by hand because the date does not cover them.
    if (year < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // The result is read as UTC; the text has no fraction, so a time stamped with milliseconds
    // reads back truncated to the second.
    return Date(sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) + seconds(second));
}

std::vector<std::string> testEventArguments(Provider provider) {
    // Any provider other than Provider::claudeCode gets the codex hook source.
    auto source = provider == Provider::claudeCode ? PayloadSource::claudeCodeHook : PayloadSource::codexHook;
    return {std::string(rawValue(source)), "--test"};
}

// The provider is unused, so every provider gets the same payload.
std::optional<std::string> testEventPayload(Provider, const std::string& sessionID, const std::string& cwd) {
    // nlohmann's object keeps keys sorted by byte order: cwd, hook_event_name, session_id, source.
    nlohmann::json payload = {
        {"cwd", cwd},
        {"hook_event_name", "SessionStart"},
        {"session_id", sessionID},
        {"source", "setup-check"},
    };
    std::string text;
    try {
        // dump throws on a string that is not valid UTF-8; that is returned as nothing rather than
        // as an exception.
        text = payload.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // not UTF-8
    }
    // "/" can only occur inside strings here; written escaped as the payload always was.
    std::string escaped;
    escaped.reserve(text.size() + 8);
    // dump has already escaped quotes and backslashes, so a cwd of a\/b becomes "a\\\/b", which
    // parses back to the same three characters.
    for (char c : text) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace IntegrationSetup
}  // namespace harkwell
