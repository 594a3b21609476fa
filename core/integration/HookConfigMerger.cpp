/*
 * Reads and rewrites the hook section of a JSON settings text for one hook program. A
 * HookInstallSpec holds the events that need a handler and the command to run, and it builds the
 * handler objects. classify sorts each existing handler as exact (matches the spec), stale (names
 * the hook program but differs) or foreign. From that, inspect reports a state, install drops
 * stale handlers and adds a group for each event without an exact one, and uninstall drops both
 * stale and exact ones. Members are kept in vectors, so untouched members keep their order. Any
 * shape the merge cannot read throws HookConfigError instead of guessing, and unchanged input
 * comes back as it was.
 */
#include "core/integration/HookConfigMerger.h"

#include <algorithm>

namespace harkwell {

// --- HookCommand / HookInstallSpec ------------------------------------------

HookCommand HookCommand::exec(std::string executable, std::vector<std::string> args) {
    HookCommand command;
    command.kind = Kind::exec;
    command.executable = std::move(executable);
    command.args = std::move(args);
    return command;
}

HookCommand HookCommand::shell(std::string commandLine) {
    HookCommand command;
    command.kind = Kind::shell;
    command.commandLine = std::move(commandLine);
    return command;
}

// Runs the helper directly with one argument. There are nine events; each handler gets a 5-second
// timeout except SessionEnd's.
HookInstallSpec HookInstallSpec::claudeCode(const std::string& helperPath) {
    HookInstallSpec spec;
    spec.provider = Provider::claudeCode;
    spec.events = {"SessionStart", "UserPromptSubmit", "PermissionRequest", "Notification", "PostToolUse",
                   "PostToolUseFailure", "Stop", "StopFailure", "SessionEnd"};
    spec.command = HookCommand::exec(helperPath, {"claude-code"});
    spec.timeoutSeconds = 5;
    spec.eventsWithoutTimeout = {"SessionEnd"};
    return spec;
}

// Runs through a shell command line whose first word is the quoted helper path. SessionEnd and
// Interrupt get no timeout.
HookInstallSpec HookInstallSpec::codex(const std::string& helperPath) {
    HookInstallSpec spec;
    spec.provider = Provider::codexCLI;
    spec.events = {"SessionStart", "UserPromptSubmit", "PermissionRequest", "PostToolUse",
                   "Stop", "Interrupt", "SessionEnd"};
    spec.command = HookCommand::shell(shellQuote(helperPath) + " codex");
    spec.timeoutSeconds = 5;
    spec.eventsWithoutTimeout = {"SessionEnd", "Interrupt"};
    return spec;
}

// Wraps the text in single quotes and turns each quote inside into '\'' (close, escaped quote,
// reopen): a'b becomes 'a'\''b', and empty text becomes ''.
std::string HookInstallSpec::shellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out.append("'\\''");
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}

namespace {

// The first word of a command line when it is single-quoted, unquoted
// ('\'' stands for one quote inside it); nullopt otherwise.
std::optional<std::string> leadingSingleQuotedWord(std::string_view text) {
    // Undoes shellQuote for the first word. For "'a'\''b' codex": the text up to the quote at
    // index 2 gives "a", the escape adds a quote and resumes at index 6, and the next quote ends
    // the word, giving a'b.
    if (text.empty() || text.front() != '\'') return std::nullopt;
    std::string result;
    size_t index = 1;
    while (true) {
        size_t quote = text.find('\'', index);
        if (quote == std::string_view::npos) return std::nullopt;
        result.append(text.substr(index, quote - index));
        if (text.substr(quote + 1, 3) == "\\''") {
            result.push_back('\'');
            index = quote + 4;
            // After an escaped quote the word must go on; text that ends there was never closed.
            if (index >= text.size()) return std::nullopt;
            continue;
        }
        return result;
    }
}

}  // namespace

// For a shell command this is the first quoted word, or nullopt when the line does not start with
// a quote.
std::optional<std::string> HookInstallSpec::executablePath() const {
    if (command.kind == HookCommand::Kind::exec) return command.executable;
    return leadingSingleQuotedWord(command.commandLine);
}

