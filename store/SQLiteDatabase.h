#pragma once
// A thin layer over one SQLite connection: fixed connection settings, SQL text,
// statements with positional parameters, rows of tagged values, immediate
// transactions, and one error type for every SQLite failure.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace harkwell {

// Every SQLite failure: SQLite's result code and its message.
class SQLiteError : public std::runtime_error {
public:
    SQLiteError(int32_t code, std::string message);

    int32_t code;
    std::string message;

    // "SQLite error <code>: <message>", what the app shows and logs.
    std::string description() const;
    // Busy, locked, an I/O error or a full disk: another program holds the
    // file, the disk failed for a moment or the user frees space; the same
    // work may succeed later. Damage or a file that is no database do not
    // pass by themselves.
    bool mayPass() const;
};

class SQLiteDatabase {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };

    // One bound or read value. There is no blob case: a blob reads as null.
    struct Value {
        std::variant<int64_t, double, std::string, Null> storage = Null{};

        static Value integer(int64_t value) { return Value{value}; }
        static Value real(double value) { return Value{value}; }
        static Value text(std::string value) { return Value{std::move(value)}; }
        static Value null() { return Value{Null{}}; }

        const int64_t* asInteger() const { return std::get_if<int64_t>(&storage); }
        const double* asReal() const { return std::get_if<double>(&storage); }
        const std::string* asText() const { return std::get_if<std::string>(&storage); }
        bool isNull() const { return std::holds_alternative<Null>(storage); }

        bool operator==(const Value&) const = default;
    };

    struct Row {
        std::vector<Value> values;
        bool operator==(const Row&) const = default;
    };

    class Statement {
    public:
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&& other) noexcept;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        ~Statement();

        // Resets the statement, clears its bindings and binds `values` to
        // parameters 1, 2, ... in order. Never throws.
        Statement& bind(const std::vector<Value>& values);
        // Runs the statement to its end and collects every row.
        std::vector<Row> rows();
        // One raw step; the caller reads the result code (100 row, 101 done).
        int step();

        sqlite3_stmt* handle() const { return handle_; }
        sqlite3* db() const { return db_; }

    private:
        friend class SQLiteDatabase;
        using Recycler = std::shared_ptr<std::unordered_multimap<std::string, sqlite3_stmt*>>;
        Statement(sqlite3_stmt* handle, sqlite3* db, std::string sql, Recycler recycler);
        void release() noexcept;

        sqlite3_stmt* handle_ = nullptr;
        sqlite3* db_ = nullptr;
        std::string sql_;
        // When set, the compiled statement goes back to the connection's cache
        // instead of being finalized.
        std::weak_ptr<std::unordered_multimap<std::string, sqlite3_stmt*>> recycler_;
    };

    // Opens (creating if needed) the database file at `path` read-write in
    // serialized mode, with a 2000 ms busy timeout, WAL journal, full
    // synchronous commits, foreign keys on and a 32 MiB page cache. Every
    // failed open throws code 14.
    explicit SQLiteDatabase(std::filesystem::path path);
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;
    ~SQLiteDatabase();

    // Runs SQL text, which may hold several statements; collects no rows.
    void execute(const std::string& sql);
    // Compiles the first statement of `sql`. With the statement cache on, a
    // statement compiled before for the same text is reused.
    Statement prepare(const std::string& sql);
    // The connection's change count of the last finished write statement.
    int64_t changes() const;
    // The rowid of the connection's latest successful INSERT.
    int64_t lastInsertRowID() const;

    // Runs `body` inside "BEGIN IMMEDIATE" ... "COMMIT". On a failure of the
    // body or the commit it rolls back and rethrows the first error.
    template <class Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body&> {
        begin();
        using Result = std::invoke_result_t<Body&>;
        if constexpr (std::is_void_v<Result>) {
            try {
                body();
                commit();
            } catch (...) {
                rollbackAfterFailure();
                throw;
            }
        } else {
            try {
                Result result = body();
                commit();
                return result;
            } catch (...) {
                rollbackAfterFailure();
                throw;
            }
        }
    }

    void begin();   // "BEGIN IMMEDIATE"
    void commit();  // "COMMIT"
    // "ROLLBACK", its error dropped. If the connection is still inside a
    // transaction afterwards, it is closed and opened again, so a rollback
    // that could not run never leaves the write lock held or the next
    // "BEGIN" failing.
    void rollbackAfterFailure() noexcept;

    // Copies the pages of the write-ahead log into the database file.
    // passive: what no reader still needs, at once, never waiting.
    // complete: every page, waiting up to the busy time-out for readers of
    // older ones, and then empties the log.
    // SQLite's result; for complete, SQLITE_OK means the file holds everything.
    enum class Checkpoint { passive, complete };
    int checkpoint(Checkpoint mode) noexcept;

    // Whether the connection is outside any transaction.
    bool isAutocommit() const;

    // Keeps compiled statements for reuse by their SQL text (off by default).
    void setStatementCacheEnabled(bool enabled);

    const std::filesystem::path& path() const { return path_; }
    // The raw connection, for tests that need SQLite facilities this layer
    // does not wrap; null only after a reopen failed.
    sqlite3* rawHandle() const { return handle_; }

private:
    void open();
    void close() noexcept;
    sqlite3* requireHandle();
    void clearCache() noexcept;

    std::filesystem::path path_;
    sqlite3* handle_ = nullptr;
    bool cacheEnabled_ = false;
    Statement::Recycler cache_;
};

}  // namespace harkwell
