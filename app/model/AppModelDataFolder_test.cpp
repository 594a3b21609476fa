// The model's store, data folder and logs folder when they are missing,
// refused, held by another program or changed under the running app.

#include "app/model/AppModel.h"
#include "app/model/Integrations.h"
#include "app/model/Navigation.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "app/model/AppTestSupport.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/model/SpoolMonitor.h"
#include "core/capture/SpoolDrainer.h"
#include "store/FullDiskTestSupport.h"
#include "store/SQLiteDatabase.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

TEST_F(AppModelTest, UnopenableStoreIsReportedAndEverythingElseRuns) {
    // A folder where the database file should be: SQLite cannot open it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(paths.databaseFile())));
    AppModel model(options({"harkwell", "--dev-section", "activity"}));
    ASSERT_TRUE(model.startupError());
    EXPECT_EQ(model.startupError()->rfind("Local event store could not be opened: ", 0), 0u) << *model.startupError();
    EXPECT_EQ(model.ingestion(), nullptr);
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    EXPECT_EQ(logCount("app: launch version=" + AppModel::appVersion() + " store=unavailable"), 1);
    EXPECT_EQ(recorder->countOf("hotKey:controlOptionK"), 1);
    EXPECT_TRUE(waitFor([&] { return recorder->detections == 1 && !model.integrations().isDetecting(); }));
    EXPECT_EQ(model.navigation().section(), SidebarSection::activity);
    ASSERT_NE(model.monitor(), nullptr);

    // Store work returns at once and changes nothing.
    bool done = false;
    model.ingestNow("poll", [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(model.isIngesting());
    EXPECT_FALSE(model.lastIngestionError());
    spool(hookEvent("s1", EventCategory::sessionStarted, currentDate()));
    model.settings().setRetentionDays(1);
    ASSERT_TRUE(testing::drainQueued(&model));
    EXPECT_TRUE(model.sessions().stored().empty());
    EXPECT_EQ(logCount("app: ingest"), 0);
}

TEST_F(AppModelTest, AStoreOfANewerVersionIsReportedAndLeftAlone) {
    {
        HarkwellPaths::ensureDirectory(paths.home);
        SQLiteDatabase db(paths.databaseFile());
        db.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                   "INSERT INTO meta VALUES ('schema_version', '7');");
    }
    spool(hookEvent("s1", EventCategory::sessionStarted, currentDate()));
    AppModel model(options());
    ASSERT_TRUE(model.startupError());
    EXPECT_EQ(*model.startupError(),
              "Local event store could not be opened: Harkwell.sqlite was written by a newer version of Harkwell "
              "(schema version 7; this version reads 1). It was left unchanged.");
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    EXPECT_EQ(SpoolDrainer(paths, 2.0).pendingSegmentCount(), 1);  // the spool waits for a store
}

// A store that cannot open at login for a reason that passes by itself
// opens at a later poll, and the events spooled meanwhile arrive then:
// another program (a sqlite3 shell, a backup tool) holds the database, or
// the disk is full until the user frees space.
TEST_F(AppModelTest, AStoreUnavailableAtStartUpOpensOnALaterPoll) {
    FullDisk disk;
    std::optional<SQLiteDatabase> holder;
    struct Case {
        std::string name;
        std::function<void()> hold;
        std::function<void()> release;
        std::string error;
    };
    const Case cases[] = {
        {"busy",
         [&] {
             {
                 AppModel first(options());
                 ASSERT_TRUE(waitFor([&] { return first.started(); }));
             }
             holder.emplace(paths.databaseFile());
             holder->execute("BEGIN IMMEDIATE");
         },
         [&] { holder->execute("COMMIT"); }, "SQLite error 5: database is locked"},
        // A first launch on a full disk: the new store's tables can't be written.
        {"disk full", [&] { disk.fill(); }, [&] { disk.free(); }, "SQLite error 13: database or disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(paths.home)).removeRecursively();
        c.hold();
        spool(hookEvent("s1", EventCategory::sessionStarted, currentDate()));
        QFile::remove(QString::fromStdString(paths.appLogFile()));

        AppModelOptions o = options();
        o.pollInterval = 100ms;
        AppModel model(std::move(o));
        ASSERT_TRUE(model.startupError());
        EXPECT_EQ(*model.startupError(), "Local event store could not be opened: " + c.error);
        EXPECT_EQ(logCount("app: launch version=" + AppModel::appVersion() + " store=unavailable"), 1);
        EXPECT_EQ(logCount("app: store unavailable, trying again on each poll: " + c.error), 1);
        ASSERT_TRUE(waitFor([&] { return model.started(); }));

        // Held still: a try ends without a store, and says nothing more.
        bool tried = false;
        model.ingestNow("poll", [&] { tried = true; });
        ASSERT_TRUE(waitFor([&] { return tried; }));
        EXPECT_EQ(model.ingestion(), nullptr);
        EXPECT_TRUE(model.sessions().stored().empty());
        EXPECT_EQ(logCount("app: store"), 1);

        QSignalSpy cleared(&model, &AppModel::startupErrorChanged);
        c.release();
        ASSERT_TRUE(waitFor(
            [&] { return model.sessions().stored().size() == 1 && model.sessions().storedEventCount() == 1; }));
        EXPECT_FALSE(model.startupError());
        EXPECT_GE(cleared.count(), 1);
        EXPECT_EQ(logCount("app: store opened on retry; until then: " + c.error), 1);
        EXPECT_EQ(logCount("app: ingest reason=poll segments=1 new=1"), 1);
        EXPECT_EQ(SpoolDrainer(paths, 2.0).pendingSegmentCount(), 0);
        holder.reset();
    }
}

// A store that cannot open for a reason that does not pass by itself is not
// tried again: the request returns at once, before any try could run.
TEST_F(AppModelTest, AStoreRefusedForGoodIsNotTriedAgain) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string error;  // the start of the text after "could not be opened: "
    };
    const Case cases[] = {
        {"newer schema",
         [&] {
             SQLiteDatabase db(paths.databaseFile());
             db.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                        "INSERT INTO meta VALUES ('schema_version', '7');");
         },
         "Harkwell.sqlite was written by a newer version of Harkwell"},
        {"not a database",
         [&] {
             QFile f(QString::fromStdString(paths.databaseFile()));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         },
         "SQLite error 26: file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(paths.home)).removeRecursively();
        HarkwellPaths::ensureDirectory(paths.home);
        c.prepare();
        spool(hookEvent("s1", EventCategory::sessionStarted, currentDate()));
        AppModel model(options());
        ASSERT_TRUE(model.startupError());
        EXPECT_EQ(model.startupError()->rfind("Local event store could not be opened: " + c.error, 0), 0u)
            << *model.startupError();
        ASSERT_TRUE(waitFor([&] { return model.started(); }));
        bool done = false;
        model.ingestNow("poll", [&] { done = true; });
        EXPECT_TRUE(done);
        EXPECT_FALSE(model.isIngesting());
        EXPECT_EQ(model.ingestion(), nullptr);
        // The launch line says only that there is no store; the next says why.
        EXPECT_EQ(logCount("app: store unavailable: " + c.error), 1);
        EXPECT_EQ(logCount("app: store"), 1);
        EXPECT_EQ(SpoolDrainer(paths, 2.0).pendingSegmentCount(), 1);
    }
}

