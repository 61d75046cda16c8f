/*
 * Exercises the digest cache kept in an SQLite database. Entries are stored per volume name and
 * inode. An entry merges with what was known when its size and times match, and is replaced when
 * they do not. The tests also cover pruning by the day an entry was last seen, clearing, setting a
 * damaged file aside, refusing a file that cannot be used, upgrading a database of the version
 * before, and two writers at once. Each test uses its own fixture tree, so a database starts empty
 * unless the test builds one first. filesOn is the shared read path.
 */
#include "model/TWDigestCache.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

TWStrongDigest strong(std::uint8_t fill) {
    TWStrongDigest digest;
    digest.bytes.fill(fill);
    return digest;
}

// Every entry gets the same modification and change times, so two entries with equal inode and
// size count as the same version unless a test alters a time. The seen day defaults to 100.
TWCachedFile entry(std::uint64_t inode, std::uint64_t size, std::optional<TWStrongDigest> whole,
                   std::optional<TWFastDigest> edges, std::int64_t seen = 100) {
    TWCachedFile file;
    file.inode = inode;
    file.size = size;
    file.modified = {1700000000, 123456789};
    file.changed = {1700000001, 987654321};
    file.whole = whole;
    file.edges = edges;
    file.seen = seen;
    return file;
}

// The picture fingerprint is not compared here.
bool sameEntry(const TWCachedFile& a, const TWCachedFile& b) {
    return a.inode == b.inode && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed && a.whole == b.whole && a.edges == b.edges && a.seen == b.seen;
}

std::vector<std::uint64_t> inodesOf(const std::vector<TWCachedFile>& files) {
    std::vector<std::uint64_t> inodes;
    for (const TWCachedFile& file : files)
        inodes.push_back(file.inode);
    return inodes;
}

// The files kept for `volume`, by inode as the unsigned numbers they are; none when the table
// turned out damaged part way.
std::vector<TWCachedFile> filesOn(TWDigestCache& cache, std::string_view volume) {
    std::vector<TWCachedFile> files;
    // A false return throws away whatever was gathered before it, so a table found damaged part
    // way reads as empty.
    if (!cache.forEachFileOn(volume, [&files](const TWCachedFile& file) { files.push_back(file); }))
        files.clear();
    // Sorting as unsigned 64-bit values puts 0xfffffffffffffff0 last rather than first.
    std::sort(files.begin(), files.end(),
              [](const TWCachedFile& a, const TWCachedFile& b) { return a.inode < b.inode; });
    return files;
}

