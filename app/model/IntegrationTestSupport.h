#pragma once
// Shared pieces of the integration-flow tests: the scratch home's agent
// settings files, waiting for the model's background flows, and writing and
// reading files and programs.

#include <QFile>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/model/AppTestSupport.h"
#include "app/model/Integrations.h"
#include "core/integration/IntegrationSetup.h"

namespace harkwell::testing {

namespace fs = std::filesystem;

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A shell script at `path` that runs `script`, the owner's to run.
inline void writeProgram(const fs::path& path, const std::string& script) {
    writeText(path, "#!/bin/sh\n" + script + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fixture whose model flows touch only the scratch home and data folder.
struct IntegrationFixture : AppFixture {
    fs::path claudeSettings() const { return fs::path(home) / ".claude" / "settings.json"; }
    fs::path codexHooks() const { return fs::path(home) / ".codex" / "hooks.json"; }
    fs::path settingsOf(Provider provider) const {
        return provider == Provider::claudeCode ? claudeSettings() : codexHooks();
    }
    HookInstallSpec specOf(Provider provider) const {
        return IntegrationSetup::spec(provider, paths.installedHelper());
    }
    // The agent's settings file with our entries, as a set-up writes them.
    void writeInstalled(Provider provider, const std::string& original = "{}") const {
        writeText(settingsOf(provider), HookConfigMerger::install(original, specOf(provider)));
    }
    // The hook program of this build at its installed place.
    void installHook() const { IntegrationSetup::installHelper(builtHookProgram, paths); }

    // Start-up finished and no detection pass running or asked for.
    static bool settled(const AppModel& model) {
        return model.started() && !model.integrations().isDetecting() && !model.integrations().detectionRequested() &&
               !model.integrations().detections().empty();
    }
    static ::testing::AssertionResult waitSettled(const AppModel& model) {
        if (waitFor([&] { return settled(model); })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "detection did not settle";
    }
    // Runs a fresh detection pass and waits for its results.
    ::testing::AssertionResult redetect(AppModel& model) const {
        const int before = recorder->detections;
        model.integrations().refreshDetections();
        if (waitFor([&] { return recorder->detections > before && settled(model); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "detection did not finish";
    }
    static ::testing::AssertionResult waitPhase(const AppModel& model, SetupPhase::Kind kind) {
        if (waitFor([&] { return model.integrations().setupReview() && model.integrations().setupReview()->phase.kind == kind; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "phase " << rawValue(kind) << " not reached; now "
               << (model.integrations().setupReview() ? std::string(rawValue(model.integrations().setupReview()->phase.kind)) + " " +
                                             model.integrations().setupReview()->phase.message
                                       : std::string("no review"));
    }
};

}  // namespace harkwell::testing
