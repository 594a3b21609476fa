#pragma once
// The terminal apps whose exact tab a script can select, and the script text
// for each. Scripting those apps is a macOS facility: on Linux the jumper
// never runs these scripts, but the table and the texts stay one definition.

#include <optional>
#include <string>
#include <string_view>

#include "core/capture/AgentEvent.h"

namespace harkwell {

// Also the order in which running terminal apps are tried.
enum class TerminalApp { iTerm2, terminal, ghostty };

HARKWELL_ENUM_CASES(TerminalApp, TerminalApp::iTerm2, TerminalApp::terminal, TerminalApp::ghostty);

// The app code of log lines: "iTerm2", "terminal", "ghostty".
std::string_view rawValue(TerminalApp app);
std::string_view bundleIdentifier(TerminalApp app);
// The word user messages use: "iTerm2", "Terminal", "Ghostty".
std::string_view displayName(TerminalApp app);
// Exact, case-sensitive match of the whole identifier.
std::optional<TerminalApp> terminalAppWithBundleIdentifier(std::string_view identifier);

// The script that finds the tab on /dev/<tty>, brings it forward and answers
// "found", else "missing". Nothing for a name that is not a valid terminal
// name, so no quote or line break from outside ever reaches the text.
std::optional<std::string> focusScript(TerminalApp app, const std::optional<std::string>& tty);

}  // namespace harkwell
