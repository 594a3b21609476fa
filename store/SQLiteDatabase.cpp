#include "store/SQLiteDatabase.h"

#include <sqlite3.h>

#include "core/capture/Utf8.h"

namespace harkwell {

SQLiteError::SQLiteError(int32_t code, std::string message)
    : std::runtime_error("SQLite error " + std::to_string(code) + ": " + message),
      code(code),
      message(std::move(message)) {}

std::string SQLiteError::description() const {
    return "SQLite error " + std::to_string(code) + ": " + message;
}

bool SQLiteError::mayPass() const {
    // Extended codes (SQLITE_IOERR_READ, SQLITE_BUSY_SNAPSHOT...) share their primary code's low byte.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR || primary == SQLITE_FULL;
}

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
static_assert(kOpenFlags == 0x10006);

std::string connectionMessage(sqlite3* db) {
    if (db == nullptr) return "database connection is closed";
    const char* text = sqlite3_errmsg(db);
    return text != nullptr ? std::string(text) : std::string("unknown");
}

}  // namespace

// --- Statement ---------------------------------------------------------------

SQLiteDatabase::Statement::Statement(sqlite3_stmt* handle, sqlite3* db, std::string sql, Recycler recycler)
    : handle_(handle), db_(db), sql_(std::move(sql)), recycler_(recycler) {}

SQLiteDatabase::Statement::Statement(Statement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      db_(other.db_),
      sql_(std::move(other.sql_)),
      recycler_(std::move(other.recycler_)) {}

SQLiteDatabase::Statement& SQLiteDatabase::Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, nullptr);
        db_ = other.db_;
        sql_ = std::move(other.sql_);
        recycler_ = std::move(other.recycler_);
    }
    return *this;
}

SQLiteDatabase::Statement::~Statement() { release(); }

void SQLiteDatabase::Statement::release() noexcept {
    if (handle_ == nullptr) return;
    if (auto cache = recycler_.lock()) {
        sqlite3_reset(handle_);
        sqlite3_clear_bindings(handle_);
        try {
            cache->emplace(std::move(sql_), handle_);
            handle_ = nullptr;
            return;
        } catch (...) {
            // Out of memory: finalize instead.
        }
    }
    sqlite3_finalize(handle_);
    handle_ = nullptr;
}

SQLiteDatabase::Statement& SQLiteDatabase::Statement::bind(const std::vector<Value>& values) {
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
    int index = 1;
    for (const Value& value : values) {
        if (auto integer = value.asInteger()) {
            sqlite3_bind_int64(handle_, index, *integer);
        } else if (auto real = value.asReal()) {
            sqlite3_bind_double(handle_, index, *real);
        } else if (auto text = value.asText()) {
            // Length -1: the text ends at its first NUL, as a C string would.
            sqlite3_bind_text(handle_, index, text->c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(handle_, index);
        }
        ++index;
    }
    return *this;
}

int SQLiteDatabase::Statement::step() { return sqlite3_step(handle_); }

std::vector<SQLiteDatabase::Row> SQLiteDatabase::Statement::rows() {
    std::vector<Row> result;
    while (true) {
        int rc = sqlite3_step(handle_);
        if (rc == SQLITE_ROW) {
            int count = sqlite3_column_count(handle_);
            Row row;
            row.values.reserve(static_cast<size_t>(count));
            for (int column = 0; column < count; ++column) {
                switch (sqlite3_column_type(handle_, column)) {
                case SQLITE_INTEGER:
                    row.values.push_back(Value::integer(sqlite3_column_int64(handle_, column)));
                    break;
                case SQLITE_FLOAT:
                    row.values.push_back(Value::real(sqlite3_column_double(handle_, column)));
                    break;
                case SQLITE_TEXT: {
                    auto text = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
                    row.values.push_back(Value::text(repairUtf8(text != nullptr ? text : "")));
                    break;
                }
                default:
                    row.values.push_back(Value::null());
                    break;
                }
            }
            result.push_back(std::move(row));
        } else if (rc == SQLITE_DONE) {
            return result;
        } else {
            throw SQLiteError(rc, connectionMessage(db_));
        }
    }
}

// --- Connection --------------------------------------------------------------

SQLiteDatabase::SQLiteDatabase(std::filesystem::path path) : path_(std::move(path)) {
    cache_ = std::make_shared<Statement::Recycler::element_type>();
    open();
}

SQLiteDatabase::~SQLiteDatabase() { close(); }

void SQLiteDatabase::open() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db != nullptr ? connectionMessage(db) : std::string("open failed");
        sqlite3_close(db);
        throw SQLiteError(SQLITE_CANTOPEN, message);
    }
    handle_ = db;
    sqlite3_busy_timeout(handle_, 2000);
    try {
        execute("PRAGMA journal_mode=WAL");
        // Spool files are deleted right after COMMIT returns, so the commit
        // must be on disk by then, not only in the write-ahead log's buffers.
        execute("PRAGMA synchronous=FULL");
        execute("PRAGMA foreign_keys=ON");
        // Every new event lands in a random page of the event-identifier
        // index; with SQLite's 2 MiB default a large store re-reads and
        // spills those pages on every pass. Pages are only taken as the
        // database grows.
        execute("PRAGMA cache_size=-32768");
    } catch (...) {
        close();
        throw;
    }
}

