#include "store/EventStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/capture/EventCoding.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/Utf8.h"

namespace harkwell {

namespace {

using Value = SQLiteDatabase::Value;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS events (\n"
    "    seq INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    id TEXT NOT NULL UNIQUE,\n"
    "    provider TEXT NOT NULL,\n"
    "    session_id TEXT,\n"
    "    observed_at REAL NOT NULL,\n"
    "    ingested_at REAL NOT NULL,\n"
    "    effect TEXT NOT NULL,\n"
    "    status_after TEXT,\n"
    "    event_json TEXT NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS events_by_session ON events(provider, session_id, observed_at);\n"
    "CREATE INDEX IF NOT EXISTS events_by_time ON events(observed_at);\n"
    "CREATE TABLE IF NOT EXISTS sessions (\n"
    "    storage_id TEXT PRIMARY KEY,\n"
    "    provider TEXT NOT NULL,\n"
    "    session_id TEXT NOT NULL,\n"
    "    last_seen_at REAL NOT NULL,\n"
    "    snapshot_json TEXT NOT NULL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS notification_log (\n"
    "    dedupe_key TEXT PRIMARY KEY,\n"
    "    delivered_at REAL NOT NULL\n"
    ");\n";

Value text(std::string_view value) { return Value::text(std::string(value)); }
Value optionalText(const std::optional<std::string>& value) {
    return value ? Value::text(*value) : Value::null();
}
Value real(Date date) { return Value::real(unixSeconds(date)); }

// Stored times come from millisecond dates, so the nearest millisecond is the
// exact original; flooring could lose one to the binary fraction.
Date storedDate(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e12) return dateFromUnixSeconds(seconds);
    return Date{std::chrono::milliseconds{std::llround(seconds * 1000.0)}};
}

std::optional<double> number(const Value& value) {
    if (auto r = value.asReal()) return *r;
    if (auto i = value.asInteger()) return static_cast<double>(*i);
    return std::nullopt;
}

// Creates the file 0600 if it is missing, so it is never briefly readable by
// others, and narrows an existing file we may write to 0600. A file we cannot
// open for writing keeps its mode: a user who made it read-only meant it, and
// SQLite's own open reports what it can do with it. O_NONBLOCK: something
// other than a file at the path must not hold the open.
void prepareDatabaseFile(const std::string& url) {
    int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) fd = ::open(url.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, 0600);
    ::close(fd);
}

// Where the open file `id` now lies: the name of a descriptor of this
// process on it (SQLite's own, for the database), or nothing when it has no
// name left (deleted) or no descriptor reaches it.
std::optional<std::string> openPathOf(const FileID& id) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{}) continue;
        if (FileID::of(fd) != id) continue;
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
        if (linkError || target.empty() || target.front() != '/' || target.ends_with(" (deleted)")) continue;
        return target;
    }
    return std::nullopt;
}

// rename(2) that never replaces what is at `to`; false when it did not move.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a new link fails where a name exists.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// The schema version this build writes and reads.
constexpr int64_t kSchemaVersion = 1;

