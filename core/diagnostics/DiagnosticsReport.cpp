/*
 * Builds the plain-text diagnostics report and provides the helpers that gather parts of it.
 * render collects lines in a vector and joins them, shortening paths with
 * DiagnosticLog::shortenHome and cleaning helper log lines with DiagnosticLog::sanitize. tail
 * gives the last lines of a log file that is valid UTF-8. systemVersionText reads os-release and
 * uses prettyName to find its PRETTY_NAME. The render without arguments uses this machine's home
 * folder and system text, while the other render takes both, so its output is fixed.
 */
#include "core/diagnostics/DiagnosticsReport.h"

#include "core/capture/DiagnosticLog.h"
#include "core/capture/EventCoding.h"
#include "core/capture/FileIO.h"
#include "core/capture/Utf8.h"

namespace harkwell {

std::string DiagnosticsReport::render() const { return render(userHomeFolder(), systemVersionText()); }

std::string DiagnosticsReport::render(std::string_view homeFolder, std::string_view systemVersion) const {
    std::vector<std::string> lines;
    lines.push_back("Harkwell diagnostics (sanitized)");
    lines.push_back("App " + appVersion + " · helper/adapter " + helperVersion + " · " + std::string(systemVersion));
    // Only paths go through shortenHome; caller texts such as the notification permission are
    // written unchanged even when they contain the home folder.
    lines.push_back("Data directory: " + DiagnosticLog::shortenHome(paths.home, homeFolder));
    lines.push_back("Notification permission: " + notificationAuthorization);
    // An unknown count prints "unavailable", while a count of 0 prints "0".
    lines.push_back("Stored events: " + (storedEventCount ? std::to_string(*storedEventCount) : "unavailable") +
                    " · pending spool segments: " + std::to_string(pendingSpoolFiles));

    std::string sessions;
    // Walking allCases rather than the map puts statuses in allCases order: a map holding
    // completed=3 and needsAttention=1 prints "Needs Attention=1, Completed=3". Statuses missing
    // from the map are left out, but a zero count is still shown.
    for (SessionStatus status : allCases<SessionStatus>()) {
        auto found = sessionCountsByStatus.find(status);
        if (found == sessionCountsByStatus.end()) continue;
        if (!sessions.empty()) sessions += ", ";
        sessions += std::string(displayName(status)) + "=" + std::to_string(found->second);
    }
    lines.push_back("Sessions: " + (sessions.empty() ? std::string("none") : sessions));
    lines.push_back("Last event: " + (lastEventAt ? EventCoding::formatTimestamp(*lastEventAt) : "never"));

    for (const ProviderDetection& detection : detections) {
        std::string line = std::string(displayName(detection.provider)) + ": " +
                           std::string(rawValue(detection.state));
        // The version and executable path are added only when present, while the hooks file is
        // always added; the integration state and health follow only when their maps hold the
        // provider.
        if (detection.version) line += " · " + *detection.version;
        if (detection.executablePath) line += " · " + DiagnosticLog::shortenHome(*detection.executablePath, homeFolder);
        line += " · hooks file " + DiagnosticLog::shortenHome(detection.hookConfigPath, homeFolder);
        if (auto state = integrationStates.find(detection.provider); state != integrationStates.end()) {
            line += " · integration " + state->second;
        }
        if (auto health = integrationHealth.find(detection.provider); health != integrationHealth.end()) {
            line += " · " + health->second;
        }
        lines.push_back(line);
    }

    if (!helperLogTail.empty()) {
        lines.push_back("Recent helper diagnostics:");
        // Only the last 10 entries are shown: with 15 entries, `first` is 5, so entries 6 to 15
        // appear, each cut to 400 characters and with the home folder shortened.
        size_t first = helperLogTail.size() > 10 ? helperLogTail.size() - 10 : 0;
        for (size_t i = first; i < helperLogTail.size(); ++i) {
            lines.push_back("  " + DiagnosticLog::sanitize(helperLogTail[i], 400, homeFolder));
        }
    }

    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A separator goes before every line but the first, so the text never ends with a line
        // feed.
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

std::vector<std::string> DiagnosticsReport::tail(const std::string& file, size_t lines) {
    std::string bytes;
    try {
        bytes = readWholeFile(file);
    } catch (const FileSystemError&) {
        return {};
    }
    // A file with any invalid sequence gives no lines at all rather than repaired ones.
    if (!isValidUtf8(bytes)) return {};
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        // Empty pieces are skipped, so "a\n\nb\nc\n" gives a, b, c. A final piece without a line
        // feed is kept because `end` falls back to the size.
        if (end > at) pieces.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    // Keeps the last `lines` pieces: with 3 pieces and lines = 2, the first piece is erased, and
    // lines = 0 erases all of them.
    if (pieces.size() > lines) pieces.erase(pieces.begin(), pieces.end() - static_cast<std::ptrdiff_t>(lines));
    return pieces;
}

std::optional<std::string> DiagnosticsReport::prettyName(std::string_view osReleaseText) {
    std::optional<std::string> found;
    size_t at = 0;
    while (at < osReleaseText.size()) {
        size_t end = osReleaseText.find('\n', at);
        if (end == std::string_view::npos) end = osReleaseText.size();
        std::string_view line = osReleaseText.substr(at, end - at);
        at = end + 1;
        constexpr std::string_view key = "PRETTY_NAME=";
        // Only a line that starts with the key matches, so "XPRETTY_NAME=" is ignored. When
        // several lines match, the last one decides, even when its value is empty.
        if (!line.starts_with(key)) continue;
        std::string_view raw = line.substr(key.size());
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.remove_suffix(1);
        std::string value;
        if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
            // Shell-style quoting: inside double quotes a backslash escapes $ " \ and `.
            char quote = raw.front();
            // The value ends at the closing quote or at the end of the line, and any text after
            // the closing quote is dropped. Inside single quotes, backslashes stay as written.
            // "Say \"hi\" \$x" gives Say "hi" $x.
            for (size_t i = 1; i < raw.size() && raw[i] != quote; ++i) {
                if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size() &&
                    std::string_view("$\"\\`").find(raw[i + 1]) != std::string_view::npos) {
                    ++i;
                }
                value += raw[i];
            }
        } else {
            value = std::string(raw);
        }
        // Shown on one line of the report: no control characters.
        for (char& c : value) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        }
        found = value.empty() ? std::nullopt : std::optional<std::string>(value);
    }
    return found;
}

std::string DiagnosticsReport::systemVersionText() {
    // The first file that can be read decides the result: when it has no PRETTY_NAME, the second
    // file is not tried.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string text;
        try {
            text = readWholeFile(file);
        } catch (const FileSystemError&) {
            continue;
        }
        if (auto name = prettyName(text)) return "Linux " + *name;
        return "Linux";
    }
    return "Linux";
}

}  // namespace harkwell