// The user deletes the database while the app runs: the next pass stores
// its events in a new file at the path, and the lists show that store.
TEST_F(AppModelTest, ADatabaseDeletedWhileRunningIsCreatedAgainAndKeepsWhatFollows) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    spool(hookEvent("before", EventCategory::sessionStarted, currentDate()));
    QSignalSpy finished(&model, &AppModel::ingestionFinished);
    model.ingestNow("poll");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    ASSERT_EQ(model.sessions().stored().size(), 1u);

    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(QString::fromStdString(paths.databaseFile() + suffix));
    model.ingestNow("poll");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    EXPECT_TRUE(model.sessions().stored().empty()) << "the lists show the new, empty store";
    EXPECT_EQ(model.sessions().storedEventCount(), 0);

    spool(hookEvent("after", EventCategory::sessionStarted, currentDate()));
    model.ingestNow("poll");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 3; }));
    ASSERT_EQ(model.sessions().stored().size(), 1u);
    EXPECT_EQ(model.sessions().stored()[0].key.sessionID, "after");
    EXPECT_EQ(logCount("app: store reopened: Harkwell.sqlite was removed or replaced while the app ran"), 1);
    EXPECT_FALSE(model.lastIngestionError());
    SQLiteDatabase atPath(paths.databaseFile());
    EXPECT_EQ(atPath.prepare("SELECT session_id FROM events").rows(),
              (std::vector<SQLiteDatabase::Row>{{{SQLiteDatabase::Value::text("after")}}}));
}

