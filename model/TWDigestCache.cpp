/*
 * Keeps per-file digests in an SQLite database keyed by volume and inode, so a later search can
 * reuse them when a file's size and times still match. Every public method takes mutex_ and
 * returns quietly when no database is open. Before touching the database, each one builds a
 * TWDigestCacheDamageCheck, so a result from succeeded() that reports corruption sets the database
 * aside after that method's statements are finalised. Setting aside renames the file and its WAL
 * and shared-memory files with ".damaged" and opens a fresh one, once per object. problem_ and
 * problemPath_ keep the first trouble, for one report through claimProblemReport. Writes run in
 * BEGIN IMMEDIATE transactions and commit only when every step succeeded.
 */
#include "model/TWDigestCache.h"

#include "platform/TWHomeFolder.h"
#include "platform/TWPathText.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// 2 added the pictures' fingerprints; a database of version 1 gains their column.
constexpr int kSchemaVersion = 2;
// Another connection's lock is waited on for up to 5 seconds before a call fails as busy.
constexpr int kBusyMilliseconds = 5000;

// Every table uses IF NOT EXISTS, so running this on an existing database changes nothing; the
// digest columns may be NULL, and seen holds a day number from today().
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS volume(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS file(
    volume INTEGER NOT NULL,
    inode INTEGER NOT NULL,
    size INTEGER NOT NULL,
    modified_s INTEGER NOT NULL,
    modified_ns INTEGER NOT NULL,
    changed_s INTEGER NOT NULL,
    changed_ns INTEGER NOT NULL,
    sha256 BLOB,
    edges BLOB,
    seen INTEGER NOT NULL,
    picture BLOB,
    PRIMARY KEY(volume, inode)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS about(
    key TEXT PRIMARY KEY,
    value) WITHOUT ROWID;
)SQL";

// Every statement the cache runs. A database of our version whose tables do not take them
// (a column missing, a key that is not unique) is damaged: each is prepared once on opening.
const char* const kSelectFiles = "SELECT inode, size, modified_s, modified_ns, changed_s, "
                                 "changed_ns, sha256, edges, seen, picture FROM file "
                                 "WHERE volume = ?";
const char* const kCountFiles = "SELECT count(*) FROM file WHERE volume = ?";
const char* const kCountAllFiles = "SELECT count(*) FROM file";
const char* const kInsertVolume = "INSERT INTO volume(name) VALUES(?) ON CONFLICT(name) DO NOTHING";
const char* const kSelectVolume = "SELECT id FROM volume WHERE name = ?";
// A stored digest survives only while size and both times match: a NULL then keeps the old value.
// When any of them differs, the incoming value replaces it, even if NULL. Example: same times with
// NULL sha256 keeps the old digest; a different modified_s stores NULL.
const char* const kUpsertFile = R"SQL(
INSERT INTO file(volume, inode, size, modified_s, modified_ns, changed_s, changed_ns, sha256,
                 edges, seen, picture)
VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(volume, inode) DO UPDATE SET
    sha256 = CASE WHEN (size, modified_s, modified_ns, changed_s, changed_ns) =
                       (excluded.size, excluded.modified_s, excluded.modified_ns,
                        excluded.changed_s, excluded.changed_ns)
                  THEN coalesce(excluded.sha256, sha256) ELSE excluded.sha256 END,
    edges = CASE WHEN (size, modified_s, modified_ns, changed_s, changed_ns) =
                      (excluded.size, excluded.modified_s, excluded.modified_ns,
                       excluded.changed_s, excluded.changed_ns)
                 THEN coalesce(excluded.edges, edges) ELSE excluded.edges END,
    picture = CASE WHEN (size, modified_s, modified_ns, changed_s, changed_ns) =
                        (excluded.size, excluded.modified_s, excluded.modified_ns,
                         excluded.changed_s, excluded.changed_ns)
                   THEN coalesce(excluded.picture, picture) ELSE excluded.picture END,
    size = excluded.size, modified_s = excluded.modified_s, modified_ns = excluded.modified_ns,
    changed_s = excluded.changed_s, changed_ns = excluded.changed_ns, seen = excluded.seen
)SQL";
// The seen < ? condition means a row's day only ever moves forward.
const char* const kMarkSeen =
    "UPDATE file SET seen = ? WHERE volume = ? AND inode = ? AND seen < ?";
