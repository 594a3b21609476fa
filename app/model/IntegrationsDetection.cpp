// Agent detection: one pass at a time off the main thread, its whole result
// stored in one main-thread turn and followed at once by the health records;
// requests during a pass coalesce into exactly one more.
//
//   refreshDetections -> [IntegrationSnapshot::read, detached] -> storeDetections
//                     -> reconcileHealth -> (one more pass when asked for)
#include "app/model/Integrations.h"

#include <exception>

#include "app/model/Detached.h"
#include "app/state/IntegrationSnapshot.h"

namespace harkwell {

void Integrations::refreshDetections() {
    if (isDetecting_) {
        setDetectionRequested(true);
        return;
    }
    setIsDetecting(true);
    // The pass gets copies only and never touches the model.
    runDetached<std::optional<IntegrationSnapshot>>(
        this, WorkPriority::utility,
        [paths = context_.paths, bundled = bundledHelperURL(), makeDetector = context_.makeDetector]()
            -> std::optional<IntegrationSnapshot> {
            try {
                return IntegrationSnapshot::read(paths, bundled, makeDetector());
            } catch (...) {
                // Reading itself never fails; a detector that cannot be made
                // leaves the last results in place.
                return std::nullopt;
            }
        },
        [this](std::optional<IntegrationSnapshot> snapshot) { storeDetections(std::move(snapshot)); },
        // The agents' own programs answer the version probes.
        outsideWorldPool());
}

void Integrations::storeDetections(std::optional<IntegrationSnapshot> snapshot) {
    if (snapshot) {
        // Every field is replaced as a whole, so a mended settings file drops its old error.
        setDetections(std::move(snapshot->detections));
        setIntegrationStates(std::move(snapshot->states));
        setIntegrationErrors(std::move(snapshot->errors));
        setBackups(std::move(snapshot->backups));
        setHelperStatus(snapshot->helperStatus);
        reconcileHealth();
    }
    setIsDetecting(false);
    if (detectionRequested_) {
        setDetectionRequested(false);
        refreshDetections();
    }
}

}  // namespace harkwell
