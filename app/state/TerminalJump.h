#pragma once
// The outcome of the latest terminal jump, kept for the session detail to
// say what happened.

#include <string>

#include "core/terminal/TerminalJumpResult.h"

namespace harkwell {

// The jump's outcome and the session it was for.
struct TerminalJump {
    std::string sessionID;
    TerminalJumpResult result;

    bool operator==(const TerminalJump&) const = default;
};

}  // namespace harkwell