void SQLiteDatabase::clearCache() noexcept {
    if (!cache_) return;
    for (auto& entry : *cache_) sqlite3_finalize(entry.second);
    cache_->clear();
}

void SQLiteDatabase::close() noexcept {
    clearCache();
    // Statements still held elsewhere must not return to a cache of a closed
    // connection: a fresh cache object makes their weak references expire.
    cache_ = std::make_shared<Statement::Recycler::element_type>();
    if (handle_ != nullptr) {
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
    }
}

sqlite3* SQLiteDatabase::requireHandle() {
    if (handle_ == nullptr) {
        // A reopen after a stuck rollback failed; try once more now.
        open();
    }
    return handle_;
}

void SQLiteDatabase::execute(const std::string& sql) {
    sqlite3* db = requireHandle();
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? std::string(error) : std::string("unknown");
        sqlite3_free(error);
        throw SQLiteError(sqlite3_errcode(db), message);
    }
}

SQLiteDatabase::Statement SQLiteDatabase::prepare(const std::string& sql) {
    sqlite3* db = requireHandle();
    if (cacheEnabled_) {
        auto found = cache_->find(sql);
        if (found != cache_->end()) {
            sqlite3_stmt* handle = found->second;
            cache_->erase(found);
            return Statement(handle, db, sql, cache_);
        }
    }
    sqlite3_stmt* handle = nullptr;
    int rc = cacheEnabled_
                 ? sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &handle, nullptr)
                 : sqlite3_prepare_v2(db, sql.c_str(), -1, &handle, nullptr);
    if (rc != SQLITE_OK || handle == nullptr) {
        sqlite3_finalize(handle);
        throw SQLiteError(sqlite3_errcode(db), connectionMessage(db));
    }
    return Statement(handle, db, cacheEnabled_ ? sql : std::string(),
                     cacheEnabled_ ? cache_ : Statement::Recycler());
}

int64_t SQLiteDatabase::changes() const {
    return handle_ != nullptr ? sqlite3_changes64(handle_) : 0;
}

int64_t SQLiteDatabase::lastInsertRowID() const {
    return handle_ != nullptr ? sqlite3_last_insert_rowid(handle_) : 0;
}

void SQLiteDatabase::begin() { execute("BEGIN IMMEDIATE"); }

void SQLiteDatabase::commit() { execute("COMMIT"); }

void SQLiteDatabase::rollbackAfterFailure() noexcept {
    if (handle_ == nullptr) return;
    try {
        execute("ROLLBACK");
    } catch (...) {
        // The first error is the one the caller reports.
    }
    if (handle_ != nullptr && sqlite3_get_autocommit(handle_) == 0) {
        // Still inside the transaction: closing the connection rolls it back
        // and releases the write lock; a fresh connection takes its place.
        close();
        try {
            open();
        } catch (...) {
            // Retried on the next use; until then every call throws.
        }
    }
}

int SQLiteDatabase::checkpoint(Checkpoint mode) noexcept {
    if (handle_ == nullptr) return SQLITE_MISUSE;
    const int sqliteMode = mode == Checkpoint::passive ? SQLITE_CHECKPOINT_PASSIVE : SQLITE_CHECKPOINT_TRUNCATE;
    return sqlite3_wal_checkpoint_v2(handle_, "main", sqliteMode, nullptr, nullptr);
}

bool SQLiteDatabase::isAutocommit() const {
    return handle_ == nullptr || sqlite3_get_autocommit(handle_) != 0;
}

void SQLiteDatabase::setStatementCacheEnabled(bool enabled) {
    cacheEnabled_ = enabled;
    if (!enabled) {
        clearCache();
        // Statements out at this moment are finalized when released.
        cache_ = std::make_shared<Statement::Recycler::element_type>();
    }
}

}  // namespace harkwell
