/*
 * Checks terminal device names against a fixed grammar: "pts/" followed by 1 to 10 digits, or
 * "tty" followed by lower-case ASCII letters and digits. sanitize passes a valid name through
 * unchanged and turns an invalid or missing name into nullopt.
 */
#include "core/capture/TerminalName.h"

namespace harkwell::ControllingTerminal {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

bool isValidName(std::string_view name) {
    if (name.substr(0, 4) == "pts/") {
        std::string_view number = name.substr(4);
        if (number.empty() || number.size() > 10) return false;
        for (char c : number) {
            if (!isDigit(c)) return false;
        }
        return true;
    }
    // A total length of 4 to 16 leaves 1 to 13 bytes after "tty".
    if (name.size() < 4 || name.size() > 16 || name.substr(0, 3) != "tty") return false;
    for (char c : name.substr(3)) {
        if (!isDigit(c) && !isLowerLetter(c)) return false;
    }
    return true;
}

std::optional<std::string> sanitize(const std::optional<std::string>& name) {
    if (!name || !isValidName(*name)) return std::nullopt;
    return name;
}

}  // namespace harkwell::ControllingTerminal