// The day of the last prune, so prune runs at most once a day.
const char* const kSelectPruned = "SELECT value FROM about WHERE key = 'pruned'";
const char* const kDeleteUnseen = "DELETE FROM file WHERE seen < ?";
const char* const kNotePruned = "INSERT INTO about(key, value) VALUES('pruned', ?) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
// Each of these is prepared in openDatabase as a check that the tables fit.
const char* const kStatements[] = {kSelectFiles,  kCountFiles, kCountAllFiles, kInsertVolume,
                                   kSelectVolume, kUpsertFile, kMarkSeen,      kSelectPruned,
                                   kDeleteUnseen, kNotePruned};

// A prepared statement, finalised when it goes.
class Statement {
public:
    // With no database the statement stays null and result_ stays OK; prepared() then reports
    // SQLITE_ERROR.
    Statement(sqlite3* db, const char* sql) {
        if (db)
            result_ =
                sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_OK when it could be prepared, else why not.
    int prepared() const {
        return statement_ ? SQLITE_OK : (result_ == SQLITE_OK ? SQLITE_ERROR : result_);
    }
    sqlite3_stmt* get() const { return statement_; }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the bind.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bindBlob(int index, const void* bytes, std::size_t length) {
        sqlite3_bind_blob(statement_, index, bytes, static_cast<int>(length), SQLITE_TRANSIENT);
    }
    void bindNull(int index) { sqlite3_bind_null(statement_, index); }
    int step() { return sqlite3_step(statement_); }
    // Clearing the bindings lets a loop start each row clean; any parameter left unbound is NULL.
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // The blob in `column` when it has exactly `length` bytes.
    const std::uint8_t* blob(int column, std::size_t length) const {
        const void* bytes = sqlite3_column_blob(statement_, column);
        // A blob of another length is read as absent, so a damaged or foreign value never reaches
        // a fixed-size copy.
        if (!bytes || static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)) != length)
            return nullptr;
        return static_cast<const std::uint8_t*>(bytes);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int result_ = SQLITE_OK;
};

} // namespace

// Undone by the caller's scope: a damaged database is set aside once the statements that
// found it so are finalised.
struct TWDigestCacheDamageCheck {
    TWDigestCache& cache;
    bool& damaged;
    void (TWDigestCache::*setAside)();
    ~TWDigestCacheDamageCheck() {
        if (damaged)
            (cache.*setAside)();
    }
};

TWDigestCache::TWDigestCache(std::string path) : path_(std::move(path)) {
    std::lock_guard<std::mutex> guard(mutex_);
    // On failure, damage leads to setAside; any other failure is recorded as unusable, unless a
    // problem was already noted.
    if (!openDatabase()) {
        if (damaged_)
            setAside();
        else if (problem_ == Problem::none) {
            problem_ = Problem::unusable;
            problemPath_ = path_;
        }
    }
}

TWDigestCache::~TWDigestCache() {
    closeDatabase();
}

std::string TWDigestCache::defaultPath() {
    const std::string folder = cacheHomeFolder();
    // An empty cache folder gives an empty path, which openDatabase refuses, leaving the cache
    // unusable.
    return folder.empty() ? folder : folder + "/twinfind/digests.sqlite";
}

std::int64_t TWDigestCache::today() {
    // Whole days since the epoch, in UTC; for example, 172800 seconds gives day 2.
    return static_cast<std::int64_t>(std::time(nullptr)) / 86400;
}

bool TWDigestCache::isUsable() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return db_ != nullptr;
}

TWDigestCache::Problem TWDigestCache::problem() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return problem_;
}

std::string TWDigestCache::problemPath() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return problemPath_;
}

// Returns true at most once per object, and only when there is a problem, so it is reported once.
bool TWDigestCache::claimProblemReport() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (problem_ == Problem::none || problemReported_)
        return false;
    problemReported_ = true;
    return true;
}

