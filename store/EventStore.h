#pragma once
// The app's local database (Harkwell.sqlite): every ingested event with its
// effect and the session status after it, the latest snapshot of every
// session, and the last delivery time per notification de-duplication key.
// Events and snapshots are kept as their JSON record plus query columns; times
// are REAL Unix seconds.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/capture/FileIO.h"
#include "core/capture/Uuid.h"
#include "core/sessions/SessionReducer.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/SQLiteDatabase.h"

namespace harkwell {

struct StoredEvent {
    int64_t seq = 0;
    AgentEvent event;
    EventEffect effect = EventEffect::noSession;
    std::optional<SessionStatus> statusAfter;
    Date ingestedAt{};

    StoredEvent() = default;
    StoredEvent(int64_t seq, AgentEvent event, EventEffect effect, std::optional<SessionStatus> statusAfter,
                Date ingestedAt)
        : seq(seq), event(std::move(event)), effect(effect), statusAfter(statusAfter), ingestedAt(ingestedAt) {}

    const Uuid& id() const { return event.id; }

    bool operator==(const StoredEvent&) const = default;
};

// The order EventStore::events lists events in: newest observation first,
// then the later stored.
inline bool listedBefore(const StoredEvent& a, const StoredEvent& b) {
    if (a.event.observedAt != b.event.observedAt) return a.event.observedAt > b.event.observedAt;
    return a.seq > b.seq;
}

// A store this build must not write: its text is what the app shows.
class EventStoreError : public std::runtime_error {
public:
    // The file's schema_version is above the one this build knows.
    static EventStoreError newerSchema(const std::string& file, int64_t found, int64_t known);
    // An insert stored no row for an event the pass had just found to be new
    // (INSERT OR IGNORE also skips rows that break a constraint).
    static EventStoreError eventNotStored(const Uuid& eventID);
    // The store was closed (its file went away) and not opened again.
    static EventStoreError closed(const std::string& file);

private:
    using std::runtime_error::runtime_error;
};

class EventStore {
public:
    // Creates the parent folder (0700) and, when missing, the file with mode
    // 0600 before SQLite opens it; sets an existing file it can open for
    // writing to 0600 (a read-only file keeps its mode); opens the connection,
    // refuses a database of a newer schema version and creates the schema.
    // Throws FileSystemError (folder), EventStoreError or SQLiteError.
    explicit EventStore(const std::string& url);

    EventStore(EventStore&&) noexcept = default;
    EventStore& operator=(EventStore&&) noexcept = default;
    // Closes as close() does.
    ~EventStore();

    // The connection; throws EventStoreError once the store is closed.
    SQLiteDatabase& db();

    const std::string& url() const { return url_; }
    // Whether the open database is still the file at its path: SQLite
    // compares the inode it holds open with the one the path names now, so
    // a file deleted (or renamed away) and a file replaced both count as
    // gone. An open file's inode is not reused, so a match also means it
    // still has its link at the path. False once closed; true when it
    // cannot be told.
    bool isFileAtPath() const;
    // What became of the store's write-ahead log when it let go of a
    // database file that had gone from its path. SQLite neither merges nor
    // removes the log of such a file, and the log carries the path's name, so
    // a store opened at the path later would read it as its own.
    enum class Departure {
        atPath,           // the file was at its path: SQLite merged and removed the log itself
        merged,           // the whole log went into the file, wherever it is now
        // A reader held part of the log back: it went beside the moved file,
        // under that file's name, where SQLite merges it when it next opens it.
        logBeside,
        // Neither was possible: the log was kept beside the store's path,
        // under a name SQLite never opens ("…-wal.unmerged-…").
        setAside,
        removedWithFile,  // the file was deleted: its log went with it
        held,             // asked to hold: nothing changed, the store is still open
    };
    // Closes the connection; every later use throws until a new store is
    // assigned. A file still at its path is SQLite's to close. For one that
    // has gone, the log is merged into it first (through the connection's
    // descriptor, within the busy time-out); when a reader holds part of it
    // back and the file was moved, not deleted, the log goes beside the file
    // where it now lies. With `holdUnmerged`, a log that can go neither way
    // stays where it is, the connection stays open, and `held` comes back.
    // Nothing a moved file holds is ever removed.
    Departure close(bool holdUnmerged = false) noexcept;
    // The name a set-aside or handed-over log went to (empty otherwise).
    const std::string& departedLog() const { return departedLog_; }

    // Whether an event with this identifier is stored.
    bool contains(const Uuid& eventID);
    // INSERT OR IGNORE; false when the identifier was already stored.
    bool insert(const AgentEvent& event, EventEffect effect, std::optional<SessionStatus> statusAfter,
                Date ingestedAt);
    // At most `limit` events, newest observation first (later-inserted first
    // among equal times), of one session or of all. Undecodable rows are skipped.
    std::vector<StoredEvent> events(const std::optional<SessionKey>& session, int64_t limit);
    int64_t eventCount();

    void upsert(const SessionSnapshot& snapshot);
    // Every decodable stored snapshot, most recently seen first.
    std::vector<SessionSnapshot> loadSessions();

    // Each in one immediate transaction of its own.
    void deleteSession(const SessionKey& key);
    void deleteAllHistory();
    // Deletes events observed, sessions last seen and deliveries made before
    // `cutoff`; returns the number of event rows deleted.
    int64_t prune(Date cutoff);

    // The same deletions without a transaction, for callers that run them
    // inside a transaction of their own.
    void deleteSessionRows(const SessionKey& key);
    void deleteAllRows();
    int64_t pruneRows(Date cutoff);

    std::optional<Date> lastDelivered(const std::string& dedupeKey);
    void recordDelivery(const std::string& dedupeKey, Date at);

    template <class Body> auto transaction(Body&& body) { return db().transaction(std::forward<Body>(body)); }

private:
    void stepWrite(SQLiteDatabase::Statement& statement);

    // Notes which files at the journal names (-wal, -shm) are this store's.
    void rememberJournalFiles() const;

    // The journal files this connection used: removed, or moved to `walTo`
    // (the -shm beside it, or removed when that cannot be), only while they
    // are still these very files.
    void removeJournalFiles() noexcept;
    bool moveJournalFiles(const std::string& walTo, const std::string& shmTo) noexcept;

    std::string url_;
    std::unique_ptr<SQLiteDatabase> db_;
    std::optional<FileID> file_;  // the database file opened
    mutable std::optional<FileID> wal_;
    mutable std::optional<FileID> shm_;
    std::string departedLog_;
};

}  // namespace harkwell
