#include "app/model/Updater.h"

#include "app/model/PreferenceStore.h"

namespace harkwell {

Updater::Updater(PreferenceStore& store, QObject* parent)
    : QObject(parent), store_(store), automaticallyChecks_(store.boolean(automaticChecksKey, false)) {}

void Updater::setAutomaticallyChecks(bool value) {
    const bool changed = value != automaticallyChecks_;
    automaticallyChecks_ = value;
    store_.setBoolean(automaticChecksKey, value);
    if (changed) emit automaticallyChecksChanged();
}

void Updater::checkForUpdates() {
    // Nothing to ask: without a started updater no check ever runs.
}

}  // namespace harkwell