// Members in the order type, command, args (exec only), timeout. The timeout is written as number
// text, so 5 becomes 5.
JSONNode HookInstallSpec::handlerNode(std::string_view event) const {
    std::vector<JSONMember> members;
    members.emplace_back("type", JSONNode::string("command"));
    if (command.kind == HookCommand::Kind::exec) {
        members.emplace_back("command", JSONNode::string(command.executable));
        std::vector<JSONNode> args;
        for (const auto& arg : command.args) args.push_back(JSONNode::string(arg));
        members.emplace_back("args", JSONNode::array(std::move(args)));
    } else {
        members.emplace_back("command", JSONNode::string(command.commandLine));
    }
    if (!eventsWithoutTimeout.contains(std::string(event))) {
        members.emplace_back("timeout", JSONNode::number(std::to_string(timeoutSeconds)));
    }
    return JSONNode::object(std::move(members));
}

// --- Errors and states ------------------------------------------------------

HookConfigError::HookConfigError(Kind kind) : kind(kind) {}

HookConfigError HookConfigError::malformedJSON(JSONParseError error) {
    HookConfigError result(Kind::malformedJSON);
    // The parse error's own description is embedded in the text, and the error itself is kept for
    // callers.
    result.description_ = "The file is not valid JSON (" + error.description() + "). It was not modified.";
    result.parseError = std::move(error);
    return result;
}

HookConfigError HookConfigError::unexpectedStructure(std::string path, std::string expected) {
    HookConfigError result(Kind::unexpectedStructure);
    result.description_ = "Unexpected structure at " + path + " (expected " + expected +
                   "). The merge is ambiguous, so the file was not modified.";
    result.path = std::move(path);
    result.expected = std::move(expected);
    return result;
}

HookConfigError HookConfigError::rootNotObject() {
    HookConfigError result(Kind::rootNotObject);
    result.description_ = "The file's top-level value is not a JSON object. It was not modified.";
    return result;
}

HookInstallState HookInstallState::partial(std::vector<std::string> missingEvents) {
    HookInstallState state;
    state.kind = Kind::partial;
    state.missingEvents = std::move(missingEvents);
    return state;
}
HookInstallState HookInstallState::needsRepair(int staleHandlers) {
    HookInstallState state;
    state.kind = Kind::needsRepair;
    state.staleHandlers = staleHandlers;
    return state;
}
HookInstallState HookInstallState::notConfigured() { return HookInstallState{}; }
HookInstallState HookInstallState::installed() {
    HookInstallState state;
    state.kind = Kind::installed;
    return state;
}

// Fixed names for each state; the empty string is only reachable with a value outside the enum.
std::string_view rawValue(HookInstallState::Kind kind) {
    switch (kind) {
        case HookInstallState::Kind::partial: return "partial";
        case HookInstallState::Kind::needsRepair: return "needsRepair";
        case HookInstallState::Kind::notConfigured: return "notConfigured";
        case HookInstallState::Kind::installed: return "installed";
    }
    return "";
}

// --- Merger -------------------------------------------------------------------

namespace {

using Members = std::vector<JSONMember>;
using Nodes = std::vector<JSONNode>;

// Only the four JSON whitespace characters; a CR LF pair counts as one
// character that is none of them, so such a text is parsed (and refused).
bool isBlank(std::string_view text) {
    // "" and " \n\t" are blank. A CR LF pair returns false at once, so a text holding one goes on
    // to the parser.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return false;
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return false;
    }
    return true;
}

// Returns a copy of the root object's members. A parse failure becomes malformedJSON, and any
// other top-level value becomes rootNotObject.
Members parseRoot(std::string_view text) {
    JSONNode root;
    try {
        root = OrderedJSON::parse(text);
    } catch (const JSONParseError& error) {
        throw HookConfigError::malformedJSON(error);
    }
    const Members* members = root.objectMembers();
    if (!members) throw HookConfigError::rootNotObject();
    return *members;
}

