/*
 * Unit tests for HookInstallSpec and the three HookConfigMerger operations, run on settings text
 * built as strings, with no files and no agents involved. Small builders (claudeHandler,
 * codexHandler, eventsJSON) produce compact handler and event JSON, and each test feeds that text
 * through inspect, install and uninstall. The tests check the reported state, that unchanged input
 * comes back byte for byte, that foreign hooks, matchers and number or escape spellings survive a
 * rewrite, where new events land, the final line feed, and which malformed shapes each operation
 * refuses with which HookConfigError.
 */
#include "core/integration/HookConfigMerger.h"

#include <gtest/gtest.h>

#include <regex>

namespace harkwell {
namespace {

using State = HookInstallState;

// Both specs are built from this one path; kCodexCurrent below is its shellQuote form, which only
// matches because the path holds no single quote.
const std::string kHelper = "/home/u/.local/share/Harkwell/bin/harkwell-hook";
const HookInstallSpec kClaude = HookInstallSpec::claudeCode(kHelper);
const HookInstallSpec kCodex = HookInstallSpec::codex(kHelper);

// Handler texts as a user's file might hold them (compact, one line).
std::string claudeHandler(const std::string& command = kHelper, const std::string& args = R"(["claude-code"])",
                          const std::string& extra = R"(,"timeout":5)") {
    // Empty `args` leaves the "args" member out, and `extra` goes in just before the closing
    // brace; the default ,"timeout":5 matches the spec's timeout. For example, claudeHandler()
    // gives {"type":"command","command":"<kHelper>","args":["claude-code"],"timeout":5}.
    std::string text = R"({"type":"command","command":")" + command + "\"";
    if (!args.empty()) text += R"(,"args":)" + args;
    return text + extra + "}";
}
// The command is passed as a ready JSON literal, so callers can supply escaped, double-quoted or
// unquoted command strings as they would appear in a file.
std::string codexHandler(const std::string& commandJSON) {
    return R"({"type":"command","command":)" + commandJSON + R"(,"timeout":5})";
}
const std::string kCodexCurrent = R"("'/home/u/.local/share/Harkwell/bin/harkwell-hook' codex")";

// One group per event, each holding `handler`, for every event of `spec`.
std::string eventsJSON(const HookInstallSpec& spec, const std::string& handler, size_t count = 1000) {
    // `count` keeps only the first events in spec order; the default 1000 is more than either spec
    // has, so every event is written. With count 4 on Claude's nine events, the last five are left
    // out, which InspectStates relies on.
    std::string text;
    for (size_t i = 0; i < spec.events.size() && i < count; ++i) {
        if (!text.empty()) text += ",";
        text += "\"" + spec.events[i] + R"(":[{"hooks":[)" + handler + "]}]";
    }
    return text;
}

// Every Claude event with the current handler, compact and with no final line feed.
std::string fullyInstalledClaude() { return R"({"hooks":{)" + eventsJSON(kClaude, claudeHandler()) + "}}"; }

HookInstallState inspect(const std::string& text, const HookInstallSpec& spec = kClaude) {
    return HookConfigMerger::inspect(text, spec);
}

// Any other exception type escapes and fails the test. ADD_FAILURE runs when nothing is thrown, so
// a case expecting rootNotObject still fails even though the returned value would compare equal.
HookConfigError errorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const HookConfigError& error) {
        return error;
    }
    ADD_FAILURE() << "no HookConfigError was thrown";
    return HookConfigError::rootNotObject();
}

