#pragma once
// Our hook entries in the agents' own settings files (~/.claude/settings.json,
// ~/.codex/hooks.json): which entries are ours, whether they are present, and
// adding or removing them without touching anything that belongs to the user or
// to other tools. Text in, text out: reading and writing the files is
// ConfigFileWriter's job.

#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/integration/IntegrationError.h"
#include "core/integration/OrderedJSON.h"

namespace harkwell {

struct HookCommand {
    enum class Kind {
        exec,   // the agent starts `executable` with `args`: "command" + "args"
        shell,  // the agent runs `commandLine` through a shell: "command" only
    };

    Kind kind = Kind::exec;
    std::string executable;         // exec only
    std::vector<std::string> args;  // exec only
    std::string commandLine;        // shell only

    static HookCommand exec(std::string executable, std::vector<std::string> args);
    static HookCommand shell(std::string commandLine);

    bool operator==(const HookCommand&) const = default;
};

struct HookInstallSpec {
    // The hook program's file name; it marks our handlers, also those that
    // point at another copy of the program.
    static constexpr std::string_view helperExecutableName = "harkwell-hook";

    Provider provider = Provider::claudeCode;
    std::vector<std::string> events;  // in the order used for new entries and missing lists
    HookCommand command;
    int timeoutSeconds = 5;
    std::set<std::string> eventsWithoutTimeout;

    // Claude Code: nine events, exec form (helperPath, ["claude-code"]).
    static HookInstallSpec claudeCode(const std::string& helperPath);
    // Codex CLI: seven events, shell form ('helperPath' codex).
    static HookInstallSpec codex(const std::string& helperPath);

    // 'text' with every ' inside written as '\'' .
    static std::string shellQuote(std::string_view text);

    // The program the handler runs: exec's executable, or for shell the
    // leading single-quoted word unquoted; nullopt when there is none.
    std::optional<std::string> executablePath() const;

    // Our handler object for one event: "type", "command", ["args"], ["timeout"].
    JSONNode handlerNode(std::string_view event) const;

    bool operator==(const HookInstallSpec&) const = default;
};

class HookConfigError : public IntegrationError {
public:
    enum class Kind { malformedJSON, unexpectedStructure, rootNotObject };

    Kind kind;
    std::optional<JSONParseError> parseError;  // malformedJSON
    std::string path;                          // unexpectedStructure
    std::string expected;                      // unexpectedStructure

    static HookConfigError malformedJSON(JSONParseError error);
    static HookConfigError unexpectedStructure(std::string path, std::string expected);
    static HookConfigError rootNotObject();

    bool operator==(const HookConfigError& other) const {
        return kind == other.kind && parseError == other.parseError && path == other.path &&
               expected == other.expected;
    }

private:
    explicit HookConfigError(Kind kind);
};

struct HookInstallState {
    enum class Kind {
        partial,        // some but not all events have our current handler (missingEvents)
        needsRepair,    // staleHandlers of ours do not match the current spec
        notConfigured,  // no file, blank, no "hooks", or no event has our handler
        installed,
    };

    Kind kind = Kind::notConfigured;
    std::vector<std::string> missingEvents;  // partial only, in spec order
    int staleHandlers = 0;                   // needsRepair only

    static HookInstallState partial(std::vector<std::string> missingEvents);
    static HookInstallState needsRepair(int staleHandlers);
    static HookInstallState notConfigured();
    static HookInstallState installed();

    bool operator==(const HookInstallState&) const = default;
};

HARKWELL_ENUM_CASES(HookInstallState::Kind, HookInstallState::Kind::partial, HookInstallState::Kind::needsRepair,
                    HookInstallState::Kind::notConfigured, HookInstallState::Kind::installed);
// "partial", "needsRepair", "notConfigured", "installed".
std::string_view rawValue(HookInstallState::Kind kind);

namespace HookConfigMerger {

// `text` is nullopt when the file does not exist. All three throw HookConfigError
// and never return a partial result.
HookInstallState inspect(const std::optional<std::string>& text, const HookInstallSpec& spec);

// The text with our current handler on every spec event and no stale handler.
// Returns the input byte for byte when nothing needs to change.
std::string install(const std::optional<std::string>& text, const HookInstallSpec& spec);

// The text without any handler of ours. Returns the input byte for byte when
// nothing needs to change, and nullopt for a missing file (nothing to write).
std::optional<std::string> uninstall(const std::optional<std::string>& text, const HookInstallSpec& spec);

}  // namespace HookConfigMerger

}  // namespace harkwell
