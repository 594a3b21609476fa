// Settings: read once from the file, then each assignment saves the value
// (also an equal one) and tells whoever applies it.
#include "app/model/Settings.h"

#include <algorithm>
#include <string>

#include "app/model/PreferenceStore.h"
#include "app/model/PropertyValues.h"
#include "app/model/QmlEnumTable.h"

namespace harkwell {
namespace {

// Pairs each stored AppearanceMode with its QML enum value; setQmlAppearance and qmlAppearance
// translate through this table.
constexpr QmlEnumTable<AppearanceMode, Settings::Appearance, 3> appearanceForms{{
    {AppearanceMode::automatic, Settings::Appearance::Automatic},
    {AppearanceMode::light, Settings::Appearance::Light},
    {AppearanceMode::dark, Settings::Appearance::Dark},
}};
// The build fails if pairsAllCases rejects the table.
static_assert(pairsAllCases(appearanceForms));

// The same pairing for the shortcut; the Q_ENUM order is the QML numbering.
constexpr QmlEnumTable<HotKeyChoice, Settings::HotKey, 4> hotKeyForms{{
    {HotKeyChoice::controlOptionK, Settings::HotKey::ControlOptionK},
    {HotKeyChoice::controlOptionCommandK, Settings::HotKey::ControlOptionCommandK},
    {HotKeyChoice::optionCommandJ, Settings::HotKey::OptionCommandJ},
    {HotKeyChoice::off, Settings::HotKey::Off},
}};
// Checked at compile time, like the appearance table.
static_assert(pairsAllCases(hotKeyForms));

// The shortcut picker's rows, each choice's value its position in allCases.
std::vector<Choice> hotKeyChoiceRows() {
    // Row values are positions in allCases, not enum values, e.g. the third case gets value 2; the
    // constructor's lambdas convert between the two.
    std::vector<Choice> rows;
    for (HotKeyChoice choice : allCases<HotKeyChoice>())
        rows.push_back({std::string(label(choice)), static_cast<int64_t>(rows.size())});
    return rows;
}

}  // namespace

// preferences_ is filled in the initializer list because store_ is declared before it and is
// already open.
Settings::Settings(const QString& file, QObject* parent)
    : QObject(parent),
      store_(std::make_unique<PreferenceStore>(file)),
      // Straight into the fields: nothing is written back.
      preferences_(store_->notificationPreferences()) {
    // Each default matches the field's initializer, so a missing key gives the same value as a
    // fresh object.
    staleThresholdMinutes_ = store_->integer(SettingsKey::staleThresholdMinutes, 15);
    retentionDays_ = store_->integer(SettingsKey::retentionDays, 30);
    jumpToTerminalOnClick_ = store_->boolean(SettingsKey::jumpToTerminalOnClick, true);
    reminderMinutes_ = store_->integer(SettingsKey::reminderMinutes, 10);
    showIsland_ = store_->boolean(SettingsKey::showIsland, false);
    showMenuBarItem_ = store_->boolean(SettingsKey::showMenuBarItem, true);
    // A missing key leaves the initializer's value; text that matches no raw value falls back to
    // the default (the test's "ctrlK" gives controlOptionK).
    if (auto raw = store_->string(SettingsKey::nextWaitingHotKey))
        nextWaitingHotKey_ = enumFromRaw<HotKeyChoice>(*raw).value_or(HotKeyChoice::controlOptionK);
    if (auto raw = store_->string(SettingsKey::appearance))
        appearance_ = enumFromRaw<AppearanceMode>(*raw).value_or(AppearanceMode::automatic);
    welcomeSeen_ = store_->boolean(SettingsKey::welcomeSeen, false);

    // The read lambda turns the current choice into its position; the write lambda turns a picked
    // position back into a choice. pick has already rejected rows out of range.
    hotKeyChoices_ = new SettingChoices(
        hotKeyChoiceRows(),
        [this] {
            // A choice not in allCases would give cases.size(), which no row holds, so no row is
            // selected.
            const auto& cases = allCases<HotKeyChoice>();
            return static_cast<int64_t>(std::find(cases.begin(), cases.end(), nextWaitingHotKey_) - cases.begin());
        },
        [this](int64_t row) { setNextWaitingHotKey(allCases<HotKeyChoice>().at(static_cast<size_t>(row))); }, this);
    // Here the row values are the minutes themselves, so a loaded value that no choice offers,
    // e.g. 5, selects no row.
    reminderChoices_ = new SettingChoices(
        harkwell::reminderChoices(), [this] { return reminderMinutes_; },
        [this](int64_t minutes) { setReminderMinutes(minutes); }, this);
    // Days work the same way as the reminder minutes.
    retentionChoices_ = new SettingChoices(
        harkwell::retentionChoices(), [this] { return retentionDays_; },
        [this](int64_t days) { setRetentionDays(days); }, this);
    // The pickers follow only real changes, since …Changed fires only when the value differs. They
    // are connected after construction, so the initial read emits nothing.
    connect(this, &Settings::nextWaitingHotKeyChanged, hotKeyChoices_, &SettingChoices::storedChanged);
    connect(this, &Settings::reminderMinutesChanged, reminderChoices_, &SettingChoices::storedChanged);
    connect(this, &Settings::retentionDaysChanged, retentionChoices_, &SettingChoices::storedChanged);
}

// Defined here, where PreferenceStore is a complete type, so the unique_ptr can delete it.
Settings::~Settings() = default;

void Settings::setPreferences(const NotificationPreferences& value) {
    // The whole preferences set is saved even when nothing changed.
    assignNotifying(this, preferences_, value, &Settings::preferencesChanged);
    store_->save(preferences_);
}

void Settings::setStaleThresholdMinutes(qint64 value) {
    assignNotifying(this, staleThresholdMinutes_, value, &Settings::staleThresholdMinutesChanged);
    store_->setInteger(SettingsKey::staleThresholdMinutes, staleThresholdMinutes_);
}

void Settings::setAppearance(AppearanceMode value) {
    assignNotifying(this, appearance_, value, &Settings::appearanceChanged);
    // Saves the raw text, e.g. automatic is stored as "auto".
    store_->setString(SettingsKey::appearance, rawValue(appearance_));
    // Emitted after the save, even for an equal value, so the appearance can be applied again.
    emit appearanceAssigned();
}

void Settings::setJumpToTerminalOnClick(bool value) {
    assignNotifying(this, jumpToTerminalOnClick_, value, &Settings::jumpToTerminalOnClickChanged);
    store_->setBoolean(SettingsKey::jumpToTerminalOnClick, jumpToTerminalOnClick_);
}

void Settings::setNextWaitingHotKey(HotKeyChoice value) {
    // The same sequence as setAppearance: assign (signalling only on a change), save, then
    // announce.
    assignNotifying(this, nextWaitingHotKey_, value, &Settings::nextWaitingHotKeyChanged);
    store_->setString(SettingsKey::nextWaitingHotKey, rawValue(nextWaitingHotKey_));
    emit nextWaitingHotKeyAssigned();
}

void Settings::setShowIsland(bool value) {
    assignNotifying(this, showIsland_, value, &Settings::showIslandChanged);
    store_->setBoolean(SettingsKey::showIsland, showIsland_);
    // Never both surfaces off: the menu-bar item comes back first.
    if (!showIsland_ && !showMenuBarItem_) setShowMenuBarItem(true);
    // Comes after the menu-bar item is back on, so whoever hides the Island already sees the other
    // surface shown.
    emit showIslandAssigned();
}

void Settings::setShowMenuBarItem(bool value) {
    assignNotifying(this, showMenuBarItem_, value, &Settings::showMenuBarItemChanged);
    store_->setBoolean(SettingsKey::showMenuBarItem, showMenuBarItem_);
    // The nested setShowIsland(true) assigns true, so it never calls back here; that nested call
    // is also the only way this setter emits showIslandAssigned.
    if (!showMenuBarItem_ && !showIsland_) setShowIsland(true);
}

void Settings::setReminderMinutes(qint64 value) {
    assignNotifying(this, reminderMinutes_, value, &Settings::reminderMinutesChanged);
    store_->setInteger(SettingsKey::reminderMinutes, reminderMinutes_);
}

void Settings::setRetentionDays(qint64 value) {
    assignNotifying(this, retentionDays_, value, &Settings::retentionDaysChanged);
    store_->setInteger(SettingsKey::retentionDays, retentionDays_);
    emit retentionDaysAssigned();
}

// Emits no signal: only the field and the file change.
void Settings::setWelcomeSeen(bool value) {
    welcomeSeen_ = value;
    store_->setBoolean(SettingsKey::welcomeSeen, welcomeSeen_);
}

// ---------------------------------------------------------------- notification preferences

void Settings::changePreferences(const std::function<void(NotificationPreferences&)>& change) {
    // Changes a copy, so setPreferences can compare the old and new values and signal only on a
    // difference.
    NotificationPreferences next = preferences_;
    change(next);
    setPreferences(next);
}

void Settings::setNotificationsPaused(bool value) {
    // The lambda captures value by reference; that is fine because change runs before
    // changePreferences returns.
    changePreferences([&](NotificationPreferences& p) { p.paused = value; });
}
void Settings::setNotificationsEnabled(bool value) {
    changePreferences([&](NotificationPreferences& p) { p.enabled = value; });
}
void Settings::setNotifyOnAttention(bool value) {
    changePreferences([&](NotificationPreferences& p) { p.notifyOnAttention = value; });
}
void Settings::setNotifyOnCompletion(bool value) {
    changePreferences([&](NotificationPreferences& p) { p.notifyOnCompletion = value; });
}
void Settings::setNotifyOnFailure(bool value) {
    changePreferences([&](NotificationPreferences& p) { p.notifyOnFailure = value; });
}
void Settings::setPlaySound(bool value) {
    changePreferences([&](NotificationPreferences& p) { p.playSound = value; });
}
void Settings::setDedupeInterval(double value) {
    changePreferences([&](NotificationPreferences& p) { p.dedupeInterval = value; });
}
void Settings::setQuietHoursEnabled(bool value) {
    changePreferences([&](NotificationPreferences& p) { p.quietHours.enabled = value; });
}
// The picked minute as computed: the other field stays as stored.
void Settings::setQuietHoursStart(qint64 value) {
    // The new start replaces only startMinute; an out-of-day endMinute from the file, e.g. -30,
    // stays as it is.
    changePreferences([&](NotificationPreferences& p) { p.quietHours.startMinute = value; });
}
void Settings::setQuietHoursEnd(qint64 value) {
    changePreferences([&](NotificationPreferences& p) { p.quietHours.endMinute = value; });
}

// ---------------------------------------------------------------- QML forms

Settings::Appearance Settings::qmlAppearance() const { return qmlForm(appearanceForms, appearance_); }
void Settings::setQmlAppearance(Appearance value) {
    // fromQmlForm gives nothing for a number with no case, and then nothing is stored or
    // announced.
    if (auto mode = fromQmlForm(appearanceForms, value)) setAppearance(*mode);
}

Settings::HotKey Settings::qmlNextWaitingHotKey() const { return qmlForm(hotKeyForms, nextWaitingHotKey_); }
void Settings::setQmlNextWaitingHotKey(HotKey value) {
    // Unknown numbers are ignored here too, as for the appearance.
    if (auto choice = fromQmlForm(hotKeyForms, value)) setNextWaitingHotKey(*choice);
}

}  // namespace harkwell
