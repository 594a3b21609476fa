#pragma once
// Finds out, per agent, whether its executable is installed, where its
// configuration folder and hook settings file are, and which version it
// reports. All file-system access goes through the injected operations, so the
// same logic runs on the real machine (`live`) and against test doubles.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/AgentEvent.h"

namespace harkwell {

struct ProviderDetection {
    enum class State { installed, configOnly, notDetected };

    Provider provider = Provider::claudeCode;
    State state = State::notDetected;
    std::optional<std::string> executablePath;
    std::optional<std::string> version;
    // The agent's hook settings file, whether or not it exists.
    std::string hookConfigPath;
    // "Executable: ...", "Config directory: ...", "Version: ...", in that order.
    std::vector<std::string> evidence;

    bool operator==(const ProviderDetection&) const = default;
};

HARKWELL_ENUM_CASES(ProviderDetection::State, ProviderDetection::State::installed,
                    ProviderDetection::State::configOnly, ProviderDetection::State::notDetected);
// "installed", "configOnly", "notDetected".
std::string_view rawValue(ProviderDetection::State state);

struct ProviderDetector {
    using PathTest = std::function<bool(const std::string& path)>;
    using Listing = std::function<std::vector<std::string>(const std::string& folder)>;
    using VersionProbe = std::function<std::optional<std::string>(const std::string& executable)>;

    // The user's home folder, without a trailing "/".
    std::string homeDirectory;
    // The executable search path in order. Entries that are not absolute are
    // never searched: a relative entry would name whatever folder the user
    // happens to stand in.
    std::vector<std::string> searchPath;
    // Whether the path names a file the user may execute.
    PathTest fileExists;
    // Whether the path exists and is a folder.
    PathTest isDirectory;
    // Entry names (not paths) of a folder; empty when it cannot be read.
    Listing contentsOfDirectory;
    // The sanitized version text an executable reports, or nothing.
    VersionProbe versionProbe;

    // The detector for this machine: the user's home folder, $PATH, real file
    // tests, and with `probeVersions` a "--version" run of at most 3 s and
    // 65,536 bytes of output (without it, no version is ever reported).
    static ProviderDetector live(bool probeVersions);

    ProviderDetection detect(Provider provider) const;

    // Every place the agent's executable may be, in the order they are tried, without repeats.
    std::vector<std::string> candidateExecutables(Provider provider) const;

    // The first non-empty line of `text`, printable ASCII only, trimmed, at
    // most 80 characters; nothing when that leaves nothing.
    static std::optional<std::string> sanitizeVersion(std::string_view text);

    // The live operations, also usable on their own (the executable test
    // and $PATH come from ExecutableSearch).
    static bool isFolder(const std::string& path);
    static std::vector<std::string> folderEntries(const std::string& folder);
    // Runs `executable --version` and sanitizes its output when it exits with 0.
    static std::optional<std::string> probeVersion(const std::string& executable);
};

}  // namespace harkwell