bool TWDigestCache::succeeded(int result) {
    if (result == SQLITE_OK || result == SQLITE_DONE || result == SQLITE_ROW)
        return true;
    // Extended result codes are on, so the low byte gives the primary code; only corruption or
    // not-a-database marks damage, while busy and other errors merely fail.
    const int primary = result & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        damaged_ = true;
    return false;
}

bool TWDigestCache::openDatabase() {
    // The folders made are for this user alone.
    if (path_.empty() || TWPathText::makeFolders(TWPathText::parentOf(path_), 0700) != 0)
        return false;
    // NOMUTEX is enough because the connection is only used under mutex_.
    if (!succeeded(sqlite3_open_v2(path_.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr))) {
        closeDatabase();
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    sqlite3_extended_result_codes(db_, 1);
    auto run = [this](const char* sql) {
        return succeeded(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
    };
    // Stays empty when the version cannot be read, which closes the database without setting it
    // aside unless succeeded() found damage.
    std::optional<std::int64_t> version;
    {
        Statement read(db_, "PRAGMA user_version");
        if (succeeded(read.prepared())) {
            const int result = read.step();
            if (result == SQLITE_ROW)
                version = read.integer(0);
            else
                succeeded(result);
        }
    }
    // A negative version is no database of ours; one above ours is a later Twinfind's, left
    // alone; 0 is a new database, and 1 one that gains the fingerprints' column.
    if (version && *version < 0)
        damaged_ = true;
    // A version above kSchemaVersion is left alone and not marked damaged; WAL and the schema are
    // set up before any version-specific step.
    if (!version || *version > kSchemaVersion || *version < 0 || !run("PRAGMA journal_mode=WAL") ||
        !run("PRAGMA synchronous=NORMAL") || !run(kSchema)) {
        closeDatabase();
        return false;
    }
    // The new column and the version bump commit together, or roll back together.
    if (*version == 1 && !run("BEGIN IMMEDIATE; ALTER TABLE file ADD COLUMN picture BLOB; "
                              "PRAGMA user_version=2; COMMIT;")) {
        run("ROLLBACK");
        closeDatabase();
        return false;
    }
    // A new database is stamped with the current version once its tables exist.
    if (*version == 0)
        run(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    // Tables of our version that do not take our statements were damaged, or made by
    // something else: unusable for good unless set aside.
    for (const char* sql : kStatements) {
        Statement statement(db_, sql);
        // SQLITE_ERROR here means the statement does not fit the tables, which is damage; any
        // other failure, such as busy, just closes without setting aside.
        if (statement.prepared() == SQLITE_ERROR)
            damaged_ = true;
        if (!succeeded(statement.prepared())) {
            closeDatabase();
            return false;
        }
    }
    // And no column more, which the statements would not fill.
    Statement columns(db_, "SELECT (SELECT count(*) FROM pragma_table_info('file')) = 11 AND "
                           "(SELECT count(*) FROM pragma_table_info('volume')) = 2 AND "
                           "(SELECT count(*) FROM pragma_table_info('about')) = 2");
    const int result = succeeded(columns.prepared()) ? columns.step() : SQLITE_ERROR;
    if (result != SQLITE_ROW || columns.integer(0) != 1) {
        if (result == SQLITE_ROW)
            damaged_ = true;
        else
            succeeded(result);
        closeDatabase();
        return false;
    }
    return true;
}

void TWDigestCache::closeDatabase() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

// damaged_ is cleared first, so the reopen below starts unmarked.
void TWDigestCache::setAside() {
    damaged_ = false;
    closeDatabase();
    // The database is reopened only on the first set-aside; a second one in the same object leaves
    // the cache off.
    const bool firstTime = problem_ != Problem::setAside;
    const std::string aside = path_ + ".damaged";
    bool moved = std::rename(path_.c_str(), aside.c_str()) == 0;
    // The log belongs to the damaged database: left in place, it would be played into the
    // new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path_ + suffix;
        // A missing log file is fine. Any other failure to rename it falls back to deleting it,
        // and moved stays true only if that delete succeeds.
        if (std::rename(from.c_str(), (aside + suffix).c_str()) != 0 && errno != ENOENT)
            moved = moved && ::unlink(from.c_str()) == 0;
    }
    if (moved && firstTime && openDatabase()) {
        problem_ = Problem::setAside;
        problemPath_ = aside;
        return;
    }
    // Damaged again at once, or it could not be moved: the cache stays off for this run.
    closeDatabase();
    damaged_ = false;
    // Only the first problem is kept, so its report stays the same.
    if (problem_ == Problem::none) {
        problem_ = moved ? Problem::setAside : Problem::unusable;
        problemPath_ = moved ? aside : path_;
    }
}

// With make, an absent volume is inserted first; the conflict clause makes a present one a no-op.
// It returns nullopt when the volume is not there, or on any error.
std::optional<std::int64_t> TWDigestCache::volumeId(std::string_view volume, bool make) {
    if (make) {
        Statement insert(db_, kInsertVolume);
        if (!succeeded(insert.prepared()))
            return std::nullopt;
        insert.bind(1, volume);
        if (!succeeded(insert.step()))
            return std::nullopt;
    }
    Statement select(db_, kSelectVolume);
    if (!succeeded(select.prepared()))
        return std::nullopt;
    select.bind(1, volume);
    const int result = select.step();
    if (result != SQLITE_ROW) {
        succeeded(result);
        return std::nullopt;
    }
    return select.integer(0);
}

std::size_t TWDigestCache::fileCountOn(std::string_view volume) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!db_)
        return 0;
    TWDigestCacheDamageCheck check{*this, damaged_, &TWDigestCache::setAside};
    // An unknown volume is not created and simply counts 0.
    const std::optional<std::int64_t> id = volumeId(volume, false);
    if (!id)
        return 0;
    Statement count(db_, kCountFiles);
    if (!succeeded(count.prepared()))
        return 0;
    count.bind(1, *id);
    if (!succeeded(count.step()))
        return 0;
    return static_cast<std::size_t>(count.integer(0));
}