// The version a database says it has, when it says so with a whole number.
std::optional<int64_t> storedSchemaVersion(SQLiteDatabase& db) {
    if (db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'").rows().empty()) {
        return std::nullopt;
    }
    auto rows = db.prepare("SELECT value FROM meta WHERE key = 'schema_version'").rows();
    if (rows.empty() || rows[0].values.empty()) return std::nullopt;
    if (auto number = rows[0].values[0].asInteger()) return *number;
    const std::string* text = rows[0].values[0].asText();
    if (text == nullptr || text->empty() || text->size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

EventStore::EventStore(const std::string& url) : url_(url) {
    auto parent = std::filesystem::path(url).parent_path();
    if (!parent.empty()) HarkwellPaths::ensureDirectory(parent.string());
    prepareDatabaseFile(url);
    db_ = std::make_unique<SQLiteDatabase>(url);
    // A newer Harkwell may have added required columns; writing rows of our
    // shape into its tables would lose them. Leave such a store alone.
    if (auto version = storedSchemaVersion(*db_); version && *version > kSchemaVersion) {
        throw EventStoreError::newerSchema(std::filesystem::path(url).filename().string(), *version, kSchemaVersion);
    }
    // A pass runs the same handful of statements for every event; compiling
    // them anew each time cost more than running them.
    db_->setStatementCacheEnabled(true);
    db_->execute(kSchema);
    auto statement = db_->prepare("INSERT OR IGNORE INTO meta (key, value) VALUES ('schema_version', ?)");
    statement.bind({text(std::to_string(kSchemaVersion))});
    stepWrite(statement);
    file_ = FileID::of(url);
    rememberJournalFiles();
}

SQLiteDatabase& EventStore::db() {
    if (!db_) throw EventStoreError::closed(std::filesystem::path(url_).filename().string());
    return *db_;
}

bool EventStore::isFileAtPath() const {
    if (!db_ || db_->rawHandle() == nullptr) return false;
    // SQLite's own look: a descriptor of ours on the file would drop SQLite's
    // POSIX locks on it whenever it closed.
    int moved = 0;
    if (sqlite3_file_control(db_->rawHandle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return true;
    if (moved != 0) return false;
    rememberJournalFiles();
    return true;
}

void EventStore::rememberJournalFiles() const {
    if (auto id = FileID::of(url_ + "-wal")) wal_ = id;
    if (auto id = FileID::of(url_ + "-shm")) shm_ = id;
}

EventStore::~EventStore() { close(); }

EventStore::Departure EventStore::close(bool holdUnmerged) noexcept {
    departedLog_.clear();
    if (!db_) return Departure::atPath;
    // Without a connection (a reopen after a stuck rollback failed) SQLite
    // has closed the file already, and whatever log it left is not ours to
    // move or drop.
    if (db_->rawHandle() == nullptr || isFileAtPath()) {
        db_.reset();
        wal_.reset();
        shm_.reset();
        return Departure::atPath;
    }
    // The connection's descriptor still reaches the file where it went (a
    // moved file keeps its events this way; a deleted one costs a write).
    Departure departure = Departure::merged;
    if (db_->checkpoint(SQLiteDatabase::Checkpoint::complete) != SQLITE_OK) {
        const std::optional<std::string> movedTo = file_ ? openPathOf(*file_) : std::nullopt;
        if (!movedTo) {
            departure = Departure::removedWithFile;
        } else if (moveJournalFiles(*movedTo + "-wal", *movedTo + "-shm")) {
            departure = Departure::logBeside;
        } else if (holdUnmerged) {
            return Departure::held;
        } else {
            // SQLite reads no log under this name, and nothing removes it.
            const auto stamp = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            departure = moveJournalFiles(url_ + "-wal.unmerged-" + std::to_string(stamp.count()), "")
                            ? Departure::setAside
                            // Left at the path, the log would be read into
                            // whatever store opens there next.
                            : Departure::removedWithFile;
        }
    }
    // A moved file is not SQLite's to checkpoint or to clear on close, so a
    // log moved beside it stays there.
    db_.reset();
    if (departure == Departure::merged || departure == Departure::removedWithFile) removeJournalFiles();
    wal_.reset();
    shm_.reset();
    return departure;
}

void EventStore::removeJournalFiles() noexcept {
    // Only files that are still the very ones this connection used: a file
    // put there since belongs to someone else.
    for (auto [suffix, id] : {std::pair{"-wal", wal_}, std::pair{"-shm", shm_}}) {
        const std::string name = url_ + suffix;
        if (id && id->isAt(name)) ::unlink(name.c_str());
    }
}

bool EventStore::moveJournalFiles(const std::string& walTo, const std::string& shmTo) noexcept {
    const std::string wal = url_ + "-wal", shm = url_ + "-shm";
    if (!wal_ || !wal_->isAt(wal) || !renameWithoutReplacing(wal, walTo)) return false;
    departedLog_ = walTo;
    // The shared-memory index only mirrors the log; SQLite rebuilds it from
    // the log when it is missing. Left at the path, a reader still holding it
    // would make a new store there take its stale index for its own.
    if (shm_ && shm_->isAt(shm) && (shmTo.empty() || !renameWithoutReplacing(shm, shmTo))) ::unlink(shm.c_str());
    return true;
}

EventStoreError EventStoreError::newerSchema(const std::string& file, int64_t found, int64_t known) {
    return EventStoreError(file + " was written by a newer version of Harkwell (schema version " +
                           std::to_string(found) + "; this version reads " + std::to_string(known) +
                           "). It was left unchanged.");
}

EventStoreError EventStoreError::closed(const std::string& file) {
    return EventStoreError(file + " is closed: it was removed or replaced, and could not be opened again.");
}

EventStoreError EventStoreError::eventNotStored(const Uuid& eventID) {
    return EventStoreError("event " + eventID.string() +
                           " was not stored: the database refused the row. Nothing of this pass was kept.");
}

void EventStore::stepWrite(SQLiteDatabase::Statement& statement) {
    int rc = statement.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const char* message = sqlite3_errmsg(statement.db());
        throw SQLiteError(rc, message != nullptr ? message : "unknown");
    }
}

bool EventStore::contains(const Uuid& eventID) {
    auto statement = db().prepare("SELECT 1 FROM events WHERE id = ? LIMIT 1");
    return !statement.bind({text(eventID.string())}).rows().empty();
}

bool EventStore::insert(const AgentEvent& event, EventEffect effect, std::optional<SessionStatus> statusAfter,
                        Date ingestedAt) {
    std::string json = EventCoding::dump(EventCoding::encode(event));
    auto statement = db().prepare(
        "INSERT OR IGNORE INTO events (id, provider, session_id, observed_at, ingested_at, effect, status_after, "
        "event_json)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    statement.bind({
        text(event.id.string()),
        text(rawValue(event.provider)),
        optionalText(event.sessionID),
        real(event.observedAt),
        real(ingestedAt),
        text(rawValue(effect)),
        statusAfter ? text(rawValue(*statusAfter)) : Value::null(),
        Value::text(std::move(json)),
    });
    stepWrite(statement);
    return db().changes() > 0;
}

std::vector<StoredEvent> EventStore::events(const std::optional<SessionKey>& session, int64_t limit) {
    const std::string columns = "SELECT seq, effect, status_after, ingested_at, event_json";
    std::vector<SQLiteDatabase::Row> rows;
    if (session) {
        auto statement = db().prepare(columns +
                                      " FROM events WHERE provider = ? AND session_id = ?\n"
                                      "ORDER BY observed_at DESC, seq DESC LIMIT ?");
        rows = statement.bind({text(rawValue(session->provider)), text(session->sessionID), Value::integer(limit)})
                   .rows();
    } else {
        auto statement = db().prepare(columns + " FROM events ORDER BY observed_at DESC, seq DESC LIMIT ?");
        rows = statement.bind({Value::integer(limit)}).rows();
    }
    std::vector<StoredEvent> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.values.size() < 5) continue;
        auto seq = row.values[0].asInteger();
        auto effectText = row.values[1].asText();
        auto ingested = number(row.values[3]);
        auto json = row.values[4].asText();
        if (seq == nullptr || effectText == nullptr || !ingested || json == nullptr) continue;
        auto effect = enumFromRaw<EventEffect>(*effectText);
        if (!effect) continue;
        AgentEvent event;
        try {
            event = EventCoding::decodeEvent(nlohmann::json::parse(*json));
        } catch (const std::exception&) {
            continue;
        }
        std::optional<SessionStatus> status;
        if (auto statusText = row.values[2].asText()) status = enumFromRaw<SessionStatus>(*statusText);
        result.emplace_back(*seq, std::move(event), *effect, status, storedDate(*ingested));
    }
    return result;
}