// The event members of the root's "hooks" object; nullopt when there is no "hooks".
std::optional<Members> hooksMembers(const Members& root) {
    // A "hooks" member that is present but not an object cannot be merged, so it throws instead of
    // being replaced.
    const JSONNode* hooks = valueFor(root, "hooks");
    if (!hooks) return std::nullopt;
    const Members* events = hooks->objectMembers();
    if (!events) throw HookConfigError::unexpectedStructure("hooks", "object");
    return *events;
}

std::string eventPath(const JSONMember& event) { return "hooks." + event.key; }

// Each event's value must be an array of groups; the error path reads like hooks.Stop.
const Nodes& groupsOf(const JSONMember& event) {
    const Nodes* groups = event.value.arrayElements();
    if (!groups) throw HookConfigError::unexpectedStructure(eventPath(event), "array");
    return *groups;
}

const Members& groupMembers(const JSONNode& group, const JSONMember& event) {
    const Members* members = group.objectMembers();
    if (!members) throw HookConfigError::unexpectedStructure(eventPath(event) + "[]", "object");
    return *members;
}

// A group lacking "hooks", or whose "hooks" is not an array, is refused with the path
// hooks.<event>[].hooks.
const Nodes& handlerNodes(const Members& group, const JSONMember& event) {
    const JSONNode* hooks = valueFor(group, "hooks");
    const Nodes* handlers = hooks ? hooks->arrayElements() : nullptr;
    if (!handlers) throw HookConfigError::unexpectedStructure(eventPath(event) + "[].hooks", "array");
    return *handlers;
}

void requireHandlerObjects(const Nodes& handlers, const JSONMember& event) {
    for (const auto& handler : handlers) {
        if (!handler.objectMembers()) {
            throw HookConfigError::unexpectedStructure(eventPath(event) + "[].hooks[]", "object");
        }
    }
}

// True when `command` names the hook program as a word of its own: preceded
// by start, "/", " ", "'" or "\"" and followed by end, " ", "'" or "\"". A
// script called harkwell-hook.py or a harkwell-hook-wrapper is not ours.
bool mentionsHelper(std::string_view command) {
    // Tries each occurrence in turn, so a later standalone mention is still found after an earlier
    // one that fails the word test.
    const std::string_view name = HookInstallSpec::helperExecutableName;
    size_t from = 0;
    while (true) {
        size_t at = command.find(name, from);
        if (at == std::string_view::npos) return false;
        const bool startOK = at == 0 || command[at - 1] == '/' || command[at - 1] == ' ' ||
                             command[at - 1] == '\'' || command[at - 1] == '"';
        const size_t after = at + name.size();
        const bool endOK = after == command.size() || command[after] == ' ' || command[after] == '\'' ||
                           command[after] == '"';
        if (startOK && endOK) return true;
        from = at + 1;
    }
}

