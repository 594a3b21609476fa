/*
 * Walks from a process up its parent chain and returns the first terminal device that can be
 * named, giving nothing on a failed lookup, at process 0 or 1, or past the ancestor limit.
 */
#include "core/terminal/ControllingTerminal.h"

namespace harkwell::ControllingTerminal {

std::optional<std::string> deviceName(const ProcessTable& table, int32_t pid, int maxAncestors) {
    if (pid < 2) return std::nullopt;
    if (maxAncestors < 0) maxAncestors = 0;
    int32_t current = pid;
    for (int step = 0;; ++step) {
        auto info = table.process(current);
        if (!info) return std::nullopt;
        if (info->terminalDevice) {
            if (auto name = table.deviceName(*info->terminalDevice)) return sanitize(name);
        }
        // With maxAncestors 6, at most seven processes are queried.
        if (step == maxAncestors || info->ppid < 2) return std::nullopt;
        current = info->ppid;
    }
}

std::optional<std::string> deviceName(int32_t pid, int maxAncestors) {
    return deviceName(systemProcessTable(), pid, maxAncestors);
}

}  // namespace harkwell::ControllingTerminal