// A copy of the database file alone, as a user backs a file up while the
// app runs, holds every event the app has stored: each write goes on into
// the file itself once its reply is on its way.
TEST_F(AppModelTest, ACopyOfTheDatabaseFileHoldsEveryStoredEvent) {
    AppModel model(options());
    ASSERT_TRUE(waitFor([&] { return model.started(); }));
    for (int i = 0; i < 5; ++i) spool(hookEvent("copied", EventCategory::promptSubmitted, currentDate()));
    QSignalSpy finished(&model, &AppModel::ingestionFinished);
    model.ingestNow("poll");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    ASSERT_EQ(model.sessions().storedEventCount(), 5);

    // Once the app has gone quiet, the file alone holds what was stored.
    const std::string copy = dir.filePath("copy.sqlite").toStdString();
    auto copiedCount = [&]() -> int64_t {
        std::filesystem::remove(copy);
        std::filesystem::copy_file(paths.databaseFile(), copy);
        try {
            SQLiteDatabase copied(copy);
            const auto rows = copied.prepare("SELECT COUNT(*) FROM events").rows();
            const int64_t* count = rows.at(0).values.at(0).asInteger();
            return count ? *count : -1;
        } catch (const SQLiteError&) {
            return -1;  // no tables yet in the file itself
        }
    };
    EXPECT_TRUE(waitFor([&] { return copiedCount() == 5; })) << copiedCount();
}

