#pragma once

#include "model/TWContentsDigest.h"
#include "model/TWPictureFingerprint.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// What the digest cache keeps of one file: the version it was read at (inode, size,
// modification and change times, to the nanosecond; the file system is the volume it is filed
// under) and what was learnt of its bytes then.
struct TWCachedFile {
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    TWTimestamp modified;
    TWTimestamp changed;
    // SHA-256 of every byte: the only digest that ever vouches for equal contents.
    std::optional<TWStrongDigest> whole;
    // XXH3-128 of the first and the last 4 KiB of a file larger than that: it only ever tells
    // files apart.
    std::optional<TWFastDigest> edges;
    // A picture's fingerprint, or the mark that it could not be decoded; one of another
    // version of the fingerprint is not read back.
    std::optional<TWPictureFingerprint> picture;
    std::int64_t seen = 0; // the day (since 1970-01-01, UTC) a search last asked for it

    bool isVersion(std::uint64_t size, const TWTimestamp& modified,
                   const TWTimestamp& changed) const {
        return this->size == size && this->modified == modified && this->changed == changed;
    }
};

// The digest cache's database: one SQLite file (digests.sqlite in $XDG_CACHE_HOME/twinfind,
// by default ~/.cache/twinfind) that any number of searches, in this process or in others,
// read and write at once: write-ahead log, and a wait of up to five seconds for a lock. Files
// are filed by volume (a lasting name of their file system, TWVolumeIds) and inode.
//
// Nothing here ever fails a search. A database that turns out damaged (not a database, or
// SQLite finds it corrupt) is renamed "digests.sqlite.damaged" (with its log), a new one is
// started, and problem() says so once; one that cannot be opened or written at all, or that a
// later version of Twinfind made, makes every call find nothing and do nothing. A write that
// finds the database locked for longer than the wait is dropped.
//
// Thread-safe: calls are serialised.
class TWDigestCache {
public:
    enum class Problem {
        none,
        setAside, // the database was damaged; `problemPath()` is where it was moved
        unusable, // it cannot be used; `problemPath()` is the database's path
    };

    // Opens the database at `path`, making it and its folder (mode 0700) as needed.
    explicit TWDigestCache(std::string path);
    ~TWDigestCache();
    TWDigestCache(const TWDigestCache&) = delete;
    TWDigestCache& operator=(const TWDigestCache&) = delete;

    // cacheHomeFolder()/twinfind/digests.sqlite; empty when there is no home folder.
    static std::string defaultPath();
    // Today as a day number (days since 1970-01-01, UTC).
    static std::int64_t today();

    const std::string& path() const { return path_; }
    bool isUsable() const;
    Problem problem() const;
    std::string problemPath() const;
    // True once, when there is a problem: whoever gets it warns, so that a problem is told
    // once however many searches share the cache.
    bool claimProblemReport();

    // The files kept for `volume`, one by one, in the database's order (inodes as signed
    // numbers). False when the table turned out damaged part way: the files visited so far
    // prove nothing then.
    bool forEachFileOn(std::string_view volume,
                       const std::function<void(const TWCachedFile&)>& visit);
    // How many files are kept for `volume`, to make room before forEachFileOn().
    std::size_t fileCountOn(std::string_view volume);
    // Keeps `files` (one transaction). A file kept before at the same version keeps the
    // digests the new entry lacks; at another version it is replaced.
    void store(std::string_view volume, std::span<const TWCachedFile> files);
    // Sets the day on which the files were last asked for.
    void markSeen(std::string_view volume, std::span<const std::uint64_t> inodes, std::int64_t day);
    // Removes the files not asked for since `days` days before `today`; does nothing when it
    // has run already on that day.
    void prune(std::int64_t today, std::int64_t days = 90);
    // Removes every file, and gives the space back.
    void clear();
    std::uint64_t fileCount();

private:
    bool openDatabase();
    void closeDatabase();
    // False on any failure; a damaged database is set aside on the way.
    bool succeeded(int result);
    void setAside();
    std::optional<std::int64_t> volumeId(std::string_view volume, bool make);

    std::string path_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    Problem problem_ = Problem::none;
    std::string problemPath_;
    bool problemReported_ = false;
    bool damaged_ = false; // set by succeeded(), acted on by the caller's way out
};
