#pragma once
// The one error family of the settings-file and set-up code: reading, planning
// and writing an agent's settings file (ConfigFileError), its hook entries
// (HookConfigError) and installing the hook program (IntegrationSetupError).
// Each carries the text shown to the user, so a caller that shows or prints
// failures catches this one type and cannot miss one it did not expect.

#include <exception>
#include <string>

namespace harkwell {

class IntegrationError : public std::exception {
public:
    // The text shown to the user.
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

protected:
    IntegrationError() = default;
    std::string description_;
};

}  // namespace harkwell