bool TWDigestCache::forEachFileOn(std::string_view volume,
                                  const std::function<void(const TWCachedFile&)>& visit) {
    std::lock_guard<std::mutex> guard(mutex_);
    // True means nothing failed, even when nothing was visited; false only on an SQLite error.
    if (!db_)
        return true;
    TWDigestCacheDamageCheck check{*this, damaged_, &TWDigestCache::setAside};
    const std::optional<std::int64_t> id = volumeId(volume, false);
    if (!id)
        return true;
    Statement select(db_, kSelectFiles);
    if (!succeeded(select.prepared()))
        return false;
    select.bind(1, *id);
    int result = SQLITE_ROW;
    TWCachedFile file;
    // The file object is reused, so each optional field is reset per row to keep one row's digest
    // out of the next.
    while ((result = select.step()) == SQLITE_ROW) {
        file.inode = static_cast<std::uint64_t>(select.integer(0));
        file.size = static_cast<std::uint64_t>(select.integer(1));
        file.modified = {select.integer(2), static_cast<std::uint32_t>(select.integer(3))};
        file.changed = {select.integer(4), static_cast<std::uint32_t>(select.integer(5))};
        file.whole.reset();
        if (const std::uint8_t* whole = select.blob(6, 32)) {
            file.whole.emplace();
            std::memcpy(file.whole->bytes.data(), whole, 32);
        }
        file.edges.reset();
        if (const std::uint8_t* edges = select.blob(7, TWFastDigest::kPackedBytes))
            file.edges = TWFastDigest::fromPacked(edges);
        file.seen = select.integer(8);
        file.picture.reset();
        if (const std::uint8_t* picture = select.blob(9, TWPictureFingerprint::kStoredBytes))
            file.picture =
                TWPictureFingerprint::fromStored({picture, TWPictureFingerprint::kStoredBytes});
        // Called while mutex_ is held; since it is a std::mutex, visit must not call back into
        // this cache.
        visit(file);
    }
    return succeeded(result);
}

