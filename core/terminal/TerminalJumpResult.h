#pragma once
// The outcome of one jump to a session's terminal: a short code for the app
// log and one sentence for the user.

#include <optional>
#include <string>

#include "core/terminal/TerminalApp.h"

namespace harkwell {

struct TerminalJumpResult {
    enum class Kind {
        focused,                     // the tab was selected in a scriptable terminal app
        focusedEditorTerminal,       // the editor extension was asked to show the terminal
        broughtForward,              // the hosting app's window came forward
        tabNotFound,                 // nothing runs on that terminal any more
        automationDenied,            // the user refused scripting of that terminal app
        failed,                      // scripting that terminal app failed otherwise
        noTerminalRecorded,          // no valid terminal name was recorded
        noSupportedTerminalRunning,  // no window to bring forward
        insideTmux,                  // the terminal belongs to a tmux server
    };

    Kind kind = Kind::noTerminalRecorded;
    std::optional<TerminalApp> app;  // focused, automationDenied, failed
    std::string appName;             // focusedEditorTerminal, broughtForward
    bool matchedWindow = false;      // broughtForward: a window naming the project was raised
    bool isEditor = false;           // broughtForward: the app is one of the editors
    std::string tty;                 // tabNotFound
    std::string detail;              // failed
    // noSupportedTerminalRunning: this display cannot bring other windows
    // forward at all (Wayland, offscreen, no EWMH window manager), or its
    // window manager did not bring the terminal's window forward when asked.
    bool displayUnavailable = false;

    static TerminalJumpResult focused(TerminalApp app);
    static TerminalJumpResult focusedEditorTerminal(std::string appName);
    static TerminalJumpResult broughtForward(std::string appName, bool matchedWindow, bool isEditor);
    static TerminalJumpResult tabNotFound(std::string tty);
    static TerminalJumpResult automationDenied(TerminalApp app);
    static TerminalJumpResult failed(TerminalApp app, std::string detail);
    static TerminalJumpResult noTerminalRecorded();
    static TerminalJumpResult noSupportedTerminalRunning(bool displayUnavailable = false);
    static TerminalJumpResult insideTmux();

    // The terminal or its app came forward; every other case is a miss and
    // the caller falls back to the main window.
    bool reached() const;
    std::string logCode() const;
    std::string message() const;

    bool operator==(const TerminalJumpResult&) const = default;
};

}  // namespace harkwell