// A database that says it is of the cache's version (2: with the pictures' fingerprints) and
// holds `tables`.
void withOurVersion(const std::string& path, const char* tables) {
    // Return codes are not checked here. The tables are created before user_version is set, then
    // the connection is closed so that the cache opens the file on its own.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, tables, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// lstat makes a link count as present even when its target is missing.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

TEST(TWDigestCacheTest, KeepsFilesByFileSystemAndInode) {
    TWFixtureTree tree;
    // None of the folders on this path exist yet; the cache is expected to create them.
    TWDigestCache cache(tree.path("made/on/demand/digests.sqlite"));
    ASSERT_TRUE(cache.isUsable());
    EXPECT_EQ(cache.problem(), TWDigestCache::Problem::none);
    const std::vector<TWCachedFile> first = {
        entry(12, 10, strong(1), std::nullopt),
        entry(40, 5000, strong(2), TWFastDigest{3, 4}),
        entry(0xfffffffffffffff0ull, 9000, std::nullopt, TWFastDigest{5, 6}),
    };
    cache.store("volume-a", first);
    // Inode 12 on another volume is a separate entry, so fileCount, which spans volumes, reaches 3
    // + 1 = 4.
    cache.store("volume-b", std::vector<TWCachedFile>{entry(12, 77, strong(9), std::nullopt)});

    const auto a = filesOn(cache, "volume-a");
    ASSERT_EQ(a.size(), 3u);
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_TRUE(sameEntry(a[k], first[k])) << k; // by inode, the largest last
    const auto b = filesOn(cache, "volume-b");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].size, 77u);
    // A volume never stored reads as empty rather than failing.
    EXPECT_TRUE(filesOn(cache, "volume-c").empty());
    EXPECT_EQ(cache.fileCount(), 4u);
    // The folder made for it is the user's alone.
    struct stat folder {};
    ASSERT_EQ(::stat(tree.path("made/on/demand").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// An entry kept again at the same version keeps what it knew; at another version it starts
// over.
TEST(TWDigestCacheTest, ANewEntryMergesWithTheSameVersionAndReplacesAnother) {
    struct Case {
        const char* name;
        TWCachedFile later;
        std::optional<TWStrongDigest> whole;
        std::optional<TWFastDigest> edges;
    };
    // This entry differs from the first stored one only by a change time one nanosecond later,
    // which is enough to make it another version.
    TWCachedFile otherVersion = entry(7, 5000, std::nullopt, TWFastDigest{8, 8});
    otherVersion.changed.nanoseconds += 1;
    // The first store always holds edges {1, 2} and no whole digest. At the same version, a later
    // store adds what it knows and keeps the rest. At another version, only the later entry's
    // values survive: edges {8, 8} and no whole digest.
    const Case cases[] = {
        {"same version, whole digest added", entry(7, 5000, strong(1), std::nullopt), strong(1),
         TWFastDigest{1, 2}},
        {"same version, nothing new", entry(7, 5000, std::nullopt, std::nullopt), std::nullopt,
         TWFastDigest{1, 2}},
        {"same version, edges read again", entry(7, 5000, std::nullopt, TWFastDigest{1, 2}),
         std::nullopt, TWFastDigest{1, 2}},
        {"another version", otherVersion, std::nullopt, TWFastDigest{8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        TWDigestCache cache(tree.path("digests.sqlite"));
        cache.store("v",
                    std::vector<TWCachedFile>{entry(7, 5000, std::nullopt, TWFastDigest{1, 2})});
        cache.store("v", std::vector<TWCachedFile>{c.later});
        const auto files = filesOn(cache, "v");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].whole, c.whole);
        EXPECT_EQ(files[0].edges, c.edges);
        // The stored change time is always the later entry's.
        EXPECT_EQ(files[0].changed, c.later.changed);
    }
}

TEST(TWDigestCacheTest, EntriesNotAskedForIn90DaysArePrunedOnceADay) {
    TWFixtureTree tree;
    TWDigestCache cache(tree.path("digests.sqlite"));
    // Worked days: inode 1 was last seen on day, 2 on day + 10 and 3 on day + 11. At day + 100,
    // inode 1 is 100 days old and goes, while 2 at 90 days stays. At day + 101, 2 is 91 days old
    // and goes, while 3 at exactly 90 stays.
    const std::int64_t day = 20000;
    cache.store("v", std::vector<TWCachedFile>{entry(1, 10, strong(1), std::nullopt, day),
                                               entry(2, 10, strong(2), std::nullopt, day),
                                               entry(3, 10, strong(3), std::nullopt, day)});
    // markSeen moves the seen day forward for the listed inodes only.
    cache.markSeen("v", std::vector<std::uint64_t>{2}, day + 10);
    cache.markSeen("v", std::vector<std::uint64_t>{3}, day + 11);
    cache.prune(day + 90); // nothing is older than 90 days yet
    EXPECT_EQ(inodesOf(filesOn(cache, "v")), (std::vector<std::uint64_t>{1, 2, 3}));
    cache.prune(day + 91, 90); // the same day again: done already
    cache.prune(day + 100);
    EXPECT_EQ(inodesOf(filesOn(cache, "v")), (std::vector<std::uint64_t>{2, 3}));
    // Later that day an old entry comes back; it stays until the next day's pruning.
    cache.store("v", std::vector<TWCachedFile>{entry(4, 10, strong(4), std::nullopt, day)});
    cache.prune(day + 100);
    EXPECT_EQ(inodesOf(filesOn(cache, "v")), (std::vector<std::uint64_t>{2, 3, 4}));
    cache.prune(day + 101);
    EXPECT_EQ(inodesOf(filesOn(cache, "v")), (std::vector<std::uint64_t>{3}));
}

TEST(TWDigestCacheTest, ClearEmptiesIt) {
    TWFixtureTree tree;
    TWDigestCache cache(tree.path("digests.sqlite"));
    std::vector<TWCachedFile> files;
    for (std::uint64_t inode = 1; inode <= 5000; ++inode)
        files.push_back(entry(inode, 4096 + inode, strong(static_cast<std::uint8_t>(inode)),
                              TWFastDigest{inode, inode}));
    cache.store("v", files);
    EXPECT_EQ(cache.fileCount(), 5000u);
    cache.clear();
    EXPECT_EQ(cache.fileCount(), 0u);
    EXPECT_TRUE(filesOn(cache, "v").empty());
    // After clear, the cache is expected to take new entries again.
    cache.store("v", std::vector<TWCachedFile>{entry(1, 10, strong(1), std::nullopt)});
    EXPECT_EQ(cache.fileCount(), 1u);
}

// A damaged database (or one of our version with tables that are not ours) is moved aside,
// with its log, and a new one takes its place; the problem is told once.
TEST(TWDigestCacheTest, ADamagedDatabaseIsSetAsideAndANewOneStarted) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& path) {
             // 10000 bytes of 'x' is not an SQLite file.
             std::ofstream(path, std::ios::binary) << std::string(10000, 'x');
         }},
        {"pages overwritten",
         [](const std::string& path) {
             {
                 // The cache lives in its own scope so that it is closed before the bytes are
                 // overwritten; 3000 entries make the file long enough to damage past its first
                 // 4096 bytes.
                 TWDigestCache cache(path);
                 std::vector<TWCachedFile> files;
                 for (std::uint64_t inode = 1; inode <= 3000; ++inode)
                     files.push_back(entry(inode, inode, strong(1), TWFastDigest{inode, 0}));
                 cache.store("v", files);
             }
             // Checkpointed into the file by the last close; now every page but the first
             // is noise.
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             // From offset 4096 onward, 200000 bytes of 0xff are written over the file.
             file.seekp(4096);
             file << std::string(200000, '\xff');
         }},
        // Our version, and tables that do not take our statements, or take them and more.
        {"a column missing",
         [](const std::string& path) {
             withOurVersion(path,
                            "CREATE TABLE file(volume INTEGER, inode INTEGER, size INTEGER);");
         }},
        {"no unique key",
         [](const std::string& path) {
             // Every column of the file table is present, but there is no key over volume and
             // inode.
             withOurVersion(path,
                            "CREATE TABLE file(volume INTEGER NOT NULL, inode INTEGER NOT NULL, "
                            "size INTEGER NOT NULL, modified_s INTEGER NOT NULL, "
                            "modified_ns INTEGER NOT NULL, changed_s INTEGER NOT NULL, "
                            "changed_ns INTEGER NOT NULL, sha256 BLOB, edges BLOB, "
                            "seen INTEGER NOT NULL);");
         }},
        {"a column more",
         [](const std::string& path) {
             // The volume table has an extra NOT NULL column, owner, which an insert naming only
             // the other columns cannot fill.
             withOurVersion(path, "CREATE TABLE volume(id INTEGER PRIMARY KEY, name TEXT NOT NULL "
                                  "UNIQUE, owner TEXT NOT NULL);");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        const std::string path = tree.path("digests.sqlite");
        c.damage(path);
        TWDigestCache cache(path);
        // A count of zero is expected whether the damage is found at open or on this first query.
        EXPECT_EQ(cache.fileCount(), 0u); // finds it damaged, at the latest here
        EXPECT_EQ(cache.problem(), TWDigestCache::Problem::setAside);
        EXPECT_EQ(cache.problemPath(), path + ".damaged");
        EXPECT_TRUE(exists(path + ".damaged"));
        // The report can be claimed once only, so the problem is told a single time.
        EXPECT_TRUE(cache.claimProblemReport());
        EXPECT_FALSE(cache.claimProblemReport());
        // After setting the file aside, the new database must take and return entries.
        ASSERT_TRUE(cache.isUsable());
        cache.store("v", std::vector<TWCachedFile>{entry(1, 10, strong(1), std::nullopt)});
        EXPECT_EQ(filesOn(cache, "v").size(), 1u);
    }
}