void TWDigestCache::store(std::string_view volume, std::span<const TWCachedFile> files) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!db_ || files.empty())
        return;
    TWDigestCacheDamageCheck check{*this, damaged_, &TWDigestCache::setAside};
    if (!succeeded(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        return;
    bool ok = false;
    {
        // The volume row is created here if needed, inside the same transaction.
        const std::optional<std::int64_t> id = volumeId(volume, true);
        Statement upsert(db_, kUpsertFile);
        ok = id && succeeded(upsert.prepared());
        // Stops at the first failed row, and the whole batch is then rolled back.
        for (std::size_t k = 0; ok && k < files.size(); ++k) {
            const TWCachedFile& file = files[k];
            upsert.bind(1, *id);
            // Unsigned values are stored as their int64 bit pattern; forEachFileOn casts them
            // back.
            upsert.bind(2, static_cast<std::int64_t>(file.inode));
            upsert.bind(3, static_cast<std::int64_t>(file.size));
            upsert.bind(4, file.modified.seconds);
            upsert.bind(5, static_cast<std::int64_t>(file.modified.nanoseconds));
            upsert.bind(6, file.changed.seconds);
            upsert.bind(7, static_cast<std::int64_t>(file.changed.nanoseconds));
            if (file.whole)
                upsert.bindBlob(8, file.whole->bytes.data(), 32);
            else
                upsert.bindNull(8);
            if (file.edges) {
                const auto bytes = file.edges->packed();
                upsert.bindBlob(9, bytes.data(), bytes.size());
            } else {
                upsert.bindNull(9);
            }
            upsert.bind(10, file.seen);
            if (file.picture) {
                const auto bytes = file.picture->stored();
                upsert.bindBlob(11, bytes.data(), bytes.size());
            } else {
                upsert.bindNull(11);
            }
            ok = succeeded(upsert.step());
            upsert.reset();
        }
    }
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

void TWDigestCache::markSeen(std::string_view volume, std::span<const std::uint64_t> inodes,
                             std::int64_t day) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!db_ || inodes.empty())
        return;
    TWDigestCacheDamageCheck check{*this, damaged_, &TWDigestCache::setAside};
    if (!succeeded(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        return;
    bool ok = false;
    {
        // Unlike store, an unknown volume is not created: id is empty, ok is false and the
        // transaction rolls back.
        const std::optional<std::int64_t> id = volumeId(volume, false);
        Statement update(db_, kMarkSeen);
        ok = id && succeeded(update.prepared());
        for (std::size_t k = 0; ok && k < inodes.size(); ++k) {
            update.bind(1, day);
            update.bind(2, *id);
            update.bind(3, static_cast<std::int64_t>(inodes[k]));
            update.bind(4, day);
            ok = succeeded(update.step());
            update.reset();
        }
    }
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

void TWDigestCache::prune(std::int64_t today, std::int64_t days) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!db_)
        return;
    TWDigestCacheDamageCheck check{*this, damaged_, &TWDigestCache::setAside};
    if (!succeeded(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        return;
    bool ok = false;
    {
        Statement last(db_, kSelectPruned);
        ok = succeeded(last.prepared());
        const int result = ok ? last.step() : SQLITE_ERROR;
        ok = ok && succeeded(result);
        // A prune already recorded for today makes this call a no-op that still commits.
        const bool done = result == SQLITE_ROW && last.integer(0) == today;
        if (ok && !done) {
            Statement remove(db_, kDeleteUnseen);
            Statement note(db_, kNotePruned);
            ok = succeeded(remove.prepared()) && succeeded(note.prepared());
            if (ok) {
                // Example: today 20000 and days 30 delete every row last seen before day 19970.
                remove.bind(1, today - days);
                note.bind(1, today);
                ok = succeeded(remove.step()) && succeeded(note.step());
            }
        }
    }
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

void TWDigestCache::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!db_)
        return;
    TWDigestCacheDamageCheck check{*this, damaged_, &TWDigestCache::setAside};
    // Empties all three tables, but the schema and user_version stay.
    if (succeeded(sqlite3_exec(db_, "DELETE FROM file; DELETE FROM volume; DELETE FROM about;",
                               nullptr, nullptr, nullptr)))
        // The space back; another search holding the database open only delays this.
        sqlite3_exec(db_, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
}

std::uint64_t TWDigestCache::fileCount() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!db_)
        return 0;
    TWDigestCacheDamageCheck check{*this, damaged_, &TWDigestCache::setAside};
    Statement count(db_, kCountAllFiles);
    if (!succeeded(count.prepared()) || !succeeded(count.step()))
        return 0;
    return static_cast<std::uint64_t>(count.integer(0));
}
