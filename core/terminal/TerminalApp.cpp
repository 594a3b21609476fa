/*
 * Maps each terminal app to its log code, bundle identifier and user-facing name, and assembles a
 * focus script from fixed pieces: the shared prefix, the app's bundle identifier, that app's head,
 * "/dev/" plus the checked name, then that app's tail. Each head and tail pair wraps the tty
 * comparison, so the only outside text in a script is the name that passed
 * ControllingTerminal::sanitize.
 */
#include "core/terminal/TerminalApp.h"

#include "core/terminal/ControllingTerminal.h"

namespace harkwell {
namespace {

// Each body begins with the quote that closes the identifier and ends with
// the quote that opens the device path; the tail closes that path.
constexpr std::string_view prefix = "with timeout of 3 seconds\n    tell application id \"";

// This script walks the app's terminals directly, with no window or tab level, and focuses the one
// that matches.
constexpr std::string_view ghosttyHead =
    "\"\n"
    "        repeat with t in terminals\n"
    "            if tty of t is \"";
constexpr std::string_view ghosttyTail =
    "\" then\n"
    "                focus t\n"
    "                activate\n"
    "                return \"found\"\n"
    "            end if\n"
    "        end repeat\n"
    "    end tell\n"
    "end timeout\n"
    "return \"missing\"";

// Three nested loops, windows then tabs then sessions, since the tty belongs to a session; the
// match is selected at each level before activating.
constexpr std::string_view iTermHead =
    "\"\n"
    "        repeat with w in windows\n"
    "            repeat with t in tabs of w\n"
    "                repeat with s in sessions of t\n"
    "                    if tty of s is \"";
constexpr std::string_view iTermTail =
    "\" then\n"
    "                        select w\n"
    "                        select t\n"
    "                        select s\n"
    "                        activate\n"
    "                        return \"found\"\n"
    "                    end if\n"
    "                end repeat\n"
    "            end repeat\n"
    "        end repeat\n"
    "    end tell\n"
    "end timeout\n"
    "return \"missing\"";

// A window without tabs must not end the whole search, hence the try block.
constexpr std::string_view terminalHead =
    "\"\n"
    "        repeat with w in windows\n"
    "            try\n"
    "                repeat with t in tabs of w\n"
    "                    if tty of t is \"";
// Restores a minimized window, selects the tab and moves the window to index 1, the front, before
// activating.
constexpr std::string_view terminalTail =
    "\" then\n"
    "                        if miniaturized of w then set miniaturized of w to false\n"
    "                        set selected tab of w to t\n"
    "                        set index of w to 1\n"
    "                        activate\n"
    "                        return \"found\"\n"
    "                    end if\n"
    "                end repeat\n"
    "            end try\n"
    "        end repeat\n"
    "    end tell\n"
    "end timeout\n"
    "return \"missing\"";

}  // namespace

std::string_view rawValue(TerminalApp app) {
    switch (app) {
        case TerminalApp::iTerm2: return "iTerm2";
        case TerminalApp::terminal: return "terminal";
        case TerminalApp::ghostty: return "ghostty";
    }
    return "";
}

std::string_view bundleIdentifier(TerminalApp app) {
    switch (app) {
        case TerminalApp::iTerm2: return "com.googlecode.iterm2";
        case TerminalApp::terminal: return "com.apple.Terminal";
        case TerminalApp::ghostty: return "com.mitchellh.ghostty";
    }
    return "";
}

std::string_view displayName(TerminalApp app) {
    switch (app) {
        case TerminalApp::iTerm2: return "iTerm2";
        case TerminalApp::terminal: return "Terminal";
        case TerminalApp::ghostty: return "Ghostty";
    }
    return "";
}

// Scans the cases in allCases order and compares whole strings, so a difference in case or a
// trailing space makes it miss.
std::optional<TerminalApp> terminalAppWithBundleIdentifier(std::string_view identifier) {
    for (TerminalApp app : allCases<TerminalApp>()) {
        if (bundleIdentifier(app) == identifier) return app;
    }
    return std::nullopt;
}

std::optional<std::string> focusScript(TerminalApp app, const std::optional<std::string>& tty) {
    // Only the sanitized name is used; a missing or rejected name gives no script, and per the
    // tests a full "/dev/..." path is rejected too, since "/dev/" is added here.
    auto name = ControllingTerminal::sanitize(tty);
    if (!name) return std::nullopt;
    std::string_view head, tail;
    switch (app) {
        case TerminalApp::iTerm2: head = iTermHead, tail = iTermTail; break;
        case TerminalApp::terminal: head = terminalHead, tail = terminalTail; break;
        case TerminalApp::ghostty: head = ghosttyHead, tail = ghosttyTail; break;
    }
    std::string script;
    // For the ghostty case on ttys003 this yields the exact text checked in TerminalApp_test.
    script.append(prefix).append(bundleIdentifier(app)).append(head);
    script.append("/dev/").append(*name).append(tail);
    return script;
}

}  // namespace harkwell