// Fixes each spec's event list, command form and timeout exceptions, which the other tests build
// their expectations on.
TEST(HookInstallSpecTest, Specs) {
    EXPECT_EQ(kClaude.provider, Provider::claudeCode);
    EXPECT_EQ(kClaude.events.size(), 9u);
    EXPECT_EQ(kClaude.command, HookCommand::exec(kHelper, {"claude-code"}));
    EXPECT_EQ(kClaude.eventsWithoutTimeout, std::set<std::string>{"SessionEnd"});
    EXPECT_EQ(kCodex.provider, Provider::codexCLI);
    EXPECT_EQ(kCodex.events, (std::vector<std::string>{"SessionStart", "UserPromptSubmit", "PermissionRequest",
                                                       "PostToolUse", "Stop", "Interrupt", "SessionEnd"}));
    EXPECT_EQ(kCodex.command, HookCommand::shell("'" + kHelper + "' codex"));
    EXPECT_EQ(kCodex.eventsWithoutTimeout, (std::set<std::string>{"SessionEnd", "Interrupt"}));

    // With an empty indent, serialize puts each item on its own line with no leading spaces; this
    // pins the member order type, command, args, timeout.
    EXPECT_EQ(OrderedJSON::serialize(kClaude.handlerNode("Stop"), ""),
              "{\n\"type\": \"command\",\n\"command\": \"" + kHelper + "\",\n\"args\": [\n\"claude-code\"\n],\n\"timeout\": 5\n}");
    // SessionEnd is in eventsWithoutTimeout, so its handler has no "timeout" member at all.
    EXPECT_EQ(valueFor(*kClaude.handlerNode("SessionEnd").objectMembers(), "timeout"), nullptr);
    EXPECT_EQ(valueFor(*kCodex.handlerNode("Interrupt").objectMembers(), "timeout"), nullptr);
    // Shell form puts the whole command line into "command" and never writes "args".
    EXPECT_EQ(valueFor(*kCodex.handlerNode("Interrupt").objectMembers(), "args"), nullptr);
}

TEST(HookInstallSpecTest, ShellQuoteAndExecutablePath) {
    struct Case {
        std::string path, quoted;
    };
    // Each ' becomes '\'' inside the outer quotes, while $, backticks and double quotes stay as
    // they are. For "''", each quote turns into '\'' and the outer pair wraps the result, giving
    // ''\'''\'''.
    const Case cases[] = {
        {"/a/b", "'/a/b'"},
        {"/Users/o'brien/bin/harkwell-hook", R"('/Users/o'\''brien/bin/harkwell-hook')"},
        {"/a b/$(x)`y`\"z\"", "'/a b/$(x)`y`\"z\"'"},
        {"", "''"},
        {"''", R"(''\'''\''')"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HookInstallSpec::shellQuote(c.path), c.quoted);
        // Round trip: the codex spec's executablePath unquotes exactly what shellQuote produced,
        // including the empty path.
        EXPECT_EQ(HookInstallSpec::codex(c.path).executablePath(), c.path) << c.path;
    }
    EXPECT_EQ(kClaude.executablePath(), kHelper);
    auto shellSpec = [](std::string line) {
        HookInstallSpec spec = kCodex;
        spec.command = HookCommand::shell(std::move(line));
        return spec.executablePath();
    };
    // Each of these three lines has no leading single-quoted word that closes cleanly, so no
    // executable is reported.
    EXPECT_EQ(shellSpec("/no/quotes codex"), std::nullopt);
    EXPECT_EQ(shellSpec("'/unclosed codex"), std::nullopt);
    EXPECT_EQ(shellSpec(R"('/ends/in'\'')"), std::nullopt);
    EXPECT_EQ(shellSpec("'/a' codex"), "/a");
}

// A missing file installs as an object holding only "hooks", with one group per event in spec
// order. Installing again changes nothing, and uninstall leaves "{}\n" with the final line feed
// kept.
TEST(HookConfigMergerTest, MissingFile) {
    EXPECT_EQ(HookConfigMerger::inspect(std::nullopt, kClaude), State::notConfigured());
    EXPECT_EQ(HookConfigMerger::uninstall(std::nullopt, kClaude), std::nullopt);
    for (const auto* spec : {&kClaude, &kCodex}) {
        std::string text = HookConfigMerger::install(std::nullopt, *spec);
        EXPECT_EQ(text.back(), '\n');
        JSONNode root = OrderedJSON::parse(text);
        ASSERT_EQ(root.objectMembers()->size(), 1u);
        const auto& events = *valueFor(*root.objectMembers(), "hooks")->objectMembers();
        ASSERT_EQ(events.size(), spec->events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].key, spec->events[i]);
            const auto& groups = *events[i].value.arrayElements();
            ASSERT_EQ(groups.size(), 1u);
            EXPECT_EQ(OrderedJSON::serialize(groups[0], "  "),
                      OrderedJSON::serialize(JSONNode::object({JSONMember("hooks", JSONNode::array({spec->handlerNode(spec->events[i])}))}), "  "));
        }
        EXPECT_EQ(HookConfigMerger::inspect(text, *spec), State::installed());
        EXPECT_EQ(HookConfigMerger::install(text, *spec), text);
        EXPECT_EQ(HookConfigMerger::uninstall(text, *spec), "{}\n");
    }
}

