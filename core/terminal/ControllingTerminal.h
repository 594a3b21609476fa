#pragma once
// The terminal device a process runs under: its own controlling terminal or
// that of its nearest ancestor that has one. The hook program records it with
// every event so the app can later find the session's terminal again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/TerminalName.h"
#include "core/terminal/platform/ProcessTable.h"

namespace harkwell::ControllingTerminal {

inline constexpr int maxAncestors = 6;

// The terminal of `pid` or of the first of up to `maxAncestors` ancestors that
// has one. The first terminal found decides, even when its name is not valid
// (the answer is then nothing). Processes 0 and 1 are never looked at.
std::optional<std::string> deviceName(const ProcessTable& table, int32_t pid, int maxAncestors);
std::optional<std::string> deviceName(int32_t pid, int maxAncestors);

}  // namespace harkwell::ControllingTerminal
