// Fuzzes the settings-file reader, printer and hook merger together: whatever
// the bytes, nothing crashes; a document that reads is printed back to the same
// tree; install output always reads again, is already installed and stays put
// under a second install; and uninstall after install leaves the same document
// as uninstall alone.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/integration/HookConfigMerger.h"
#include "core/integration/LineDiff.h"
#include "core/integration/OrderedJSON.h"

using namespace harkwell;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::optional<JSONNode> tryParse(std::string_view text) {
    try {
        return OrderedJSON::parse(text);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
}

// Event members with no groups, and a "hooks" object with no events, carry no
// hook; uninstall may drop them where the original kept them.
JSONNode withoutEmptyHooks(const JSONNode& root) {
    const auto* members = root.objectMembers();
    if (!members) return root;
    std::vector<JSONMember> kept;
    for (const auto& member : *members) {
        const auto* events = member.key == "hooks" ? member.value.objectMembers() : nullptr;
        if (!events) {
            kept.push_back(member);
            continue;
        }
        std::vector<JSONMember> nonEmpty;
        for (const auto& event : *events) {
            const auto* groups = event.value.arrayElements();
            if (!groups || !groups->empty()) nonEmpty.push_back(event);
        }
        if (!nonEmpty.empty()) kept.emplace_back(member.key, member.rawKey, JSONNode::object(std::move(nonEmpty)));
    }
    return JSONNode::object(std::move(kept));
}

void exerciseMerger(const std::string& text, const HookInstallSpec& spec) {
    // inspect checks every event's handlers, install only HookInstallSpec's events, so
    // the state checks below apply only where inspect understands the input.
    bool inspectable = true;
    try {
        HookConfigMerger::inspect(text, spec);
    } catch (const HookConfigError&) {
        inspectable = false;
    }
    std::optional<std::string> removedOnly;
    try {
        removedOnly = HookConfigMerger::uninstall(text, spec);
    } catch (const HookConfigError&) {
    }
    std::string installed;
    try {
        installed = HookConfigMerger::install(text, spec);
    } catch (const HookConfigError&) {
        return;
    }
    // A document that parses still parses after install (blank input too).
    const auto installedTree = tryParse(installed);
    check(installedTree.has_value());
    check(installedTree->objectMembers() != nullptr);
    if (inspectable) check(HookConfigMerger::inspect(installed, spec) == HookInstallState::installed());
    check(HookConfigMerger::install(installed, spec) == installed);

    const auto removed = HookConfigMerger::uninstall(installed, spec);
    check(removed.has_value());
    const auto removedTree = tryParse(*removed);
    check(removedTree.has_value());
    if (inspectable) check(HookConfigMerger::inspect(*removed, spec) == HookInstallState::notConfigured());
    if (removedOnly) {
        if (auto expected = tryParse(*removedOnly)) {
            check(withoutEmptyHooks(*removedTree) == withoutEmptyHooks(*expected));
        }
    }
    (void)LineDiff::unified(text, installed, "a", "b", 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto tree = tryParse(text);
    if (tree) {
        // Printing keeps every raw text, so the printed document reads back to the same tree.
        for (std::string_view indent : {"  ", "\t", ""}) {
            const std::string printed = OrderedJSON::serialize(*tree, indent);
            const auto again = tryParse(printed);
            check(again.has_value());
            check(*again == *tree);
        }
    }
    (void)OrderedJSON::escape(text);

    static const HookInstallSpec claude = HookInstallSpec::claudeCode("/home/u/.local/share/Harkwell/bin/harkwell-hook");
    static const HookInstallSpec codex = HookInstallSpec::codex("/home/o'brien/harkwell-hook");
    exerciseMerger(text, claude);
    exerciseMerger(text, codex);
    return 0;
}