// When nothing needs to change, install hands back the input unchanged, whatever its indentation,
// line endings, extra members or number and escape spellings.
TEST(HookConfigMergerTest, AlreadyInstalledTextComesBackByteForByte) {
    const std::string compact = fullyInstalledClaude();
    std::string tabbed = "{\n\t\"hooks\": {\n";
    for (size_t i = 0; i < kClaude.events.size(); ++i) {
        tabbed += "\t\t\"" + kClaude.events[i] + "\": [\n\t\t\t{\"hooks\": [" + claudeHandler() + "]}\n\t\t]";
        tabbed += i + 1 < kClaude.events.size() ? ",\n" : "\n";
    }
    tabbed += "\t},\n\t\"model\": \"opus\", \"n\": 1.50, \"s\": \"\\u00e9\\/\"\n}\n";
    // The CRLF variant shows that line endings alone never trigger a rewrite.
    const std::string crlf = std::regex_replace(tabbed, std::regex("\n"), "\r\n");
    const std::string codexCompact = R"({"hooks":{)" + eventsJSON(kCodex, codexHandler(kCodexCurrent)) + "}}";
    for (const auto& [text, spec] : {std::pair{compact, kClaude}, {compact + "\n", kClaude}, {tabbed, kClaude},
                                     {crlf, kClaude}, {codexCompact, kCodex}}) {
        EXPECT_EQ(HookConfigMerger::inspect(text, spec), State::installed()) << text;
        EXPECT_EQ(HookConfigMerger::install(text, spec), text);
    }
    // Files without any handler of ours come back unchanged from uninstall.
    for (const std::string& text : {std::string("{}"), std::string("{\"hooks\":{}}"), std::string(" {\"a\":[1,2E+3]}\r\n"),
                                   std::string(R"({"hooks":{"Stop":[]}})"), std::string("   "), std::string("")}) {
        // Uninstall leaves these unchanged, including blank and empty text and a "Stop" holding an
        // empty array.
        EXPECT_EQ(HookConfigMerger::uninstall(text, kClaude), text);
    }
}

TEST(HookConfigMergerTest, UntouchedValuesKeepTheirSourceTextWhenRewritten) {
    const std::string input =
        "{\"env\":{\"K\":\"\\u00e9\\/\\ud83d\\ude00\"},\"n\":[-0,1.50,2E+3,1e400],\n"
        "\"hooks\":{\"PreToolUse\":[{\"matcher\":\"Bash\",\"hooks\":[{\"type\":\"command\",\"command\":\"lint \\\"$F\\\"\",\"x\":1.0}]}]}}";
    const std::string output = HookConfigMerger::install(input, kClaude);
    for (const char* kept : {R"("K": "\u00e9\/\ud83d\ude00")", "-0,", "1.50,", "2E+3,", "1e400\n",
                             R"("command": "lint \"$F\"")", R"("x": 1.0)", R"("matcher": "Bash")"}) {
        EXPECT_NE(output.find(kept), std::string::npos) << kept << " lost in\n" << output;
    }
    // No final line feed in, none out.
    EXPECT_NE(output.back(), '\n');
    JSONNode root = OrderedJSON::parse(output);
    const auto& members = *root.objectMembers();
    // Top-level order is kept, so "n" stays at index 1 and "hooks" at index 2.
    EXPECT_EQ(members[0].key, "env");
    EXPECT_EQ(members[2].key, "hooks");
    const auto& events = *members[2].value.objectMembers();
    EXPECT_EQ(events[0].key, "PreToolUse");  // foreign event stays first, new ones follow in spec order
    EXPECT_EQ(events[1].key, "SessionStart");
    EXPECT_EQ(events.back().key, "SessionEnd");
    // Uninstalling gives the original tree back.
    EXPECT_EQ(OrderedJSON::parse(*HookConfigMerger::uninstall(output, kClaude)), OrderedJSON::parse(input));
}