// Trailing slashes are dropped first: "/a/b/" gives "b", and a path with no slash is returned
// whole.
std::string_view lastPathComponent(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

enum class HandlerClass { foreign, exact, stale };

// Anything that is not an object with type "command" and a string command is foreign and left
// alone.
HandlerClass classify(const JSONNode& handler, const HookInstallSpec& spec) {
    const Members* members = handler.objectMembers();
    if (!members) return HandlerClass::foreign;
    const JSONNode* type = valueFor(*members, "type");
    if (!type || type->stringValue() != std::optional<std::string>("command")) return HandlerClass::foreign;
    const JSONNode* commandNode = valueFor(*members, "command");
    if (!commandNode || !commandNode->stringNode()) return HandlerClass::foreign;
    const std::string& command = commandNode->stringNode()->text;

    // Stays nullopt when there is no args array. String elements are collected in order and other
    // elements are skipped.
    std::optional<std::vector<std::string>> args;
    if (const JSONNode* argsNode = valueFor(*members, "args")) {
        if (const Nodes* elements = argsNode->arrayElements()) {
            args.emplace();
            for (const auto& element : *elements) {
                if (const auto* text = element.stringNode()) args->push_back(text->text);
            }
        }
    }

    const HookCommand& ours = spec.command;
    // Exec: the command and args must both equal the spec's. Shell: the command line must match
    // and the handler must have no args array.
    const bool exact = ours.kind == HookCommand::Kind::exec
                           ? command == ours.executable && args && *args == ours.args
                           : command == ours.commandLine && !args;
    if (exact) return HandlerClass::exact;
    // With args, stale means the command's last path component is the helper's name, so
    // /old/<name> with any args is stale. Without args, the helper must be named as a word inside
    // the command line.
    if (args ? lastPathComponent(command) == HookInstallSpec::helperExecutableName : mentionsHelper(command)) {
        return HandlerClass::stale;
    }
    return HandlerClass::foreign;
}

// Drops stale handlers (and exact ones when `removeExact`) from every event;
// foreign handlers, non-object handlers and every other member stay where they
// are. Groups and events left empty by the removal are dropped.
Members removeHandlers(const Members& events, const HookInstallSpec& spec, bool removeExact, bool& changed) {
    // changed is only ever set to true, so the caller must start it false. An event whose array of
    // groups is empty is kept as it was, and every other group is checked as it is walked, so a
    // malformed one throws.
    Members result;
    result.reserve(events.size());
    for (const auto& event : events) {
        const Nodes& groups = groupsOf(event);
        if (groups.empty()) {
            result.push_back(event);
            continue;
        }
        bool eventChanged = false;
        Nodes keptGroups;
        for (const auto& group : groups) {
            const Members& members = groupMembers(group, event);
            const Nodes& handlers = handlerNodes(members, event);
            Nodes kept;
            bool dropped = false;
            for (const auto& handler : handlers) {
                HandlerClass cls = classify(handler, spec);
                if (cls == HandlerClass::stale || (cls == HandlerClass::exact && removeExact)) {
                    dropped = true;
                } else {
                    kept.push_back(handler);
                }
            }
            // A group that loses nothing is kept as the same node, with its other members
            // untouched.
            if (!dropped) {
                keptGroups.push_back(group);
                continue;
            }
            eventChanged = true;
            if (kept.empty()) continue;
            // Only the group's "hooks" member is replaced; every other member of the group stays
            // in place.
            Members newMembers = members;
            for (auto& member : newMembers) {
                if (member.key == "hooks") {
                    member.value = JSONNode::array(std::move(kept));
                    break;
                }
            }
            keptGroups.push_back(JSONNode::object(std::move(newMembers)));
        }
        if (!eventChanged) {
            result.push_back(event);
            continue;
        }
        changed = true;
        if (keptGroups.empty()) continue;
        // The event is rebuilt with its raw key, so the key keeps the spelling it had in the
        // input.
        result.emplace_back(event.key, event.rawKey, JSONNode::array(std::move(keptGroups)));
    }
    return result;
}

// A fresh group holding only our handler for this event.
JSONNode newGroup(std::string_view event, const HookInstallSpec& spec) {
    Members members;
    members.emplace_back("hooks", JSONNode::array({spec.handlerNode(event)}));
    return JSONNode::object(std::move(members));
}

// Two-space layout; the final line feed follows the input (kept, or added for
// a new file; left off when the input had none).
std::string render(const Members& root, std::string_view likeOriginal) {
    // Input "{}" yields output without a final line feed, while an empty input (a new file) gets
    // one.
    std::string out = OrderedJSON::serialize(JSONNode::object(root), "  ");
    if (likeOriginal.empty() || likeOriginal.back() == '\n') out.push_back('\n');
    return out;
}

// Puts new event members back as the value of the first "hooks" member, or
// appends "hooks" when there was none.
void setHooks(Members& root, Members events) {
    // Only the first "hooks" member is replaced; "hooks" is appended when the root has none.
    for (auto& member : root) {
        if (member.key == "hooks") {
            member.value = JSONNode::object(std::move(events));
            return;
        }
    }
    root.emplace_back("hooks", JSONNode::object(std::move(events)));
}

}  // namespace