TEST(TWDigestCacheTest, ACacheThatCannotBeUsedFindsAndKeepsNothing) {
    struct Case {
        const char* name;
        std::function<std::string(TWFixtureTree&)> make; // returns the database's path
        bool leftInPlace;                                // a file there is not touched
    };
    const Case cases[] = {
        {"its folder is a file",
         [](TWFixtureTree& t) { return t.file("plain") + "/digests.sqlite"; }, false},
        {"made by a later version",
         [](TWFixtureTree& t) {
             const std::string path = t.path("digests.sqlite");
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // A user_version above the cache's own marks a file it must leave untouched: not
             // used, not set aside.
             sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return path;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        const std::string path = c.make(tree);
        TWDigestCache cache(path);
        EXPECT_FALSE(cache.isUsable());
        EXPECT_EQ(cache.problem(), TWDigestCache::Problem::unusable);
        // Storing into an unusable cache keeps nothing and does not fail.
        cache.store("v", std::vector<TWCachedFile>{entry(1, 10, strong(1), std::nullopt)});
        EXPECT_TRUE(filesOn(cache, "v").empty());
        EXPECT_EQ(exists(path), c.leftInPlace);
        EXPECT_FALSE(exists(path + ".damaged"));
    }
}

// Pictures' fingerprints are kept beside the digests, merged and replaced by the same version
// rules; a database of the version before them gains their column and keeps its files.
TEST(TWDigestCacheTest, PictureFingerprintsFollowTheVersionRulesAndOldDatabasesGainThem) {
    TWFixtureTree tree;
    const std::string path = tree.path("digests.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // This builds a version 1 database with no picture column. Its one row has the same inode,
        // size and times that entry() uses, so later entries for inode 7 count as the same
        // version.
        ASSERT_EQ(sqlite3_exec(db, R"SQL(
CREATE TABLE volume(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE file(volume INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL,
    modified_s INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_s INTEGER NOT NULL,
    changed_ns INTEGER NOT NULL, sha256 BLOB, edges BLOB, seen INTEGER NOT NULL,
    PRIMARY KEY(volume, inode)) WITHOUT ROWID;
CREATE TABLE about(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
INSERT INTO volume(id, name) VALUES(1, 'v');
INSERT INTO file VALUES(1, 7, 5000, 1700000000, 123456789, 1700000001, 987654321, NULL, NULL, 100);
PRAGMA user_version = 1;
)SQL",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    TWDigestCache cache(path);
    ASSERT_TRUE(cache.isUsable());
    auto files = filesOn(cache, "v");
    ASSERT_EQ(files.size(), 1u);
    // An upgraded row has no fingerprint, but the file itself survives the upgrade.
    EXPECT_FALSE(files[0].picture);

    const TWPictureFingerprint fingerprint{0x1234, 0x5678, 4000, 3000};
    TWCachedFile withPicture = entry(7, 5000, std::nullopt, std::nullopt);
    withPicture.picture = fingerprint;
    cache.store("v", std::vector<TWCachedFile>{withPicture});
    // Digests learnt later at the same version keep the fingerprint; another version drops it.
    cache.store("v", std::vector<TWCachedFile>{entry(7, 5000, strong(3), std::nullopt)});
    files = filesOn(cache, "v");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].picture, fingerprint);
    EXPECT_EQ(files[0].whole, strong(3));
    TWCachedFile changed = entry(7, 5000, std::nullopt, std::nullopt);
    // One nanosecond more in the change time makes this another version, which drops the
    // fingerprint.
    changed.changed.nanoseconds += 1;
    cache.store("v", std::vector<TWCachedFile>{changed});
    EXPECT_FALSE(filesOn(cache, "v")[0].picture);
}

// Two searches at once, each with its own connection, both keep everything they read.
TEST(TWDigestCacheTest, TwoWritersAtOnceBothKeepTheirFiles) {
    TWFixtureTree tree;
    const std::string path = tree.path("digests.sqlite");
    // Each thread opens its own connection to the same file and writes 20 batches of 200 entries
    // with inodes 1 to 4000, reading back after each batch so that reads and writes interleave
    // with the other thread.
    auto write = [&path](const char* volume) {
        TWDigestCache cache(path);
        for (std::uint64_t batch = 0; batch < 20; ++batch) {
            std::vector<TWCachedFile> files;
            for (std::uint64_t k = 0; k < 200; ++k)
                files.push_back(entry(batch * 200 + k + 1, 100, strong(2), std::nullopt));
            cache.store(volume, files);
            filesOn(cache, volume);
        }
        EXPECT_EQ(cache.problem(), TWDigestCache::Problem::none);
    };
    std::thread one(write, "one");
    std::thread two(write, "two");
    one.join();
    two.join();
    // A fresh connection, opened after both threads have joined, must find all 4000 entries of
    // each volume.
    TWDigestCache cache(path);
    EXPECT_EQ(filesOn(cache, "one").size(), 4000u);
    EXPECT_EQ(filesOn(cache, "two").size(), 4000u);
}