// Each case puts one handler of ours that differs from the current spec under "Stop", so inspect
// counts exactly one stale handler.
TEST(HookConfigMergerTest, StaleHandlersAreFoundAndRepaired) {
    const std::string oldPath = "/Applications/Harkwell.app/Contents/Helpers/harkwell-hook";
    struct Case {
        const char* name;
        std::string handler;
        const HookInstallSpec* spec;
    };
    const Case cases[] = {
        {"older path, args claude-code", claudeHandler(oldPath), &kClaude},
        {"older path with trailing slash", claudeHandler(oldPath + "/"), &kClaude},
        {"current path, args codex", claudeHandler(kHelper, R"(["codex"])"), &kClaude},
        {"current path, no args", claudeHandler(kHelper, ""), &kClaude},
        {"current path, args not an array", claudeHandler(kHelper, R"("claude-code")"), &kClaude},
        {"bare name with args", claudeHandler("harkwell-hook", R"([])"), &kClaude},
        {"codex: older quoted path", codexHandler(R"("'/old/place/harkwell-hook' codex")"), &kCodex},
        {"codex: double-quoted path", codexHandler(R"("\"/old/harkwell-hook\" codex")"), &kCodex},
        {"codex: unquoted path", codexHandler(R"("/old/harkwell-hook codex")"), &kCodex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = R"({"hooks":{"Stop":[{"hooks":[)" + c.handler + "]}]}}";
        EXPECT_EQ(HookConfigMerger::inspect(text, *c.spec), State::needsRepair(1));
        const std::string repaired = HookConfigMerger::install(text, *c.spec);
        EXPECT_EQ(HookConfigMerger::inspect(repaired, *c.spec), State::installed());
        // The stale group held nothing else, so it went with its handler; Stop
        // came back at the end of "hooks" in spec order.
        const JSONNode parsed1 = OrderedJSON::parse(repaired);
        const auto& events = *valueFor(*parsed1.objectMembers(), "hooks")->objectMembers();
        ASSERT_EQ(events.size(), c.spec->events.size());
        for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].key, c.spec->events[i]);
        // Uninstall drops the handler, then its empty group, event and "hooks" member, leaving
        // "{}" with no line feed because the input had none.
        EXPECT_EQ(HookConfigMerger::uninstall(text, *c.spec), "{}");
    }
}

// For a shell handler, a word of the command counts as ours when it is the helper name or ends in
// "/harkwell-hook", with surrounding quotes stripped, wherever that word stands. These handlers
// have no timeout, so a match is reported as one stale handler, not as installed.
TEST(HookConfigMergerTest, OnlyWholeWordHelperNamesAreOurs) {
    struct Case {
        std::string command;
        bool ours;
    };
    const Case cases[] = {
        {"harkwell-hook", true},
        {"/x/harkwell-hook", true},
        {"'/x/harkwell-hook' codex", true},
        {"\"/x/harkwell-hook\"", true},
        {"env A=1 harkwell-hook codex", true},
        {"python3 /x/harkwell-hook.py", false},
        {"/x/harkwell-hook-wrapper codex", false},
        {"/x/myharkwell-hook codex", false},
        {"/x/harkwell-hooks codex", false},
        {"harkwell-hook.py harkwell-hook", true},
        {"echo harkwell-hook2", false},
    };
    for (const auto& c : cases) {
        const std::string handler = R"({"type":"command","command":")" + OrderedJSON::escape(c.command) + "\"}";
        const std::string text = R"({"hooks":{"Stop":[{"hooks":[)" + handler + "]}]}}";
        EXPECT_EQ(HookConfigMerger::inspect(text, kCodex),
                  c.ours ? State::needsRepair(1) : State::notConfigured()) << c.command;
        // With args, only the last path component decides.
        const std::string withArgs = R"({"hooks":{"Stop":[{"hooks":[{"type":"command","command":")" +
                                     OrderedJSON::escape(c.command) + R"(","args":["claude-code"]}]}]}})";
        // In exec form with args, only the last path component of the whole command string counts.
        // For "'/x/harkwell-hook' codex" that component is "harkwell-hook' codex", so it is not
        // ours.
        const bool lastComponentIsOurs = c.command == "harkwell-hook" || c.command == "/x/harkwell-hook";
        EXPECT_EQ(HookConfigMerger::inspect(withArgs, kClaude),
                  lastComponentIsOurs ? State::needsRepair(1) : State::notConfigured()) << c.command;
    }
}