namespace HookConfigMerger {

HookInstallState inspect(const std::optional<std::string>& text, const HookInstallSpec& spec) {
    if (!text || isBlank(*text)) return HookInstallState::notConfigured();
    const Members root = parseRoot(*text);
    const auto events = hooksMembers(root);
    if (!events) return HookInstallState::notConfigured();
    // Every event value is checked to be an array before any group is opened, so a wrongly shaped
    // event is reported first.
    for (const auto& event : *events) groupsOf(event);

    std::set<std::string> present;
    int stale = 0;
    for (const auto& event : *events) {
        for (const auto& group : groupsOf(event)) {
            const Nodes& handlers = handlerNodes(groupMembers(group, event), event);
            requireHandlerObjects(handlers, event);
            for (const auto& handler : handlers) {
                switch (classify(handler, spec)) {
                    case HandlerClass::exact: present.insert(event.key); break;
                    case HandlerClass::stale: ++stale; break;
                    case HandlerClass::foreign: break;
                }
            }
        }
    }
    // Any stale handler outweighs everything else. Otherwise, with nine spec events and three
    // exact: partial with six missing; with none exact: notConfigured. Exact handlers under events
    // outside the spec are not counted.
    if (stale > 0) return HookInstallState::needsRepair(stale);
    std::vector<std::string> missing;
    for (const auto& event : spec.events) {
        if (!present.contains(event)) missing.push_back(event);
    }
    if (missing.empty()) return HookInstallState::installed();
    if (missing.size() == spec.events.size()) return HookInstallState::notConfigured();
    return HookInstallState::partial(std::move(missing));
}

std::string install(const std::optional<std::string>& text, const HookInstallSpec& spec) {
    // A missing file is treated as empty text, which counts as blank, so install starts from an
    // empty root.
    const std::string input = text.value_or(std::string());
    Members root = isBlank(input) ? Members{} : parseRoot(input);
    Members events = hooksMembers(root).value_or(Members{});

    bool changed = false;
    // Stale handlers go first, so the exact count below sees only current handlers.
    events = removeHandlers(events, spec, /*removeExact=*/false, changed);

    for (const auto& name : spec.events) {
        auto found = std::find_if(events.begin(), events.end(), [&](const JSONMember& m) { return m.key == name; });
        if (found == events.end()) {
            // An event the file lacks is appended at the end of the events, holding one new group.
            events.emplace_back(name, JSONNode::array({newGroup(name, spec)}));
            changed = true;
            continue;
        }
        int exact = 0;
        for (const auto& group : groupsOf(*found)) {
            const Nodes& handlers = handlerNodes(groupMembers(group, *found), *found);
            requireHandlerObjects(handlers, *found);
            for (const auto& handler : handlers) {
                if (classify(handler, spec) == HandlerClass::exact) ++exact;
            }
        }
        // An event that already has an exact handler is left alone; otherwise a new group is
        // appended after its existing ones.
        if (exact == 0) {
            Nodes groups = groupsOf(*found);
            groups.push_back(newGroup(name, spec));
            found->value = JSONNode::array(std::move(groups));
            changed = true;
        }
    }

    // With nothing changed, the input comes back byte for byte, so a plan built from it is a
    // no-op.
    if (!changed) return input;
    setHooks(root, std::move(events));
    return render(root, input);
}

std::optional<std::string> uninstall(const std::optional<std::string>& text, const HookInstallSpec& spec) {
    // A missing file stays missing, and blank text or text without "hooks" is returned unchanged.
    if (!text) return std::nullopt;
    if (isBlank(*text)) return text;
    Members root = parseRoot(*text);
    const auto events = hooksMembers(root);
    if (!events) return text;

    bool changed = false;
    Members kept = removeHandlers(*events, spec, /*removeExact=*/true, changed);
    if (!changed) return text;
    // When no event is left, the whole "hooks" member is erased. It was found above, so the search
    // cannot fail.
    if (kept.empty()) {
        auto hooks = std::find_if(root.begin(), root.end(), [](const JSONMember& m) { return m.key == "hooks"; });
        root.erase(hooks);
    } else {
        setHooks(root, std::move(kept));
    }
    return render(root, *text);
}

}  // namespace HookConfigMerger

}  // namespace harkwell
