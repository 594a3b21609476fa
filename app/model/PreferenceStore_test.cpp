/*
 * Tests PreferenceStore against a settings file in a temporary folder that each test gets afresh
 * through the fixture. Most tests write through one store and read through a second one opened on
 * the same path, so they check what reached the file and not only what is held in memory. The raw
 * INI writer plants text the store would not write itself, to pin the fixed conversion rules down
 * case by case. The last tests plant pipes, folders and links at the path and check that the store
 * neither opens nor replaces them, yet keeps working in memory.
 */
#include "app/model/PreferenceStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "core/capture/EventCoding.h"
#include "core/capture/FileIO.h"

namespace harkwell {
namespace {

// Google Test builds a new fixture for each test, so each test gets its own QTemporaryDir, which
// is removed with the fixture.
class PreferenceStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The path is not created here; a store given it makes the file on its first write.
    QString file() const { return dir.filePath("Harkwell.conf"); }

    // Writes raw INI text, as a user or an older build might have left it.
    void writeIni(const QByteArray& text) {
        QFile f(file());
        // An ASSERT in a void helper returns from the helper only: the test is marked failed but
        // the caller goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

TEST_F(PreferenceStoreTest, MissingKeysGiveDefaults) {
    PreferenceStore store(file());
    EXPECT_EQ(store.integer(SettingsKey::staleThresholdMinutes, 15), 15);
    EXPECT_EQ(store.integer(SettingsKey::retentionDays, 30), 30);
    EXPECT_FALSE(store.boolean(SettingsKey::showIsland, false));
    EXPECT_TRUE(store.boolean(SettingsKey::showMenuBarItem, true));
    EXPECT_EQ(store.string(SettingsKey::appearance), std::nullopt);
    EXPECT_EQ(store.notificationPreferences(), NotificationPreferences::defaults());
    auto defaults = store.notificationPreferences();
    EXPECT_FALSE(defaults.quietHours.enabled);
    EXPECT_EQ(defaults.quietHours.startMinute, 1320);
    EXPECT_EQ(defaults.quietHours.endMinute, 480);
}

// Each row is one stored text and what integer() and boolean() must make of it. Some rows to read
// closely: "12.9" gives 12, so a fraction is cut off. "0.5" gives the integer 0 but true, so the
// Boolean does not come from the cut integer. The over-long number clamps to INT64_MAX. "12abc"
// gives 0, so the whole text must be a number. Words such as "true" give true but the integer 0.
TEST_F(PreferenceStoreTest, StoredTextConvertsByFixedRules) {
    // INI keeps no types, so every value below reaches the store as text.
    struct Case {
        const char* text;
        int64_t integer;
        bool boolean;
    };
    const Case cases[] = {
        {"42", 42, true},
        {" 7 ", 7, true},
        {"-3", -3, true},
        {"0", 0, false},
        {"12.9", 12, true},
        {"0.5", 0, true},
        {"99999999999999999999999", INT64_MAX, true},
        {"abc", 0, false},        // other text: 0 / false, never the default
        {"12abc", 0, false},
        {"true", 0, true},
        {"TRUE", 0, true},
        {"yes", 0, true},
        {"false", 0, false},
        {"no", 0, false},
        {"inf", 0, false},
        {"", 0, false},
        {"\"a, b\"", 0, false},
    };
    for (const Case& c : cases) {
        writeIni(QByteArray("[General]\nvalue=") + c.text + "\n");
        // A new store per case, so the value comes from the file and not from memory left by the
        // previous case.
        PreferenceStore store(file());
        SCOPED_TRACE(c.text);
        // The defaults 15 and true differ from every expected value for text that is not a number,
        // so a fallback to the default would fail here.
        EXPECT_EQ(store.integer("value", 15), c.integer);
        EXPECT_EQ(store.boolean("value", true), c.boolean);
    }
}

TEST_F(PreferenceStoreTest, CommaTextIsAListAndNotAString) {
    // QSettings reads an unquoted "a, b" as a list: not a number, not a text.
    writeIni("[General]\nvalue=a, b\nappearance=dark\n");
    PreferenceStore store(file());
    EXPECT_EQ(store.integer("value", 15), 0);
    EXPECT_FALSE(store.boolean("value", true));
    EXPECT_EQ(store.string("value"), std::nullopt);
    // A plain value in the same file still reads as text, so only the comma entry is treated as a
    // list.
    EXPECT_EQ(store.string("appearance"), "dark");
}

TEST_F(PreferenceStoreTest, WrittenValuesReadBackAfterReopening) {
    {
        PreferenceStore store(file());
        // Zero is a real value here: reading it back as 0 and not as the default 30 shows a zero
        // is not taken for a missing key.
        store.setInteger(SettingsKey::retentionDays, 0);
        store.setInteger(SettingsKey::staleThresholdMinutes, 240);
        store.setBoolean(SettingsKey::showIsland, true);
        store.setBoolean(SettingsKey::showMenuBarItem, false);
        store.setString(SettingsKey::appearance, "light");
        // Same object: typed values before any sync.
        EXPECT_EQ(store.integer(SettingsKey::retentionDays, 30), 0);
        EXPECT_TRUE(store.boolean(SettingsKey::showIsland, false));
    }
    // Opened after the first store is gone, so everything set above must have been written when it
    // was destroyed.
    PreferenceStore store(file());
    EXPECT_EQ(store.integer(SettingsKey::retentionDays, 30), 0);
    EXPECT_EQ(store.integer(SettingsKey::staleThresholdMinutes, 15), 240);
    EXPECT_TRUE(store.boolean(SettingsKey::showIsland, false));
    EXPECT_FALSE(store.boolean(SettingsKey::showMenuBarItem, true));
    EXPECT_EQ(store.string(SettingsKey::appearance), "light");
}

TEST_F(PreferenceStoreTest, PreferencesRoundTripAsJSON) {
    // The 12.5 checks that a fraction survives the JSON round trip.
    NotificationPreferences custom(true, true, false, true, false, QuietHours(true, 60, 420), 12.5, 90, false);
    {
        PreferenceStore store(file());
        store.save(custom);
    }
    PreferenceStore store(file());
    EXPECT_EQ(store.notificationPreferences(), custom);
    auto text = store.json(SettingsKey::notificationPreferences);
    ASSERT_TRUE(text);
    auto json = nlohmann::json::parse(*text);
    // The encoded object has nine members, one for each constructor argument above.
    EXPECT_EQ(json.size(), 9u);
    EXPECT_TRUE(json.contains("playSound"));
}

TEST_F(PreferenceStoreTest, PreferencesThatCannotBeEncodedLeaveTheStoredOnes) {
    NotificationPreferences paused = NotificationPreferences::defaults();
    paused.paused = true;
    // NaN and the infinities have no JSON form, so each save with one of them in either field must
    // leave the earlier text untouched.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        {
            PreferenceStore store(file());
            store.save(paused);
            NotificationPreferences broken = paused;
            broken.dedupeInterval = bad;
            store.save(broken);
            broken = paused;
            broken.maxEventAge = bad;
            store.save(broken);
        }
        // The next launch still finds every stored preference, "paused" included.
        PreferenceStore store(file());
        // Streaming the value names which of the three bad numbers failed.
        EXPECT_EQ(store.notificationPreferences(), paused) << bad;
    }
    // The encoder itself throws for NaN; since the saves above returned normally, the store
    // handles that failure and keeps the stored text.
    EXPECT_THROW(encodeNotificationPreferencesText([] {
                     auto p = NotificationPreferences::defaults();
                     p.maxEventAge = std::nan("");
                     return p;
                 }()),
                 EncodingError);
}

// A missing field, text that is not JSON and a field of the wrong type each give the full
// defaults, never a mix of stored and default fields.
TEST_F(PreferenceStoreTest, UndecodablePreferencesFallBackAsAWhole) {
    NotificationPreferences custom(true, true, false, true, false, QuietHours(true, 60, 420), 12.5, 90, false);
    PreferenceStore store(file());
    auto json = encode(custom);
    json.erase("playSound");
    store.setJSON(SettingsKey::notificationPreferences, json.dump());
    EXPECT_EQ(store.notificationPreferences(), NotificationPreferences::defaults());

    store.setJSON(SettingsKey::notificationPreferences, "{not json");
    EXPECT_EQ(store.notificationPreferences(), NotificationPreferences::defaults());

    auto wrongType = encode(custom);
    wrongType["paused"] = "yes";
    store.setJSON(SettingsKey::notificationPreferences, wrongType.dump());
    EXPECT_EQ(store.notificationPreferences(), NotificationPreferences::defaults());
}

TEST_F(PreferenceStoreTest, HealthRecordsKeepKnownProvidersAndLeaveOutAbsentDates) {
    // 2001-01-01T00:00:00Z + 800,000,000.5 s; an agent this build does not know.
    PreferenceStore(file()).setJSON(SettingsKey::integrationHealth,
                                    R"({"claudeCode":{"lastLiveEventAt":800000000.5},"cursorAgent":{"setUpAt":1}})");
    PreferenceStore store(file());
    auto records = store.healthRecords();
    // The entry for the provider this build does not know is dropped, so one record is left.
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records.count(Provider::claudeCode));
    // A date missing from the JSON stays empty; it is not read as zero.
    EXPECT_FALSE(records[Provider::claudeCode].setUpAt);
    ASSERT_TRUE(records[Provider::claudeCode].lastLiveEventAt);
    EXPECT_EQ(*records[Provider::claudeCode].lastLiveEventAt, dateFromUnixSeconds(978307200.0 + 800000000.5));