// One stale handler of ours sits between foreign handlers in a group that has a matcher and an
// extra member. The "prompt" handler that mentions harkwell-hook is not counted, as the
// needsRepair(1) shows.
TEST(HookConfigMergerTest, ForeignHandlersAndMatchersSurvive) {
    const std::string input = R"JSON({
  "hooks": {
    "PreToolUse": [
      {"matcher": "Edit|Write", "hooks": [{"type": "command", "command": "prettier --write"}]}
    ],
    "Stop": [
      {
        "matcher": "*",
        "hooks": [
          {"type": "command", "command": "say done"},
          {"type": "command", "command": "/old/harkwell-hook", "args": ["claude-code"]},
          {"type": "prompt", "prompt": "harkwell-hook"},
          {"type": "command", "command": "notify-send \"$X\"", "timeout": 9}
        ],
        "extra": {"kept": true}
      }
    ]
  },
  "permissions": {"allow": ["Bash(ls:*)"]}
}
)JSON";
    EXPECT_EQ(inspect(input), State::needsRepair(1));
    const std::string installed = HookConfigMerger::install(input, kClaude);
    EXPECT_EQ(inspect(installed), State::installed());
    EXPECT_EQ(installed.back(), '\n');
    const auto root = OrderedJSON::parse(installed);
    const auto& events = *valueFor(*root.objectMembers(), "hooks")->objectMembers();
    EXPECT_EQ(events[0].key, "PreToolUse");
    EXPECT_EQ(events[1].key, "Stop");  // it kept foreign handlers, so it keeps its place
    const auto& stopGroups = *events[1].value.arrayElements();
    ASSERT_EQ(stopGroups.size(), 2u);  // the user's group, then ours
    EXPECT_EQ(OrderedJSON::serialize(stopGroups[0], ""),
              "{\n\"matcher\": \"*\",\n\"hooks\": [\n"
              "{\n\"type\": \"command\",\n\"command\": \"say done\"\n},\n"
              "{\n\"type\": \"prompt\",\n\"prompt\": \"harkwell-hook\"\n},\n"
              "{\n\"type\": \"command\",\n\"command\": \"notify-send \\\"$X\\\"\",\n\"timeout\": 9\n}\n],\n"
              "\"extra\": {\n\"kept\": true\n}\n}");
    // Unrelated top-level members such as "permissions" come through unchanged.
    EXPECT_EQ(valueFor(*root.objectMembers(), "permissions")->objectMembers()->size(), 1u);

    // Uninstall removes only ours; the user's group keeps its matcher and order.
    const std::string removed = *HookConfigMerger::uninstall(installed, kClaude);
    EXPECT_EQ(inspect(removed), State::notConfigured());
    const JSONNode parsed2 = OrderedJSON::parse(removed);
    const auto& left = *valueFor(*parsed2.objectMembers(), "hooks")->objectMembers();
    // PreToolUse and Stop remain; Stop keeps only the user's group, identical to the one seen
    // after install.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].value.arrayElements()->size(), 1u);
    EXPECT_EQ((*left[1].value.arrayElements())[0], stopGroups[0]);
}

