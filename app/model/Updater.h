#pragma once
// The update service behind "Check for Updates…" and the settings' Updates
// section. This build has no update feed and no signing key, so the updater
// never starts: no check can run (`canCheckForUpdates` stays false) and
// nothing is ever downloaded. The automatic-check choice is still kept in the
// settings file, as the user left it.

#include <QObject>

namespace harkwell {

class PreferenceStore;

class Updater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)
public:
    // The settings key of the automatic-check choice.
    static constexpr const char* automaticChecksKey = "automaticallyChecksForUpdates";

    explicit Updater(PreferenceStore& store, QObject* parent = nullptr);

    // Whether the updater was started: only with a feed address and a
    // signing key, which this build does not carry.
    bool started() const { return false; }
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    // Written to the settings file on every assignment, also of an equal value.
    void setAutomaticallyChecks(bool value);

    // A user-initiated check; the controls that call it stay disabled while
    // no check can start, and without a started updater none can.
    Q_INVOKABLE void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksChanged();

private:
    PreferenceStore& store_;
    bool canCheckForUpdates_ = false;
    bool automaticallyChecks_ = false;
};

}  // namespace harkwell
