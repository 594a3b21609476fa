#pragma once
// Everything the integration views and the set-up and health flows decide
// from, gathered in one pass over the file system: each agent's detection, the
// state of its hook entries (or why they could not be read), its settings-file
// backups, and how the installed hook program compares with the app's own.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/HarkwellPaths.h"
#include "core/integration/HookConfigMerger.h"
#include "core/integration/IntegrationSetup.h"
#include "core/integration/ProviderDetector.h"

namespace harkwell {

struct IntegrationSnapshot {
    std::vector<ProviderDetection> detections;  // one per provider, in provider order
    // No entry for a provider whose settings file could not be read or inspected.
    std::map<Provider, HookInstallState> states;
    // Why a provider's settings file could not be read or inspected.
    std::map<Provider, std::string> errors;
    std::map<Provider, std::vector<ConfigBackup>> backups;  // newest first, for every provider
    // Nothing when the app carries no hook program of its own.
    std::optional<HelperStatus> helperStatus;

    // Blocks for file reads, folder listings and the detector's version
    // probes; never throws. The expected hook entries point at the installed
    // hook program of `paths`.
    static IntegrationSnapshot read(const HarkwellPaths& paths,
                                    const std::optional<std::filesystem::path>& bundledHelper,
                                    const ProviderDetector& detector);

    bool operator==(const IntegrationSnapshot&) const = default;
};

}  // namespace harkwell
