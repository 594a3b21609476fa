#pragma once
// The app's settings file (QSettings, INI format, ~/.config/Harkwell/Harkwell.conf).
// INI keeps no types: everything comes back as text, so integers and Booleans
// are converted here by fixed rules (a number's text gives that number, other
// text 0 or false) rather than by QVariant's lenient conversions. The two
// structured settings are stored as JSON text.
//
// The file is read and written only while its path holds a regular file (a
// link to one is followed: the target is written and the link stays) or
// nothing yet. Anything else there (a named pipe, which would hold the app
// in its first read, a device, a folder) is never opened or replaced: the
// store starts from the defaults, says why in problem(), and keeps what is
// set in memory for the run. A path that stops being a file while the app
// runs is looked at before every write and written again once it is one.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/AgentEvent.h"
#include "core/integration/IntegrationHealth.h"
#include "core/sessions/NotificationPreferences.h"

class QSettings;
class QTimer;

namespace harkwell {

namespace SettingsKey {
inline constexpr std::string_view notificationPreferences = "notificationPreferences.v1";
inline constexpr std::string_view integrationHealth = "integrationHealth.v1";
inline constexpr std::string_view staleThresholdMinutes = "staleThresholdMinutes";
inline constexpr std::string_view retentionDays = "retentionDays";
inline constexpr std::string_view reminderMinutes = "reminderMinutes";
inline constexpr std::string_view jumpToTerminalOnClick = "jumpToTerminalOnClick";
inline constexpr std::string_view showIsland = "showIsland";
inline constexpr std::string_view showMenuBarItem = "showMenuBarItem";
inline constexpr std::string_view nextWaitingHotKey = "nextWaitingHotKey";
inline constexpr std::string_view appearance = "appearance";
inline constexpr std::string_view welcomeSeen = "welcomeSeen";
}  // namespace SettingsKey

class PreferenceStore {
public:
    // <user home>/.config/Harkwell/Harkwell.conf
    static QString defaultFile();

    explicit PreferenceStore(const QString& file = defaultFile());
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    QString file() const;
    // Why the file is not read or written, or nothing when it is.
    const std::optional<std::string>& problem() const { return problem_; }

    // The stored preferences, or the built-in ones when the key is missing or
    // its JSON does not decode as a whole.
    NotificationPreferences notificationPreferences() const;
    void save(const NotificationPreferences& preferences);

    // The stored records of known providers, or none when the key is missing
    // or its JSON does not decode.
    std::map<Provider, IntegrationHealthRecord> healthRecords() const;
    // Replaces the whole stored value.
    void saveHealthRecords(const std::map<Provider, IntegrationHealthRecord>& records);
    // The same within a second, for values that move on every ingestion
    // pass: a burst of passes writes the file once, not once per pass.
    // Reads give the new value at once; sync(), destruction and a later save
    // of the key write it sooner.
    void saveHealthRecordsSoon(const std::map<Provider, IntegrationHealthRecord>& records);

    // The raw JSON text under a key.
    std::optional<std::string> json(std::string_view key) const;
    void setJSON(std::string_view key, const std::string& text);

    // The stored integer or Boolean; the default only when the key has no value.
    int64_t integer(std::string_view key, int64_t defaultValue) const;
    bool boolean(std::string_view key, bool defaultValue) const;
    // The stored text; nothing when missing or not a single text value.
    std::optional<std::string> string(std::string_view key) const;
    bool contains(std::string_view key) const;

    void setInteger(std::string_view key, int64_t value);
    void setBoolean(std::string_view key, bool value);
    void setString(std::string_view key, std::string_view value);

    // Writes pending changes to disk (QSettings also does so on its own).
    void sync();

    // The conversions of a stored value of any kind.
    static int64_t integerValue(const QVariant& value);
    static bool booleanValue(const QVariant& value);

private:
    QVariant value(std::string_view key) const;
    // Sets the value and writes everything set since the last write, when
    // the path may be written.
    void write(std::string_view key, QVariant value);
    void flush();
    void writePending();

    QString file_;
    // None when the path held something other than a file from the start.
    std::unique_ptr<QSettings> settings_;
    std::optional<std::string> problem_;
    // Values set but not yet in the file, by key.
    std::map<std::string, QVariant, std::less<>> unwritten_;
    // Values saved "soon", by key, until the timer writes them.
    std::map<std::string, std::string, std::less<>> pending_;
    std::unique_ptr<QTimer> pendingTimer_;
};

}  // namespace harkwell
