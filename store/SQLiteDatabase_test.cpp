/*
 * Tests of the SQLite wrapper, each on a fresh database file in its own temporary folder. They run
 * SQL through execute, prepare, bind and rows and read results back through firstRow. They check
 * the connection settings applied on open, the codes and messages carried by SQLiteError, how
 * values and text round-trip, transactions with rollback after failure, the busy timeout on a held
 * write lock, and the statement cache's reuse and release rules.
 */
#include "store/SQLiteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "store/StoreTestSupport.h"

namespace harkwell {
namespace {

using testing::TempFolder;
using Value = SQLiteDatabase::Value;

// Runs the query to its end and keeps only the first row; an empty vector stands for no rows, so a
// comparison with a one-value vector fails instead of indexing past the end.
std::vector<Value> firstRow(SQLiteDatabase& db, const std::string& sql) {
    auto rows = db.prepare(sql).rows();
    if (rows.empty()) return {};
    return rows[0].values;
}

TEST(SQLiteDatabase, OpensWithTheFixedConnectionSettings) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    // journal_mode reads back as the text "wal"; cache_size is negative because SQLite takes a
    // negative value as KiB, so -32768 means 32768 KiB, the 32 MiB the header promises.
    EXPECT_EQ(firstRow(db, "PRAGMA journal_mode"), std::vector<Value>{Value::text("wal")});
    // 2 = FULL: a commit is on disk before COMMIT returns.
    EXPECT_EQ(firstRow(db, "PRAGMA synchronous"), std::vector<Value>{Value::integer(2)});
    EXPECT_EQ(firstRow(db, "PRAGMA foreign_keys"), std::vector<Value>{Value::integer(1)});
    EXPECT_EQ(firstRow(db, "PRAGMA busy_timeout"), std::vector<Value>{Value::integer(2000)});
    EXPECT_EQ(firstRow(db, "PRAGMA cache_size"), std::vector<Value>{Value::integer(-32768)});
    EXPECT_TRUE(std::filesystem::exists(dir / "a.sqlite"));
}

TEST(SQLiteDatabase, FailedOpenReportsCode14) {
    TempFolder dir;
    try {
        // The missing parent folders make the open fail even with the create flag; the constructor
        // reports code 14 whatever SQLite returned, with the connection's message or "open
        // failed", so the message is never empty.
        SQLiteDatabase db(dir / "missing/folder/a.sqlite");
        FAIL() << "opened";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code, 14);
        EXPECT_EQ(error.description(), "SQLite error 14: " + error.message);
        EXPECT_FALSE(error.message.empty());
    }
    EXPECT_EQ(SQLiteError(14, "open failed").description(), "SQLite error 14: open failed");
    // what() and description() build the same text from code and message.
    EXPECT_STREQ(SQLiteError(5, "database is locked").what(), "SQLite error 5: database is locked");
}

TEST(SQLiteDatabase, ExecuteAndPrepareErrorsCarryTheConnectionsCodeAndMessage) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    try {
        // sqlite3_exec runs the statements in order and stops at the first failure, so table t is
        // created before the INSERT fails; the code comes from sqlite3_errcode after the call.
        db.execute("CREATE TABLE t (x INTEGER); INSERT INTO nope VALUES (1)");
        FAIL();
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code, SQLITE_ERROR);
        EXPECT_EQ(error.message, "no such table: nope");
    }
    // The first statement of the text ran; the connection stays usable.
    db.execute("INSERT INTO t VALUES (7)");
    EXPECT_EQ(firstRow(db, "SELECT x FROM t"), std::vector<Value>{Value::integer(7)});

    // Text with no statement compiles to a null handle with SQLITE_OK; prepare's null-handle check
    // turns that into an SQLiteError too.
    for (const char* text : {"", "   ", "-- only a comment"}) {
        EXPECT_THROW(db.prepare(text), SQLiteError) << text;
    }
    try {
        db.prepare("SELEC 1");
        FAIL();
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code, SQLITE_ERROR);
        EXPECT_NE(error.message.find("syntax error"), std::string::npos);
    }

    db.execute("CREATE TABLE u (k TEXT PRIMARY KEY)");
    db.execute("INSERT INTO u VALUES ('a')");
    try {
        // The UNIQUE violation appears only when the statement steps, inside rows(), which throws
        // with the step's result code and the connection's message.
        db.prepare("INSERT INTO u VALUES (?)").bind({Value::text("a")}).rows();
        FAIL();
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code, SQLITE_CONSTRAINT);
        EXPECT_NE(error.message.find("UNIQUE"), std::string::npos);
    }
}

