#pragma once
// The rule every terminal device name must pass before it reaches a path, a
// script or the store. It sits with the capture code, below the terminal
// lookups, because the normalizer checks the names it records as well.

#include <optional>
#include <string>
#include <string_view>

namespace harkwell::ControllingTerminal {

// True for the terminal names that may reach a path or a script: "tty"
// followed by digits and lower-case ASCII letters (4 to 16 bytes in all), or a
// pseudo-terminal "pts/" followed by 1 to 10 digits.
bool isValidName(std::string_view name);

// The name unchanged when it is valid, else nothing.
std::optional<std::string> sanitize(const std::optional<std::string>& name);

}  // namespace harkwell::ControllingTerminal
