/*
 * Builds TerminalJumpResult values through one named constructor per outcome kind, each of which
 * sets only the fields that kind later reads, and turns a result into a short log code and one
 * user-facing sentence. Both logCode and message switch on kind and read the app, appName,
 * matchedWindow, isEditor, tty, detail and displayUnavailable fields that the constructors filled
 * in. The reached method groups the three kinds that count as getting the user to the terminal.
 */
#include "core/terminal/TerminalJumpResult.h"

#include "core/capture/Utf8.h"

namespace harkwell {

using Kind = TerminalJumpResult::Kind;

TerminalJumpResult TerminalJumpResult::focused(TerminalApp app) {
    TerminalJumpResult r;
    r.kind = Kind::focused;
    r.app = app;
    return r;
}

TerminalJumpResult TerminalJumpResult::focusedEditorTerminal(std::string appName) {
    TerminalJumpResult r;
    r.kind = Kind::focusedEditorTerminal;
    r.appName = std::move(appName);
    return r;
}

// Both flags are kept even for editors: message checks isEditor first, so an editor gets the same
// sentence either way, while logCode still tells the window case from the app case.
TerminalJumpResult TerminalJumpResult::broughtForward(std::string appName, bool matchedWindow, bool isEditor) {
    TerminalJumpResult r;
    r.kind = Kind::broughtForward;
    r.appName = std::move(appName);
    r.matchedWindow = matchedWindow;
    r.isEditor = isEditor;
    return r;
}

TerminalJumpResult TerminalJumpResult::tabNotFound(std::string tty) {
    TerminalJumpResult r;
    r.kind = Kind::tabNotFound;
    r.tty = std::move(tty);
    return r;
}

TerminalJumpResult TerminalJumpResult::automationDenied(TerminalApp app) {
    TerminalJumpResult r;
    r.kind = Kind::automationDenied;
    r.app = app;
    return r;
}

TerminalJumpResult TerminalJumpResult::failed(TerminalApp app, std::string detail) {
    TerminalJumpResult r;
    r.kind = Kind::failed;
    r.app = app;
    r.detail = std::move(detail);
    return r;
}

// The default member initializers already give kind noTerminalRecorded and empty fields, so a
// default value is exactly this outcome and compares equal to it under the defaulted ==.
TerminalJumpResult TerminalJumpResult::noTerminalRecorded() { return TerminalJumpResult{}; }

// A result built with true is not equal to one built with the default false, and message gives
// each its own sentence.
TerminalJumpResult TerminalJumpResult::noSupportedTerminalRunning(bool displayUnavailable) {
    TerminalJumpResult r;
    r.kind = Kind::noSupportedTerminalRunning;
    r.displayUnavailable = displayUnavailable;
    return r;
}

TerminalJumpResult TerminalJumpResult::insideTmux() {
    TerminalJumpResult r;
    r.kind = Kind::insideTmux;
    return r;
}

// The three kinds here are the ones the jumper finishes with after something came forward; every
// other kind makes the caller fall back to the main window.
bool TerminalJumpResult::reached() const {
    return kind == Kind::focused || kind == Kind::focusedEditorTerminal || kind == Kind::broughtForward;
}

std::string TerminalJumpResult::logCode() const {
    // The code suffix stays empty when no app is set, so a kind that appends it would end in a
    // bare dash; only focused, automationDenied and failed append it, and their constructors
    // always set app.
    const std::string code = app ? std::string(rawValue(*app)) : std::string();
    switch (kind) {
        case Kind::focused: return "focused-" + code;
        case Kind::focusedEditorTerminal: return "focused-editor-terminal";
        case Kind::broughtForward: return matchedWindow ? "brought-forward-window" : "brought-forward-app";
        case Kind::tabNotFound: return "tab-not-found";
        case Kind::automationDenied: return "automation-denied-" + code;
        case Kind::failed: return "failed-" + code;
        case Kind::noTerminalRecorded: return "no-terminal-recorded";
        case Kind::noSupportedTerminalRunning: return "no-supported-terminal-running";
        case Kind::insideTmux: return "inside-tmux";
    }
    // The switch covers all nine enumerators, so this is reached only for a kind value outside
    // them.
    return "";
}

std::string TerminalJumpResult::message() const {
    // An empty display is only built into the sentences for kinds whose constructors never set
    // app.
    const std::string display = app ? std::string(displayName(*app)) : std::string();
    // An editor's name may come from its extension's window record: outside text.
    const std::string name = isolateOutsideText(appName);
    switch (kind) {
        case Kind::focused: return "Brought the session's " + display + " tab forward.";
        case Kind::focusedEditorTerminal: return "Brought up the session's terminal in " + name + ".";
        case Kind::broughtForward:
            // The editor check comes before matchedWindow, so an editor is always pointed to the
            // extension, even when one of its windows was raised.
            if (isEditor) {
                return "Brought " + name + " forward. Install the Harkwell extension in " + name +
                       " to land in the session's exact terminal.";
            }
            if (matchedWindow) {
                return "Brought up this project's " + name + " window. Harkwell can't select the tab inside " +
                       name + ".";
            }
            // Window titles are always readable here; none of them named the project.
            return "Brought " + name + " forward. None of its window titles names this project's folder.";
        // The tty is the sanitized device name the jump started with, shown as it stands.
        case Kind::tabNotFound: return "No open terminal is using " + tty + ". It may have been closed.";
        case Kind::automationDenied:
            return "Harkwell isn't allowed to control " + display +
                   ". Turn it on in system settings › Privacy & Security › Automation.";
        case Kind::failed:
            // app is an optional, so this compares its held value and is false when it is empty;
            // only this app gets the extra hint after detail.
            if (app == TerminalApp::ghostty) {
                return "Ghostty couldn't be asked for its tabs: " + detail +
                       ". Jump to Terminal needs Ghostty 1.4 or later.";
            }
            return display + " couldn't be asked for its tabs: " + detail;
        case Kind::noTerminalRecorded:
            return "This session didn't report a terminal, so there's no tab to bring forward.";
        case Kind::noSupportedTerminalRunning:
            // The true form means the display could not bring windows forward at all, or did not
            // confirm it had done so.
            if (displayUnavailable) return "The session's terminal couldn't be brought forward on this display.";
            return "The session's terminal isn't in a window Harkwell can bring forward.";
        case Kind::insideTmux: return "This session runs inside tmux, which Jump to Terminal doesn't support yet.";
    }
    // As in logCode, reached only when kind holds no enumerator.
    return "";
}

}  // namespace harkwell