TEST(HookConfigMergerTest, InspectStates) {
    EXPECT_EQ(inspect("{}"), State::notConfigured());
    EXPECT_EQ(inspect(" \n\t\r "), State::notConfigured());
    EXPECT_EQ(inspect(R"({"hooks":{}})"), State::notConfigured());
    // The first four Claude events are installed; the missing list holds the other five in spec
    // order.
    EXPECT_EQ(inspect(R"({"hooks":{)" + eventsJSON(kClaude, claudeHandler(), 4) + "}}"),
              State::partial({"PostToolUse", "PostToolUseFailure", "Stop", "StopFailure", "SessionEnd"}));
    // A different timeout or extra members do not make our handler stale.
    const std::string otherTimeout = R"({"hooks":{)" + eventsJSON(kClaude, claudeHandler(kHelper, R"(["claude-code"])", R"(,"timeout":30,"async":true)")) + "}}";
    EXPECT_EQ(inspect(otherTimeout), State::installed());
    // A differing timeout is accepted, so install neither rewrites it nor resets it to 5.
    EXPECT_EQ(HookConfigMerger::install(otherTimeout, kClaude), otherTimeout);
    // Our handler on an event outside HookInstallSpec's list counts for nothing, but a stale one does.
    EXPECT_EQ(inspect(R"({"hooks":{"PreToolUse":[{"hooks":[)" + claudeHandler() + "]}]}}"), State::notConfigured());
    // A stale handler of ours on a non-spec event wins over a complete install and gives
    // needsRepair.
    EXPECT_EQ(inspect(R"({"hooks":{"PreToolUse":[{"hooks":[)" + claudeHandler("/old/harkwell-hook") + "]}]," +
                      eventsJSON(kClaude, claudeHandler()) + "}}"),
              State::needsRepair(1));
    // Strings compare decoded: an escaped path is still our current path.
    const std::string escaped = std::regex_replace(fullyInstalledClaude(), std::regex("/bin/"), "\\/bin\\/");
    EXPECT_EQ(inspect(escaped), State::installed());
    EXPECT_EQ(HookConfigMerger::install(escaped, kClaude), escaped);
}

// An empty array has nothing of ours for uninstall to remove. Install fills an existing spec event
// where it stands and leaves foreign ones alone.
TEST(HookConfigMergerTest, EmptyEventArrays) {
    const std::string input = R"({"hooks":{"Stop":[],"Other":[]}})";
    EXPECT_EQ(HookConfigMerger::uninstall(input, kClaude), input);
    const std::string installed = HookConfigMerger::install(input, kClaude);
    const JSONNode parsed3 = OrderedJSON::parse(installed);
    const auto& events = *valueFor(*parsed3.objectMembers(), "hooks")->objectMembers();
    EXPECT_EQ(events[0].key, "Stop");  // gets one new group in place
    EXPECT_EQ(events[0].value.arrayElements()->size(), 1u);
    EXPECT_EQ(events[1].key, "Other");
    EXPECT_EQ(events[1].value.arrayElements()->size(), 0u);
}

// Once our handlers go, the emptied "hooks" member is removed entirely. The rest is re-serialized
// with two-space indentation, and 1.0 keeps its spelling.
TEST(HookConfigMergerTest, UninstallRemovesHooksMemberButKeepsTheRest) {
    const std::string input = R"({"model":"opus","hooks":{)" + eventsJSON(kClaude, claudeHandler()) + R"(},"z":[1.0]})";
    const std::string removed = *HookConfigMerger::uninstall(input, kClaude);
    EXPECT_EQ(removed, "{\n  \"model\": \"opus\",\n  \"z\": [\n    1.0\n  ]\n}");
    // A second uninstall finds nothing of ours and returns the text unchanged.
    EXPECT_EQ(HookConfigMerger::uninstall(removed, kClaude), removed);
    // A final line feed stays when there was one.
    EXPECT_EQ(HookConfigMerger::uninstall(input + "\n", kClaude), removed + "\n");
}

