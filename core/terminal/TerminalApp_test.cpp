/*
 * Tests the terminal app table and the focus scripts: that the enum order and every string match
 * exactly, that each script has a fixed length and shape with the device path only inside the tty
 * comparison, and that names outside the terminal-name rule produce no script at all.
 */
#include "core/terminal/TerminalApp.h"

#include <gtest/gtest.h>

#include <map>

namespace harkwell {
namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Restarts the search one past each hit, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(TerminalApp, TableAndLookupsAreExact) {
    struct Row {
        TerminalApp app;
        const char* raw;
        const char* bundle;
        const char* display;
    };
    const Row rows[] = {
        {TerminalApp::iTerm2, "iTerm2", "com.googlecode.iterm2", "iTerm2"},
        {TerminalApp::terminal, "terminal", "com.apple.Terminal", "Terminal"},
        {TerminalApp::ghostty, "ghostty", "com.mitchellh.ghostty", "Ghostty"},
    };
    // The loop indexes rows by position, so the case count must be three before it runs.
    ASSERT_EQ(allCases<TerminalApp>().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allCases<TerminalApp>()[i], row.app);  // the order running apps are tried in
        EXPECT_EQ(rawValue(row.app), row.raw);
        EXPECT_EQ(bundleIdentifier(row.app), row.bundle);
        EXPECT_EQ(displayName(row.app), row.display);
        EXPECT_EQ(enumFromRaw<TerminalApp>(row.raw), row.app);
        EXPECT_EQ(terminalAppWithBundleIdentifier(row.bundle), row.app);
    }
    // Raw codes are case-sensitive too.
    EXPECT_EQ(enumFromRaw<TerminalApp>("iterm2"), std::nullopt);
    // Lowercase, an unrelated identifier, the empty string and a trailing space must all miss.
    for (const char* other : {"com.apple.terminal", "com.microsoft.VSCode", "", "com.apple.Terminal "}) {
        EXPECT_EQ(terminalAppWithBundleIdentifier(other), std::nullopt) << other;
    }
}

TEST(TerminalApp, ScriptsHaveTheirFixedShape) {
    // Exact lengths for ttys003; any edit to a script's wording or indentation changes them.
    const std::map<TerminalApp, size_t> lengths = {
        {TerminalApp::ghostty, 315}, {TerminalApp::iTerm2, 556}, {TerminalApp::terminal, 600}};
    for (TerminalApp app : allCases<TerminalApp>()) {
        SCOPED_TRACE(std::string(rawValue(app)));
        // ttys003 is a valid name, so every app must produce a script for it.
        auto script = focusScript(app, std::string("ttys003"));
        ASSERT_TRUE(script);
        EXPECT_EQ(script->size(), lengths.at(app));
        EXPECT_TRUE(script->starts_with("with timeout of 3 seconds\n    tell application id \"" +
                                        std::string(bundleIdentifier(app)) + "\"\n"));
        EXPECT_TRUE(script->ends_with("end tell\nend timeout\nreturn \"missing\""));
        EXPECT_EQ(occurrences(*script, "/dev/ttys003"), 1u);
        // The path sits on the line that compares the tty property.
        size_t at = script->find("/dev/ttys003");
        // rfind gives the newline before the path and +1 moves to the line's first character; the
        // substring runs up to the next newline.
        size_t lineStart = script->rfind('\n', at) + 1;
        std::string line = script->substr(lineStart, script->find('\n', at) - lineStart);
        EXPECT_NE(line.find("if tty of "), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with(" is \"/dev/ttys003\" then")) << line;
        EXPECT_EQ(script->find('\t'), std::string::npos);
        EXPECT_EQ(script->find('\r'), std::string::npos);
        // Only the ghostty script lacks the window loop, and only the terminal script has the try
        // block.
        EXPECT_EQ(occurrences(*script, "repeat with w in windows") == 1, app != TerminalApp::ghostty);
        EXPECT_EQ(occurrences(*script, "            try\n") == 1, app == TerminalApp::terminal);
    }
    // The whole ghostty script, spelled out, pins the joining of prefix, identifier, head, path
    // and tail.
    EXPECT_EQ(*focusScript(TerminalApp::ghostty, std::string("ttys003")),
              "with timeout of 3 seconds\n"
              "    tell application id \"com.mitchellh.ghostty\"\n"
              "        repeat with t in terminals\n"
              "            if tty of t is \"/dev/ttys003\" then\n"
              "                focus t\n"
              "                activate\n"
              "                return \"found\"\n"
              "            end if\n"
              "        end repeat\n"
              "    end tell\n"
              "end timeout\n"
              "return \"missing\"");
    // Linux pseudo-terminals pass the name rule too.
    EXPECT_NE(focusScript(TerminalApp::terminal, std::string("pts/4"))->find("\"/dev/pts/4\""), std::string::npos);
}

// Covers no name, an empty name, a full path, a quote, a line break and a parent-directory
// component; each must yield nothing for every app.
TEST(TerminalApp, NoScriptForNamesOutsideTheRule) {
    for (const std::optional<std::string>& name :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("/dev/ttys003"),
          std::optional<std::string>("ttys00\""), std::optional<std::string>("tty\n1"),
          std::optional<std::string>("pts/../1")}) {
        for (TerminalApp app : allCases<TerminalApp>()) EXPECT_EQ(focusScript(app, name), std::nullopt);
    }
}

}  // namespace
}  // namespace harkwell
