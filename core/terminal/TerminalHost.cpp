/*
 * Finds the processes on a terminal, picks as host the outside process that started them, then
 * follows parent links through the process table to build the host's ancestor chain.
 */
#include "core/terminal/TerminalHost.h"

#include <algorithm>
#include <unordered_set>

#include "core/terminal/ControllingTerminal.h"

namespace harkwell::TerminalHost {

std::vector<ProcessPair> processes(const ProcessTable& table, const std::string& tty) {
    // Only a valid name is ever joined to "/dev/".
    if (!ControllingTerminal::isValidName(tty)) return {};
    auto device = table.deviceNumber(tty);
    if (!device) return {};
    return table.processes(*device);
}

std::vector<ProcessPair> processes(const std::string& tty) {
    return processes(systemProcessTable(), tty);
}

std::optional<int32_t> hostPID(const std::vector<ProcessPair>& processes) {
    std::unordered_set<int32_t> onTerminal;
    for (const auto& p : processes) onTerminal.insert(p.pid);
    // A sorted copy makes the answer independent of list order: for {700,601},{601,600},{600,500}
    // the first with an outside parent is 600, giving 500.
    auto ordered = processes;
    std::sort(ordered.begin(), ordered.end(),
              [](const ProcessPair& a, const ProcessPair& b) { return a.pid < b.pid; });
    for (const auto& p : ordered) {
        if (p.ppid >= 2 && !onTerminal.contains(p.ppid)) return p.ppid;
    }
    return std::nullopt;
}

std::vector<Process> hostChain(const ProcessTable& table, const std::string& tty) {
    std::vector<Process> chain;
    auto host = hostPID(processes(table, tty));
    if (!host || *host < 2) return chain;
    int32_t current = *host;
    while (chain.size() < static_cast<size_t>(maxDepth)) {
        auto info = table.process(current);
        // A vanished process ends the walk but keeps the entries already found.
        if (!info) break;
        chain.push_back({current, info->name});
        // The entry whose parent is 0 or 1 is kept, but that parent is never queried or added.
        if (info->ppid <= 1) break;
        current = info->ppid;
    }
    return chain;
}

std::vector<Process> hostChain(const std::string& tty) {
    return hostChain(systemProcessTable(), tty);
}

bool isTmux(const std::vector<Process>& chain) {
    if (chain.empty()) return false;
    const std::string& name = chain.front().name;
    return name == "tmux" || name.starts_with("tmux: server");
}

}  // namespace harkwell::TerminalHost