int64_t EventStore::eventCount() {
    auto rows = db().prepare("SELECT COUNT(*) FROM events").rows();
    if (rows.empty() || rows[0].values.empty()) return 0;
    auto count = rows[0].values[0].asInteger();
    return count != nullptr ? *count : 0;
}

void EventStore::upsert(const SessionSnapshot& snapshot) {
    std::string json = EventCoding::encodeSnapshotText(snapshot);
    auto statement = db().prepare(
        "INSERT INTO sessions (storage_id, provider, session_id, last_seen_at, snapshot_json) VALUES (?, ?, ?, ?, "
        "?)\nON CONFLICT(storage_id) DO UPDATE SET last_seen_at = excluded.last_seen_at, snapshot_json = "
        "excluded.snapshot_json");
    statement.bind({
        text(snapshot.key.storageID()),
        text(rawValue(snapshot.key.provider)),
        text(snapshot.key.sessionID),
        real(snapshot.lastSeenAt),
        Value::text(std::move(json)),
    });
    stepWrite(statement);
}

std::vector<SessionSnapshot> EventStore::loadSessions() {
    auto rows = db().prepare("SELECT snapshot_json FROM sessions ORDER BY last_seen_at DESC").rows();
    std::vector<SessionSnapshot> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.values.empty()) continue;
        auto json = row.values[0].asText();
        if (json == nullptr) continue;
        try {
            result.push_back(EventCoding::decodeSnapshotText(*json));
        } catch (const std::exception&) {
            // A damaged row must not hide the others.
        }
    }
    return result;
}