TEST(SQLiteDatabase, ValuesKeepTheirTypesAndBlobsReadAsNull) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    db.execute("CREATE TABLE v (a, b, c, d, e, f)");
    // The blob literal x'00ff' is written by the SQL itself, since Value has no blob case; rows()
    // maps a blob column to null through its default branch.
    db.prepare("INSERT INTO v VALUES (?, ?, ?, ?, x'00ff', ?)")
        .bind({Value::integer(1), Value::real(1.0), Value::text("héllo"), Value::null(),
               Value::integer(INT64_MIN)})
        .rows();
    auto row = firstRow(db, "SELECT a, b, c, d, e, f FROM v");
    EXPECT_EQ(row, (std::vector<Value>{Value::integer(1), Value::real(1.0), Value::text("héllo"), Value::null(),
                                       Value::null(), Value::integer(INT64_MIN)}));
    // The values hold different variant alternatives, so the defaulted == sees them as unequal
    // even though 1 == 1.0 numerically.
    EXPECT_NE(row[0], row[1]);  // 1 and 1.0 are different values
    // The defaulted == compares the stored doubles, and NaN never equals NaN.
    EXPECT_NE(Value::real(std::nan("")), Value::real(std::nan("")));
}

TEST(SQLiteDatabase, TextIsBoundUpToItsFirstNulAndReadAsRepairedUtf8) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    db.execute("CREATE TABLE t (x TEXT)");
    // bind passes length -1, so the five bytes are stored as "ab" and length(x) is 2.
    db.prepare("INSERT INTO t VALUES (?)").bind({Value::text(std::string("ab\0cd", 5))}).rows();
    EXPECT_EQ(firstRow(db, "SELECT x, length(x) FROM t"),
              (std::vector<Value>{Value::text("ab"), Value::integer(2)}));

    // The cast stores bytes that are not valid UTF-8; rows() runs them through repairUtf8, and the
    // expected text shows each bad sequence replaced by U+FFFD (EF BF BD).
    db.execute("DELETE FROM t; INSERT INTO t VALUES (CAST(x'61ff62e282' AS TEXT))");
    EXPECT_EQ(firstRow(db, "SELECT x FROM t"), std::vector<Value>{Value::text("a\xEF\xBF\xBD" "b\xEF\xBF\xBD")});
}

TEST(SQLiteDatabase, RowsRunsWritesAndBindResetsTheStatement) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    db.execute("CREATE TABLE t (x INTEGER)");
    auto insert = db.prepare("INSERT INTO t VALUES (?)");
    // An INSERT yields no rows, only SQLITE_DONE; changes() is read after the statement has
    // finished.
    EXPECT_TRUE(insert.bind({Value::integer(1)}).rows().empty());
    EXPECT_EQ(db.changes(), 1);
    EXPECT_TRUE(insert.bind({Value::integer(2)}).rows().empty());
    // Fewer values than parameters: the rest are null, not the old values.
    EXPECT_TRUE(insert.bind({}).rows().empty());
    auto rows = db.prepare("SELECT x FROM t ORDER BY rowid").rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].values[0], Value::integer(1));
    EXPECT_EQ(rows[1].values[0], Value::integer(2));
    EXPECT_EQ(rows[2].values[0], Value::null());

    auto select = db.prepare("SELECT x FROM t WHERE x = ?");
    EXPECT_EQ(select.bind({Value::integer(2)}).rows().size(), 1u);
    // The second run goes through bind's reset, so the finished statement runs again and finds the
    // same single row.
    EXPECT_EQ(select.bind({Value::integer(2)}).rows().size(), 1u);
}

TEST(SQLiteDatabase, TransactionCommitsOrRollsBackWithTheFirstError) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    db.execute("CREATE TABLE t (x INTEGER)");

    // transaction returns the body's result only after COMMIT succeeded.
    int value = db.transaction([&] {
        db.execute("INSERT INTO t VALUES (1)");
        return 42;
    });
    EXPECT_EQ(value, 42);

    // The body's exception passes through unchanged after rollbackAfterFailure, so the insert of 2
    // is undone and the count stays 1.
    EXPECT_THROW(db.transaction([&] {
        db.execute("INSERT INTO t VALUES (2)");
        throw std::logic_error("body failed");
    }),
                 std::logic_error);
    EXPECT_TRUE(db.isAutocommit());
    EXPECT_EQ(firstRow(db, "SELECT COUNT(*) FROM t"), std::vector<Value>{Value::integer(1)});

    // A deferred foreign key fails only at COMMIT; the commit's error wins and
    // the transaction is rolled back.
    db.execute(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    try {
        db.transaction([&] {
            db.execute("INSERT INTO child VALUES (99)");
            return 1;
        });
        FAIL();
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code, SQLITE_CONSTRAINT);
    }
    // The failed COMMIT leaves the connection outside any transaction and the child row rolled
    // back.
    EXPECT_TRUE(db.isAutocommit());
    EXPECT_EQ(firstRow(db, "SELECT COUNT(*) FROM child"), std::vector<Value>{Value::integer(0)});
}

