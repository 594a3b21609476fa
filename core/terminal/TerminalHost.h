#pragma once
// Which process hosts a terminal (the terminal app, an editor, a multiplexer's
// server) and the chain of its ancestors, found from the processes running on
// that terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/terminal/platform/ProcessTable.h"

namespace harkwell::TerminalHost {

inline constexpr int maxDepth = 6;

struct Process {
    int32_t pid = 0;
    std::string name;

    bool operator==(const Process&) const = default;
};

// Every process whose controlling terminal is `tty`; empty for a name that is
// not a valid terminal name or when the device cannot be read.
std::vector<ProcessPair> processes(const ProcessTable& table, const std::string& tty);
std::vector<ProcessPair> processes(const std::string& tty);

// The parent of the lowest-numbered process whose parent is not itself on the
// terminal (and is 2 or more): the process that opened the terminal.
std::optional<int32_t> hostPID(const std::vector<ProcessPair>& processes);

// The host and its ancestors, at most `maxDepth` of them, never 0 or 1.
std::vector<Process> hostChain(const ProcessTable& table, const std::string& tty);
std::vector<Process> hostChain(const std::string& tty);

// True when the host is a tmux server: named "tmux" (its executable), or
// "tmux: server…" (the name the server gives itself on Linux).
bool isTmux(const std::vector<Process>& chain);

}  // namespace harkwell::TerminalHost