    // A record with no dates encodes as an empty object: absent dates are left out, not written as
    // null.
    records[Provider::codexCLI] = IntegrationHealthRecord{};
    store.saveHealthRecords(records);
    auto json = nlohmann::json::parse(*store.json(SettingsKey::integrationHealth));
    EXPECT_EQ(json, nlohmann::json::parse(R"({"claudeCode":{"lastLiveEventAt":800000000.5},"codexCLI":{}})"));

    // A top-level array, or one date of the wrong type, gives no records at all rather than the
    // records that did decode.
    store.setJSON(SettingsKey::integrationHealth, "[1,2]");
    EXPECT_TRUE(store.healthRecords().empty());
    store.setJSON(SettingsKey::integrationHealth, R"({"claudeCode":{"setUpAt":"yesterday"}})");
    EXPECT_TRUE(store.healthRecords().empty());
}

// Records that move on every pass are written once for a burst: read back
// at once, in the file within a second or at the next sync.
TEST_F(PreferenceStoreTest, HealthRecordsSavedSoonAreReadAtOnceAndWrittenWithinASecond) {
    // Rereads the raw file on every call and looks only for the key name, so it shows whether the
    // value has reached the disk.
    auto written = [&] {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("integrationHealth");
    };
    std::map<Provider, IntegrationHealthRecord> records;
    records[Provider::claudeCode].lastLiveEventAt = dateFromUnixSeconds(1'800'000'000);
    {
        PreferenceStore store(file());
        store.saveHealthRecordsSoon(records);
        EXPECT_EQ(store.healthRecords(), records);
        EXPECT_TRUE(store.contains(SettingsKey::integrationHealth));
        // Straight after the save no timer has run yet, so the file must not hold the key.
        EXPECT_FALSE(written());
        // qWaitFor runs the event loop, which the delayed write's timer needs in order to fire;
        // ten seconds leaves ample room over the one-second delay.
        EXPECT_TRUE(QTest::qWaitFor(written, 10'000));
        EXPECT_EQ(PreferenceStore(file()).healthRecords(), records);

        records[Provider::claudeCode].lastLiveEventAt = dateFromUnixSeconds(1'800'000'060);
        store.saveHealthRecordsSoon(records);
        // A sync writes the pending value at once, without waiting for the timer.
        store.sync();
        EXPECT_EQ(PreferenceStore(file()).healthRecords(), records) << "a sync writes it at once";

        records[Provider::claudeCode].lastLiveEventAt = dateFromUnixSeconds(1'800'000'120);
        // Left pending on purpose: only the destructor can write this one.
        store.saveHealthRecordsSoon(records);
    }
    EXPECT_EQ(PreferenceStore(file()).healthRecords(), records) << "written as the store goes away";
}

// Something other than a file at the settings path is never opened (a named
// pipe would hold the app in its first read) and never replaced (a device at
// the end of a link would be): the store starts from the defaults, says why,
// and keeps what is set in memory.
TEST_F(PreferenceStoreTest, APathThatIsNoFileIsNeitherOpenedNorReplaced) {
    namespace fs = std::filesystem;
    const fs::path path = file().toStdString();
    // A second pipe, elsewhere, which the link cases point to and which must never receive a byte.
    const fs::path pipe = dir.filePath("elsewhere.pipe").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::function<void()> plant;
        fs::file_type type;  // what the path is, and stays
        std::string why;
    };
    const Case cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, fs::file_type::fifo,
         " is a named pipe, not a regular file"},
        {"a link to a named pipe", [&] { fs::create_symlink(pipe, path); }, fs::file_type::symlink,
         " is a named pipe, not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, fs::file_type::directory, " is a folder, not a regular file"},
        {"a link to itself", [&] { fs::create_symlink(path, path); }, fs::file_type::symlink,
         ": Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fs::remove does not follow a link, so it deletes the link itself and not the pipe it
        // points to.
        fs::remove(path);
        c.plant();
        // A reader of our own, so anything written into the pipe would show.
        FileDescriptor reader(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(reader);
        {
            PreferenceStore store(file());
            // The problem text is the path followed by the reason for this case.
            EXPECT_EQ(store.problem(), file().toStdString() + c.why);
            EXPECT_EQ(store.integer(SettingsKey::retentionDays, 30), 30);
            EXPECT_EQ(store.notificationPreferences(), NotificationPreferences::defaults());
            store.setInteger(SettingsKey::retentionDays, 7);
            store.setString(SettingsKey::appearance, "dark");
            // A sync with nothing it may write to must keep the values set in memory.
            store.sync();
            EXPECT_EQ(store.integer(SettingsKey::retentionDays, 30), 7);
            EXPECT_EQ(store.string(SettingsKey::appearance), "dark");
        }
        EXPECT_EQ(fs::symlink_status(path).type(), c.type);
        EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
        char byte;
        EXPECT_EQ(::read(reader.get(), &byte, 1), 0) << "something was written into the pipe";
        // QSettings locks the file under this name while it writes, so its presence would show
        // that a write was attempted.
        EXPECT_FALSE(fs::exists(path.string() + ".lock"));
    }
}

// Dotfile managers keep the file elsewhere and link it in: the link is
// followed, the file it points to is read and written, and the link stays.
TEST_F(PreferenceStoreTest, ALinkToAFileIsFollowedAndStays) {
    namespace fs = std::filesystem;
    const fs::path target = dir.filePath("dotfiles/Harkwell.conf").toStdString();
    fs::create_directories(target.parent_path());
    {
        QFile f(QString::fromStdString(target.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nretentionDays=7\n");
    }
    // The link sits at the path the store is given; the real file is in the subfolder.
    fs::create_symlink(target, file().toStdString());
    {
        PreferenceStore store(file());
        EXPECT_EQ(store.problem(), std::nullopt);
        EXPECT_EQ(store.integer(SettingsKey::retentionDays, 30), 7);
        store.setString(SettingsKey::appearance, "dark");
    }
    EXPECT_EQ(fs::symlink_status(file().toStdString()).type(), fs::file_type::symlink);
    // Still the same link to the same target: the save went through the link and did not put a new
    // file in its place.
    EXPECT_EQ(fs::read_symlink(file().toStdString()), target);
    QFile f(QString::fromStdString(target.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("appearance=dark")) << text.toStdString();
    // Both the new value and the one already in the target must be there, so the target was
    // updated and not rewritten from scratch.
    EXPECT_TRUE(text.contains("retentionDays=7")) << text.toStdString();
}

// The path stops being a file while the app runs: the next writes are kept
// in memory and the pipe is left alone; once a file may be made there again,
// everything set meanwhile is written.
TEST_F(PreferenceStoreTest, AFileSwappedForAPipeWhileRunningIsLeftAlone) {
    namespace fs = std::filesystem;
    const fs::path path = file().toStdString();
    PreferenceStore store(file());
    store.setInteger(SettingsKey::retentionDays, 7);
    // The first set already made the file, so the path is a regular file before it is swapped.
    ASSERT_TRUE(fs::is_regular_file(path));

    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    store.setString(SettingsKey::appearance, "dark");
    // The path is now a pipe, so the set and the sync keep the value in memory only.
    store.sync();
    EXPECT_EQ(store.problem(), path.string() + " is a named pipe, not a regular file");
    EXPECT_EQ(store.string(SettingsKey::appearance), "dark");
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::fifo);

    // With the pipe gone the path holds nothing, which the store may write to again.
    fs::remove(path);
    // This set writes everything held since the swap, "dark" included, and clears the problem.
    store.setBoolean(SettingsKey::showIsland, true);
    EXPECT_EQ(store.problem(), std::nullopt);
    PreferenceStore reopened(file());
    EXPECT_EQ(reopened.string(SettingsKey::appearance), "dark");
    EXPECT_TRUE(reopened.boolean(SettingsKey::showIsland, false));
}

TEST_F(PreferenceStoreTest, DefaultFileLivesUnderConfig) {
    // Only the ending is checked, since the home folder differs from machine to machine.
    EXPECT_TRUE(PreferenceStore::defaultFile().endsWith("/.config/Harkwell/Harkwell.conf"));
}

}  // namespace
}  // namespace harkwell