// Denies only ROLLBACK statements, so the wrapper's rollback fails while every other statement
// still runs.
int denyRollback(void*, int action, const char* detail, const char*, const char*, const char*) {
    if (action == SQLITE_TRANSACTION && detail != nullptr && std::strcmp(detail, "ROLLBACK") == 0) {
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

TEST(SQLiteDatabase, AFailedRollbackReopensTheConnectionInsteadOfKeepingTheWriteLock) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    db.execute("CREATE TABLE t (x INTEGER)");
    db.execute("INSERT INTO t VALUES (1)");
    sqlite3_set_authorizer(db.rawHandle(), denyRollback, nullptr);

    // The exec's BEGIN runs and its ROLLBACK is denied, leaving a transaction open; the explicit
    // COMMIT ends it so the test starts outside a transaction.
    EXPECT_THROW(db.execute("BEGIN; ROLLBACK"), SQLiteError);  // the authorizer really blocks it
    db.execute("COMMIT");

    try {
        db.transaction([&] {
            db.execute("INSERT INTO t VALUES (2)");
            throw std::runtime_error("body failed");
        });
        FAIL();
    } catch (const SQLiteError&) {
        FAIL() << "the rollback's error replaced the body's";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "body failed");
    }
    // The denied ROLLBACK left autocommit off, so rollbackAfterFailure closed and reopened the
    // connection; the new handle has no authorizer attached.
    EXPECT_TRUE(db.isAutocommit());

    // Another connection can take the write lock at once: nothing is held.
    SQLiteDatabase other(dir / "a.sqlite");
    // With the write lock still held by the old handle, this would wait the 2000 ms busy timeout
    // and throw.
    other.execute("BEGIN IMMEDIATE");
    other.execute("ROLLBACK");

    // The half-done insert is gone and the connection works with its settings.
    EXPECT_EQ(firstRow(db, "SELECT COUNT(*) FROM t"), std::vector<Value>{Value::integer(1)});
    EXPECT_EQ(firstRow(db, "PRAGMA synchronous"), std::vector<Value>{Value::integer(2)});
    db.transaction([&] { db.execute("INSERT INTO t VALUES (3)"); });
    EXPECT_EQ(firstRow(db, "SELECT COUNT(*) FROM t"), std::vector<Value>{Value::integer(2)});
}

TEST(SQLiteDatabase, BeginImmediateWaitsForTheBusyTimeoutThenFails) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    SQLiteDatabase other(dir / "a.sqlite");
    other.execute("BEGIN IMMEDIATE");
    try {
        // other holds the write lock, so BEGIN IMMEDIATE retries for the busy timeout and fails;
        // begin() is called outside transaction's try block, so no rollback runs.
        db.transaction([] {});
        FAIL();
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code, SQLITE_BUSY);
    }
    other.execute("ROLLBACK");
    db.transaction([] {});
}

TEST(SQLiteDatabase, StatementCacheReusesCompiledStatementsOnlyWhenFree) {
    TempFolder dir;
    SQLiteDatabase db(dir / "a.sqlite");
    db.setStatementCacheEnabled(true);
    db.execute("CREATE TABLE t (x INTEGER)");
    sqlite3_stmt* first = nullptr;
    {
        // Leaving this scope releases the statement, which is reset, cleared and put back in the
        // cache under its SQL text.
        auto s = db.prepare("INSERT INTO t VALUES (?)");
        first = s.handle();
        s.bind({Value::integer(1)}).rows();
    }
    {
        auto again = db.prepare("INSERT INTO t VALUES (?)");
        EXPECT_EQ(again.handle(), first);
        // The cached handle is out with again, so this one is compiled fresh; both return to the
        // multimap under the same key when the scope ends.
        auto concurrent = db.prepare("INSERT INTO t VALUES (?)");
        EXPECT_NE(concurrent.handle(), first);
        // A reused statement starts from a reset with no bindings left over.
        again.rows();
        concurrent.bind({Value::integer(3)}).rows();
    }
    auto rows = db.prepare("SELECT x FROM t ORDER BY rowid").rows();
    ASSERT_EQ(rows.size(), 3u);
    // Row two comes from again.rows() with no bindings, so its value is null.
    EXPECT_EQ(rows[1].values[0], Value::null());
    EXPECT_EQ(rows[2].values[0], Value::integer(3));

    // A statement still held when the cache is switched off is finalized, not recycled.
    auto held = db.prepare("SELECT x FROM t");
    db.setStatementCacheEnabled(false);
    // The held handle stays compiled and usable; only its way back to the replaced cache is gone,
    // because its weak reference has expired.
    EXPECT_EQ(held.rows().size(), 3u);
}

}  // namespace
}  // namespace harkwell