void EventStore::deleteSessionRows(const SessionKey& key) {
    const std::string storageID = key.storageID();
    auto events = db().prepare("DELETE FROM events WHERE provider = ? AND session_id = ?");
    events.bind({text(rawValue(key.provider)), text(key.sessionID)});
    stepWrite(events);

    auto sessions = db().prepare("DELETE FROM sessions WHERE storage_id = ?");
    sessions.bind({text(storageID)});
    stepWrite(sessions);

    // A literal, case-sensitive prefix test: LIKE would treat "_" and "%" in a
    // session identifier as wildcards and ignore letter case, deleting other
    // sessions' delivery times.
    const std::string prefix = storageID + "|";
    auto log = db().prepare("DELETE FROM notification_log WHERE substr(dedupe_key, 1, length(?1)) = ?1");
    log.bind({text(prefix)});
    stepWrite(log);
}

void EventStore::deleteAllRows() { db().execute("DELETE FROM events; DELETE FROM sessions; DELETE FROM notification_log;"); }

int64_t EventStore::pruneRows(Date cutoff) {
    auto events = db().prepare("DELETE FROM events WHERE observed_at < ?");
    events.bind({real(cutoff)});
    stepWrite(events);
    int64_t deleted = db().changes();

    auto sessions = db().prepare("DELETE FROM sessions WHERE last_seen_at < ?");
    sessions.bind({real(cutoff)});
    stepWrite(sessions);

    auto log = db().prepare("DELETE FROM notification_log WHERE delivered_at < ?");
    log.bind({real(cutoff)});
    stepWrite(log);
    return deleted;
}

void EventStore::deleteSession(const SessionKey& key) {
    db().transaction([&] { deleteSessionRows(key); });
}

void EventStore::deleteAllHistory() {
    db().transaction([&] { deleteAllRows(); });
}

int64_t EventStore::prune(Date cutoff) {
    return db().transaction([&] { return pruneRows(cutoff); });
}

std::optional<Date> EventStore::lastDelivered(const std::string& dedupeKey) {
    auto statement = db().prepare("SELECT delivered_at FROM notification_log WHERE dedupe_key = ?");
    auto rows = statement.bind({text(dedupeKey)}).rows();
    if (rows.empty() || rows[0].values.empty()) return std::nullopt;
    auto seconds = number(rows[0].values[0]);
    if (!seconds) return std::nullopt;
    return storedDate(*seconds);
}

void EventStore::recordDelivery(const std::string& dedupeKey, Date at) {
    auto statement = db().prepare(
        "INSERT INTO notification_log (dedupe_key, delivered_at) VALUES (?, ?)\n"
        "ON CONFLICT(dedupe_key) DO UPDATE SET delivered_at = excluded.delivered_at");
    statement.bind({text(dedupeKey), real(at)});
    stepWrite(statement);
}

}  // namespace harkwell
