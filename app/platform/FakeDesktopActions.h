#pragma once
// A desktop for tests: records what the screens ask of it, opens nothing.

#include <string>
#include <vector>

#include "app/platform/DesktopActions.h"

namespace harkwell::testing {

class FakeDesktopActions final : public DesktopActions {
public:
    std::vector<std::string> calls;
    bool trusted = false;
    bool hasSettings = true;  // a settings program is installed
    bool revealOpens = true;  // something shows what is revealed

    bool openSettings(SettingsPage page) override {
        calls.push_back(page == SettingsPage::notifications ? "settings:notifications" : "settings:accessibility");
        return true;
    }
    bool canOpenSettings(SettingsPage) override { return hasSettings; }
    void revealInFiles(const std::string& path, std::function<void(bool)> done) override {
        calls.push_back("reveal:" + path);
        done(revealOpens);
    }
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override {
        std::string call = "start:" + program;
        for (const auto& argument : arguments) call += " " + argument;
        calls.push_back(call);
        return true;
    }
    bool accessibilityTrusted() override { return trusted; }
};

}  // namespace harkwell::testing