TEST(HookConfigMergerTest, RefusesWhatItDoesNotUnderstand) {
    struct Case {
        std::string text;
        HookConfigError error;
        bool inspect, install, uninstall;  // which operations refuse it
    };
    const Case cases[] = {
        {R"({"hooks":[]})", HookConfigError::unexpectedStructure("hooks", "object"), true, true, true},
        {R"({"hooks":{"Stop":{}}})", HookConfigError::unexpectedStructure("hooks.Stop", "array"), true, true, true},
        {R"({"hooks":{"Foo":"x"}})", HookConfigError::unexpectedStructure("hooks.Foo", "array"), true, true, true},
        {R"({"hooks":{"Stop":[1]}})", HookConfigError::unexpectedStructure("hooks.Stop[]", "object"), true, true, true},
        {R"({"hooks":{"Stop":[{"matcher":"x"}]}})", HookConfigError::unexpectedStructure("hooks.Stop[].hooks", "array"), true, true, true},
        {R"({"hooks":{"Stop":[{"hooks":{}}]}})", HookConfigError::unexpectedStructure("hooks.Stop[].hooks", "array"), true, true, true},
        {R"({"hooks":{"Stop":[{"hooks":["echo"]}]}})", HookConfigError::unexpectedStructure("hooks.Stop[].hooks[]", "object"), true, true, false},
        {R"({"hooks":{"Foo":[{"hooks":["echo"]}]}})", HookConfigError::unexpectedStructure("hooks.Foo[].hooks[]", "object"), true, false, false},
        {"[]", HookConfigError::rootNotObject(), true, true, true},
        {"\"hooks\"", HookConfigError::rootNotObject(), true, true, true},
        {"{\"hooks\":{},}", HookConfigError::malformedJSON(JSONParseError(1, 13, "Expected a string key")), true, true, true},
        {"\r\n", HookConfigError::malformedJSON(JSONParseError(2, 1, "Unexpected end of input")), true, true, true},
        {"// comment\n{}", HookConfigError::malformedJSON(JSONParseError(1, 1, "Unexpected character")), true, true, true},
    };
    // Each operation is checked on its own, so one refusing does not hide a result from another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.inspect) {
            EXPECT_EQ(errorOf([&] { HookConfigMerger::inspect(c.text, kClaude); }), c.error);
        }
        if (c.install) {
            EXPECT_EQ(errorOf([&] { HookConfigMerger::install(c.text, kClaude); }), c.error);
        } else {
            EXPECT_NO_THROW(HookConfigMerger::install(c.text, kClaude));
        }
        if (c.uninstall) {
            EXPECT_EQ(errorOf([&] { HookConfigMerger::uninstall(c.text, kClaude); }), c.error);
        } else {
            EXPECT_EQ(HookConfigMerger::uninstall(c.text, kClaude), c.text);
        }
    }
    // A non-object handler next to ours: uninstall removes ours and leaves it.
    const std::string mixed = R"({"hooks":{"Stop":[{"hooks":["echo",)" + claudeHandler() + "]}]}}";
    // The foreign non-object handler stays in place and only our handler is removed. The rewrite
    // uses two-space indentation and adds no line feed, since the input had none.
    EXPECT_EQ(*HookConfigMerger::uninstall(mixed, kClaude),
              "{\n  \"hooks\": {\n    \"Stop\": [\n      {\n        \"hooks\": [\n          \"echo\"\n        ]\n      }\n    ]\n  }\n}");
}

// The user-facing messages name the parse position or the structure path, and state that the file
// was left unmodified.
TEST(HookConfigMergerTest, ErrorDescriptions) {
    EXPECT_EQ(HookConfigError::malformedJSON(JSONParseError(3, 14, "Expected ':'")).description(),
              "The file is not valid JSON (line 3, column 14: Expected ':'). It was not modified.");
    EXPECT_EQ(HookConfigError::unexpectedStructure("hooks.Stop", "array").description(),
              "Unexpected structure at hooks.Stop (expected array). The merge is ambiguous, so the file was not modified.");
    EXPECT_EQ(HookConfigError::rootNotObject().description(),
              "The file's top-level value is not a JSON object. It was not modified.");
}

// Empty text and text ending in "\n" or "\r\n" give output ending in a line feed, while "{}" and
// the blank "  " give none. Carriage returns never appear in rewritten output.
TEST(HookConfigMergerTest, FinalLineFeedFollowsTheInput) {
    struct Case {
        std::string input;
        bool endsWithFeed;
    };
    const Case cases[] = {
        {"{}", false}, {"{}\n", true}, {"{}\r\n", true}, {"", true}, {"  ", false}, {"\n", true},
    };
    for (const auto& c : cases) {
        const std::string out = HookConfigMerger::install(c.input, kCodex);
        EXPECT_EQ(out.back() == '\n', c.endsWithFeed) << "input: " << c.input;
        EXPECT_EQ(out.find('\r'), std::string::npos);
    }
}

}  // namespace
}  // namespace harkwell
