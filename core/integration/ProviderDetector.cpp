/*
 * Works out, for one agent at a time, where its executable is, whether its config folder exists
 * and what version it reports, using only the operations stored in the detector.
 * `candidateExecutables` lists every place to try: PATH folders, fixed install folders, then
 * editor extension folders with the highest version first. `detect` takes the first candidate
 * `fileExists` accepts, checks the config folder, asks `versionProbe` only when an executable was
 * found, and picks the state from those two facts. `sanitizeVersion` turns probe output into one
 * short printable line. `live` fills the operations with stat, readdir, ExecutableSearch and a
 * `ProcessRunner` "--version" run.
 */
#include "core/integration/ProviderDetector.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include <dirent.h>
#include <sys/stat.h>

#include "core/capture/ExecutableSearch.h"
#include "core/capture/HarkwellPaths.h"
#include "core/integration/ProcessRunner.h"

namespace harkwell {
namespace {

// A hanging or chatty agent costs one detection at most this long and this much output.
constexpr double probeTimeoutSeconds = 3;
constexpr size_t probeOutputLimit = 65536;
constexpr size_t versionLengthLimit = 80;

std::string_view executableName(Provider provider) {
    return provider == Provider::claudeCode ? "claude" : "codex";
}

std::string_view configFolderName(Provider provider) {
    // The leading "/" is needed because `homeDirectory` has no trailing slash; `live` clears a
    // home of "/" so this still yields "/.claude".
    return provider == Provider::claudeCode ? "/.claude" : "/.codex";
}

std::string_view hookFileName(Provider provider) {
    return provider == Provider::claudeCode ? "/settings.json" : "/hooks.json";
}

std::string_view extensionPrefix(Provider provider) {
    // Only extension folders whose names start with this prefix are searched.
    return provider == Provider::claudeCode ? "anthropic.claude-code-" : "openai.chatgpt-";
}

// Codex's editor extension ships a native executable per platform; this
// machine's own architecture comes first, the macOS builds last.
std::vector<std::string_view> codexExtensionExecutables() {
#if defined(__aarch64__)
    return {"/bin/linux-aarch64/codex", "/bin/linux-x86_64/codex", "/bin/macos-aarch64/codex",
            "/bin/macos-x86_64/codex"};
#else
    return {"/bin/linux-x86_64/codex", "/bin/linux-aarch64/codex", "/bin/macos-aarch64/codex",
            "/bin/macos-x86_64/codex"};
#endif
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares like a numeric string comparison: runs of digits by their value,
// everything else byte by byte. Negative, zero or positive.
int numericCompare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            size_t lengthA = endA - startA, lengthB = endB - startB;
            // Runs are compared by length and then digit by digit, never converted to integers, so
            // very long runs cannot overflow.
            if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
            int order = a.substr(startA, lengthA).compare(b.substr(startB, lengthB));
            if (order != 0) return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // Compared as unsigned bytes, so bytes above 0x7F sort after ASCII.
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Length of the line break starting at `i`, or 0.
size_t lineBreakLength(std::string_view text, size_t i) {
    // Callers pass only `i < text.size()`.
    char c = text[i];
    if (c == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    // `compare` shortens the count to what is left, so a sequence cut off at the end of the text
    // does not match.
    if (text.compare(i, 2, "\xC2\x85") == 0) return 2;                                   // NEL
    if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) return 3;  // LS, PS
    return 0;
}

}  // namespace

std::string_view rawValue(ProviderDetection::State state) {
    switch (state) {
        case ProviderDetection::State::installed: return "installed";
        case ProviderDetection::State::configOnly: return "configOnly";
        case ProviderDetection::State::notDetected: return "notDetected";
    }
    // Reached only for a value outside the three enumerators.
    return "notDetected";
}

std::vector<std::string> ProviderDetector::candidateExecutables(Provider provider) const {
    const std::string name(executableName(provider));
    std::vector<std::string> candidates;
    for (const auto& folder : searchPath) {
        // Relative entries are skipped, as the header explains.
        if (!isAbsolute(folder)) continue;
        candidates.push_back(folder + "/" + name);
    }
    // The fixed folders come after PATH, so an executable found through PATH is preferred.
    candidates.push_back(homeDirectory + "/.local/bin/" + name);
    candidates.push_back("/opt/homebrew/bin/" + name);
    candidates.push_back("/usr/local/bin/" + name);
    // npm's user-level global prefix, the usual fix for a root-owned /usr/local.
    candidates.push_back(homeDirectory + "/.npm-global/bin/" + name);
    if (provider == Provider::claudeCode) candidates.push_back(homeDirectory + "/.claude/local/claude");

    for (std::string_view editor : {".vscode", ".vscode-insiders", ".cursor", ".windsurf"}) {
        const std::string extensions = homeDirectory + "/" + std::string(editor) + "/extensions";
        std::vector<std::string> entries;
        // With no listing operation, no editor folder adds any candidate.
        if (contentsOfDirectory) entries = contentsOfDirectory(extensions);
        std::erase_if(entries, [&](const std::string& entry) { return !entry.starts_with(extensionPrefix(provider)); });
        // Descending, so the newest extension is tried first; the stable sort keeps listing order
        // for names that compare equal, such as "x-01" and "x-1".
        std::stable_sort(entries.begin(), entries.end(),
                         [](const std::string& a, const std::string& b) { return numericCompare(a, b) > 0; });
        for (const auto& entry : entries) {
            const std::string base = extensions + "/" + entry;
            if (provider == Provider::claudeCode) {
                candidates.push_back(base + "/resources/native-binary/claude");
            } else {
                for (auto executable : codexExtensionExecutables()) candidates.push_back(base + std::string(executable));
            }
        }
    }
    if (provider == Provider::codexCLI) candidates.push_back("/Applications/Codex.app/Contents/Resources/codex");

    // Keeps the first occurrence of each path, so the try order stays the same; for example,
    // "/usr/local/bin" on PATH drops the later fixed entry.
    std::unordered_set<std::string> seen;
    std::vector<std::string> unique;
    unique.reserve(candidates.size());
    for (auto& candidate : candidates) {
        if (seen.insert(candidate).second) unique.push_back(std::move(candidate));
    }
    return unique;
}

ProviderDetection ProviderDetector::detect(Provider provider) const {
    ProviderDetection detection;
    detection.provider = provider;
    const std::string configFolder = homeDirectory + std::string(configFolderName(provider));
    detection.hookConfigPath = configFolder + std::string(hookFileName(provider));

    // Stops at the first match; with no `fileExists` operation, nothing is ever found.
    for (const auto& candidate : candidateExecutables(provider)) {
        if (fileExists && fileExists(candidate)) {
            detection.executablePath = candidate;
            detection.evidence.push_back("Executable: " + candidate);
            break;
        }
    }
    // Checked whether or not an executable was found, so the evidence keeps the order executable,
    // config folder, version.
    const bool hasConfigFolder = isDirectory && isDirectory(configFolder);
    if (hasConfigFolder) detection.evidence.push_back("Config directory: " + configFolder);

    if (detection.executablePath) {
        // A failed or disabled probe still leaves the state as installed.
        if (versionProbe) detection.version = versionProbe(*detection.executablePath);
        if (detection.version) detection.evidence.push_back("Version: " + *detection.version);
        detection.state = ProviderDetection::State::installed;
    } else {
        detection.state = hasConfigFolder ? ProviderDetection::State::configOnly
                                          : ProviderDetection::State::notDetected;
    }
    return detection;
}

std::optional<std::string> ProviderDetector::sanitizeVersion(std::string_view text) {
    // First non-empty line.
    std::string_view line;
    size_t start = 0;
    bool found = false;
    // Example: "\n\n claude 1.0\r\nx" skips two empty lines, takes " claude 1.0", and counts
    // "\r\n" as one break; the loop stops once `end` reaches the text's end.
    while (start <= text.size() && !found) {
        size_t end = start;
        size_t breakLength = 0;
        while (end < text.size() && (breakLength = lineBreakLength(text, end)) == 0) ++end;
        if (end > start) {
            line = text.substr(start, end - start);
            found = true;
        }
        if (end >= text.size()) break;
        start = end + breakLength;
    }
    if (!found) return std::nullopt;

    std::string printable;
    for (char c : line) {
        // Drops every byte outside printable ASCII, including tabs and every UTF-8 byte, before
        // spaces are trimmed.
        if (c >= 0x20 && c <= 0x7E) printable.push_back(c);
    }
    size_t first = printable.find_first_not_of(' ');
    // A line of only control characters or spaces gives nothing.
    if (first == std::string::npos) return std::nullopt;
    size_t last = printable.find_last_not_of(' ');
    printable = printable.substr(first, last - first + 1);
    if (printable.size() > versionLengthLimit) printable.resize(versionLengthLimit);
    return printable;
}

bool ProviderDetector::isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> ProviderDetector::folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // `closedir` runs on every return path.
    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
    if (!directory) return names;
    // Names come in readdir's order; `candidateExecutables` does the sorting.
    while (dirent* entry = readdir(directory.get())) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    return names;
}

std::optional<std::string> ProviderDetector::probeVersion(const std::string& executable) {
    auto result = ProcessRunner::run(executable, {"--version"}, probeTimeoutSeconds, probeOutputLimit);
    // A program that cannot start, times out or exits non-zero gives no version, even if it
    // printed one.
    if (!result || result->status != 0) return std::nullopt;
    return sanitizeVersion(result->output);
}

ProviderDetector ProviderDetector::live(bool probeVersions) {
    ProviderDetector detector;
    detector.homeDirectory = userHomeFolder();
    if (detector.homeDirectory == "/") detector.homeDirectory.clear();  // "/" + "/.claude" must not become "//.claude"
    detector.searchPath = ExecutableSearch::environmentSearchPath();
    // This test is for an executable file, not just any existing path.
    detector.fileExists = ExecutableSearch::isExecutableFile;
    detector.isDirectory = isFolder;
    detector.contentsOfDirectory = folderEntries;
    if (probeVersions) {
        detector.versionProbe = probeVersion;
    } else {
        // Keeps `versionProbe` set while making sure no executable is ever run.
        detector.versionProbe = [](const std::string&) { return std::optional<std::string>(); };
    }
    return detector;
}

}  // namespace harkwell
