/*
 * Builds the integration snapshot in one pass. It detects every provider, then inspects each
 * detected settings file against the hook entries expected for the installed helper path. It lists
 * that file's backups, and it compares the installed helper with the bundled one if there is one.
 */
#include "app/state/IntegrationSnapshot.h"

#include <exception>

#include "core/integration/ConfigFileWriter.h"

namespace harkwell {

IntegrationSnapshot IntegrationSnapshot::read(const HarkwellPaths& paths,
                                              const std::optional<std::filesystem::path>& bundledHelper,
                                              const ProviderDetector& detector) {
    IntegrationSnapshot snapshot;
    // Detections follow the allCases order, so detections holds one entry per provider in that
    // order.
    for (Provider provider : allCases<Provider>()) snapshot.detections.push_back(detector.detect(provider));

    const std::string helperPath = paths.installedHelper();
    for (const ProviderDetection& detection : snapshot.detections) {
        const std::filesystem::path configURL = detection.hookConfigPath;
        try {
            const HookInstallSpec spec = IntegrationSetup::spec(detection.provider, helperPath);
            snapshot.states[detection.provider] =
                HookConfigMerger::inspect(ConfigFileWriter::readText(configURL), spec);
        } catch (const std::exception& error) {
            snapshot.errors[detection.provider] = error.what();
        }
        // Backups are listed outside the try block, so a provider whose file failed still gets its
        // backup list.
        snapshot.backups[detection.provider] = IntegrationSetup::backups(configURL, paths.backupsDirectory());
    }

    if (bundledHelper) snapshot.helperStatus = IntegrationSetup::helperStatus(helperPath, *bundledHelper);
    return snapshot;
}

}  // namespace harkwell