// The data folder and the spool must be this user's own and private: a loose
// one is closed, anything else is refused and the app says why.
TEST_F(AppModelTest, AFolderThatIsNotPrivateAndOursIsRefusedAndShown) {
    HarkwellPaths::ensureDirectory(paths.home);
    ::chmod(paths.home.c_str(), 0777);
    const std::string elsewhere = dir.filePath("elsewhere").toStdString();
    HarkwellPaths::ensureDirectory(elsewhere);
    ASSERT_EQ(::symlink(elsewhere.c_str(), paths.spoolDirectory().c_str()), 0);
    AppModel model(options());
    EXPECT_FALSE(model.startupError());
    EXPECT_EQ(QFile::permissions(QString::fromStdString(paths.home)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser);
    ASSERT_TRUE(waitFor([&] { return model.started() && !model.isIngesting(); }));
    const std::string refused =
        paths.spoolDirectory() + " is a symbolic link; Harkwell does not follow links in its data folder";
    ASSERT_TRUE(model.lastIngestionError());
    EXPECT_EQ(*model.lastIngestionError(), refused);
    EXPECT_GE(logCount("app: ingest failed: " + refused), 1);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "something was made through the link";
}

// The data folder, or its spool folder, removed while the app runs: the next
// poll makes the folder, the lock and the signal socket again, so a second
// launch finds this copy running and hands over to it (the two never drain
// into one store), and hook programs' signals reach it again.
TEST_F(AppModelTest, ARemovedDataOrSpoolFolderIsMadeAgainOnTheNextPoll) {
    namespace fs = std::filesystem;
    const std::string cases[] = {paths.home, paths.spoolDirectory()};
    for (const std::string& removed : cases) {
        SCOPED_TRACE(removed);
        fs::remove_all(paths.home);
        SingleInstance instance(paths);
        ASSERT_EQ(instance.outcome(), SingleInstance::Outcome::owner);
        AppModel model(holdingOptions(instance));
        ASSERT_TRUE(waitFor([&] { return model.started(); }));
        ASSERT_TRUE(model.monitor()->listening());
        spool(hookEvent("before", EventCategory::sessionStarted, currentDate()));
        ASSERT_TRUE(waitFor([&] { return model.sessions().storedEventCount() == 1; }));

        fs::remove_all(removed);
        ASSERT_TRUE(waitFor([&] {
            return fs::is_socket(paths.spoolSignalSocket()) && fs::is_regular_file(paths.appLockFile());
        }));
        EXPECT_EQ(fs::status(removed).permissions(), fs::perms::owner_all);
        EXPECT_EQ(SingleInstance(paths).outcome(), SingleInstance::Outcome::alreadyRunning);
        EXPECT_TRUE(SingleInstance::requestMainWindow(paths, 10s));
        EXPECT_TRUE(waitFor([&] { return logCount("app: second launch asked for the main window") == 1; }));
        EXPECT_TRUE(model.monitor()->listening());
        EXPECT_EQ(logCount("app: spool signal socket made again"), 1);
        EXPECT_EQ(logCount("app: data folder lock taken again"), removed == paths.home ? 1 : 0);

        spool(hookEvent("after", EventCategory::sessionStarted, currentDate()));
        ASSERT_TRUE(waitFor([&] {
            const auto& stored = model.sessions().stored();
            return std::any_of(stored.begin(), stored.end(),
                               [](const SessionSnapshot& s) { return s.key.sessionID == "after"; });
        }));
        EXPECT_EQ(recorder->countOf("quit"), 0);
    }
}

// Another copy took the data folder in the moment it was gone (it was
// launched before this copy's next poll): this copy stops storing and
// quits, so the two never overwrite each other's rows.
TEST_F(AppModelTest, ACopyThatLostItsDataFolderToAnotherStopsAndQuits) {
    namespace fs = std::filesystem;
    SingleInstance instance(paths);
    ASSERT_EQ(instance.outcome(), SingleInstance::Outcome::owner);
    AppModel model(holdingOptions(instance));
    ASSERT_TRUE(waitFor([&] { return model.started(); }));

    fs::remove_all(paths.home);
    SingleInstance other(paths);
    ASSERT_EQ(other.outcome(), SingleInstance::Outcome::owner);
    spool(hookEvent("theirs", EventCategory::sessionStarted, currentDate()));
    ASSERT_TRUE(waitFor([&] { return recorder->countOf("quit") == 1; }));
    EXPECT_EQ(logCount("app: another copy of Harkwell took over the data folder; this copy quits"), 1);

    bool done = false;
    model.ingestNow("poll", [&] { done = true; });
    EXPECT_TRUE(done);
    ASSERT_TRUE(drainQueued(&model));
    EXPECT_EQ(SpoolDrainer(paths, 2.0).pendingSegmentCount(), 1) << "the spool is the other copy's";
    EXPECT_FALSE(fs::exists(paths.databaseFile()));
    EXPECT_EQ(recorder->countOf("quit"), 1);
}

// A logs folder that is a link, or another user's, takes no log: the app
// says so where it can (standard error and the overview's error text), and
// a later poll clears the text once the folder is put right.
TEST_F(AppModelTest, ALogsFolderThatIsNotOursIsSaidWhereNoLogIsNeeded) {
    namespace fs = std::filesystem;
    const std::string elsewhere = dir.filePath("elsewhere").toStdString();
    struct Case {
        std::string name;
        std::function<void()> plant;
        std::string reason;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a link", [&] { fs::create_directory_symlink(elsewhere, paths.logsDirectory()); },
         paths.logsDirectory() + " is a symbolic link; Harkwell does not follow links in its data folder"},
        {"another user's folder",
         [&] {
             fs::create_directory(paths.logsDirectory());
             ASSERT_EQ(::chown(paths.logsDirectory().c_str(), 4242, 4242), 0);
         },
         paths.logsDirectory() + " belongs to another user (uid 4242); Harkwell uses only files and folders of its own",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
        fs::remove_all(paths.home);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        HarkwellPaths::ensureDirectory(paths.home);
        c.plant();

        AppModelOptions o = options();
        o.pollInterval = 100ms;
        AppModel model(std::move(o));
        ASSERT_TRUE(model.logFolderError());
        EXPECT_EQ(*model.logFolderError(), "Harkwell writes no log: " + c.reason);
        EXPECT_FALSE(model.startupError()) << "the store opens as usual";
        ASSERT_TRUE(waitFor([&] { return model.started(); }));
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "something was written through the link";

        QSignalSpy changed(&model, &AppModel::logFolderErrorChanged);
        fs::remove_all(paths.logsDirectory());
        ASSERT_TRUE(waitFor([&] { return !model.logFolderError(); }));
        EXPECT_EQ(changed.count(), 1);
        model.appendLog("app: written");
        EXPECT_EQ(logCount("app: written"), 1);
    }
}

// Another user's data folder: the store is never opened there.
TEST_F(AppModelTest, ADataFolderOfAnotherUserIsRefusedAndShown) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    HarkwellPaths::ensureDirectory(paths.home);
    ASSERT_EQ(::chown(paths.home.c_str(), 4242, 4242), 0);
    AppModel model(options());
    ASSERT_TRUE(model.startupError());
    EXPECT_EQ(*model.startupError(), "Local event store could not be opened: " + paths.home +
                                         " belongs to another user (uid 4242); Harkwell uses only files and folders "
                                         "of its own");
}

}  // namespace
}  // namespace harkwell
