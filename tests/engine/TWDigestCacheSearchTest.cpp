#include "engine/TWSearchController.h"
#include "platform/TWWritebackWindow.h"
#include "support/TWFastDigestCollision.h"
#include "support/TWFixtureTree.h"
#include "support/TWLoopImage.h"
#include "support/TWTestFiles.h"
#include "support/TWTestSearchHost.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

// Searches with the digest cache: a repeated search takes what it can from the cache and reads
// nothing else, finds exactly the groups a search without the cache finds, and uses an entry
// only while the file is exactly the version it was kept for and only a whole digest vouches.
// The fixture's file system is named "fixture" here (the machine's own may have no lasting
// name), and files just written are kept (searches normally leave files changed in their last
// seconds out).

namespace {

using Groups = std::vector<std::vector<std::string>>;

constexpr const char* kVolume = "fixture";

std::string withByteChanged(std::string bytes, std::size_t position) {
    bytes[position] = static_cast<char>(bytes[position] ^ 0x5a);
    return bytes;
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Writes new bytes of the same length into the file and puts its modification time back:
// only the change time tells.
void rewriteKeepingModified(const std::string& path, const std::string& bytes) {
    const struct stat before = statOf(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TWSearchParams contentsParams() {
    return {{TWParamKey::kContentsMatch, TWParamValue("")}};
}

struct CachedSearch {
    // `volume` empty: the file system has no lasting name.
    CachedSearch(const TWFixtureTree& tree, std::shared_ptr<TWDigestCache> cache,
                 std::string volume = kVolume, std::optional<std::int64_t> unsettledSeconds = -3600,
                 TWSearchParams params = contentsParams())
        : search({tree.root()}, params), root(tree.root()) {
        if (cache)
            search.controller->setDigestCache(
                std::move(cache),
                [volume](std::uint64_t) {
                    return volume.empty() ? std::nullopt : std::optional<std::string>(volume);
                },
                unsettledSeconds);
    }

    Groups run() {
        EXPECT_TRUE(search.run()) << "the search hung";
        return search.sortedRelativeGroups(root);
    }
    const TWSearchController::ReadingFigures& figures() const {
        return search.controller->lastReadingFigures();
    }

    TWTestSearch search;
    std::string root;
};

Groups withoutCache(const TWFixtureTree& tree) {
    return CachedSearch(tree, nullptr).run();
}

// A tree to search, and a cache in a folder of its own.
struct CacheFixture {
    CacheFixture()
        : cache(std::make_shared<TWDigestCache>(cacheFolder.path("twinfind/digests.sqlite"))) {}
    TWFixtureTree tree;
    TWFixtureTree cacheFolder;
    std::shared_ptr<TWDigestCache> cache;
};

// Small files, large copies, sets that split in the middle, files of one size that differ.
void fillWithDuplicates(TWFixtureTree& tree) {
    tree.file("small/a", "small contents");
    tree.file("small/b", "small contents");
    tree.file("small/c", "other contents");
    const std::string large = randomBytes(700 * 1024, 1);
    for (const char* name : {"large/a", "large/b", "large/c"})
        tree.file(name, large);
    // Four of one size and edges: two pairs that part in the middle.
    const std::string head = randomBytes(4096, 2), tail = randomBytes(4096, 3);
    const std::string middleA = randomBytes(300000, 4), middleB = randomBytes(300000, 5);
    tree.file("split/a1", head + middleA + tail);
    tree.file("split/a2", head + middleA + tail);
    tree.file("split/b1", head + middleB + tail);
    tree.file("split/b2", head + middleB + tail);
    tree.file("unique/one", randomBytes(5000, 6));
}

} // namespace

TEST(TWDigestCacheSearchTest, ARepeatedSearchReadsNothingAndFindsTheSameGroups) {
    CacheFixture fixture;
    fillWithDuplicates(fixture.tree);
    const Groups expected = withoutCache(fixture.tree);
    ASSERT_EQ(expected.size(), 4u);

    CachedSearch first(fixture.tree, fixture.cache);
    EXPECT_EQ(first.run(), expected);
    EXPECT_EQ(first.figures().cacheHits, 0u);
    EXPECT_GT(first.figures().digestsRead, 0u);
    EXPECT_GT(fixture.cache->fileCount(), 0u);

    CachedSearch second(fixture.tree, fixture.cache);
    EXPECT_EQ(second.run(), expected);
    EXPECT_EQ(second.figures().digestsRead, 0u);
    EXPECT_EQ(second.figures().bytesRead, 0u);
    EXPECT_GT(second.figures().cacheHits, 0u);
}

// What splits off alone is read again by the next search; everything else comes from the
// cache, and the groups stay those of a search without it, near misses and digest
// collisions included.
TEST(TWDigestCacheSearchTest, NearMissesAreReadAgainAndNeverGroupedByTheCache) {
    CacheFixture fixture;
    TWFixtureTree& tree = fixture.tree;
    const std::string base = randomBytes(300000, 7);
    tree.file("near/base", base);
    tree.file("near/copy", base);
    tree.file("near/middle", withByteChanged(base, 150000));
    tree.file("near/last", withByteChanged(base, 299999));
    auto [bytes, colliding] = fastDigestCollision(65536, 12);
    tree.file("collision/a", bytes);
    tree.file("collision/b", colliding);
    const Groups expected = {{"near/base", "near/copy"}};
    ASSERT_EQ(withoutCache(tree), expected);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        CachedSearch search(tree, fixture.cache);
        EXPECT_EQ(search.run(), expected);
    }
}

TEST(TWDigestCacheSearchTest, AChangedFileIsReadAgain) {
    struct Case {
        const char* name;
        std::size_t size;
        bool newInode; // replaced by another file rather than written into
    };
    const Case cases[] = {{"small, written into", 100, false},
                          {"large, written into", 400000, false},
                          {"small, replaced", 100, true},
                          {"large, replaced", 400000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFixture fixture;
        const std::string bytes = randomBytes(c.size, 8);
        fixture.tree.file("a", bytes);
        fixture.tree.file("b", bytes);
        fixture.tree.file("c", bytes);
        EXPECT_EQ(CachedSearch(fixture.tree, fixture.cache).run(), (Groups{{"a", "b", "c"}}));

        const std::string changed = withByteChanged(bytes, c.size / 2);
        if (c.newInode) {
            const struct stat before = statOf(fixture.tree.path("c"));
            fixture.tree.file("c.new", changed);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, fixture.tree.path("c.new").c_str(), times, 0), 0);
            ASSERT_EQ(
                std::rename(fixture.tree.path("c.new").c_str(), fixture.tree.path("c").c_str()), 0);
        } else {
            rewriteKeepingModified(fixture.tree.path("c"), changed);
        }
        CachedSearch second(fixture.tree, fixture.cache);
        EXPECT_EQ(second.run(), (Groups{{"a", "b"}}));
        EXPECT_GT(second.figures().digestsRead, 0u);
    }
}

// An entry stands for a file only at exactly the version it was kept for: one nanosecond, one
// byte or another file system, and the file is read instead. Here entries are planted that
// say two different files hold the same bytes: exactly right in every other respect, they are
// believed (the cache is the user's own, and a whole digest vouches), one detail off, they
// are not.
TEST(TWDigestCacheSearchTest, AnEntryCountsOnlyAtExactlyTheVersionItWasKeptFor) {
    struct Case {
        const char* name;
        std::function<void(TWCachedFile&)> change;
        const char* volume;
        bool believed;
    };
    const Case cases[] = {
        {"exact", [](TWCachedFile&) {}, kVolume, true},
        {"size", [](TWCachedFile& f) { ++f.size; }, kVolume, false},
        {"modified nanoseconds", [](TWCachedFile& f) { f.modified.nanoseconds ^= 1; }, kVolume,
         false},
        {"modified seconds", [](TWCachedFile& f) { ++f.modified.seconds; }, kVolume, false},
        {"changed nanoseconds", [](TWCachedFile& f) { f.changed.nanoseconds ^= 1; }, kVolume,
         false},
        {"changed seconds", [](TWCachedFile& f) { --f.changed.seconds; }, kVolume, false},
        {"inode", [](TWCachedFile& f) { f.inode += 1000000; }, kVolume, false},
        {"file system", [](TWCachedFile&) {}, "another", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFixture fixture;
        const std::string head = randomBytes(4096, 9), tail = randomBytes(4096, 10);
        fixture.tree.file("x", head + randomBytes(10000, 11) + tail);
        fixture.tree.file("y", head + randomBytes(10000, 12) + tail);
        TWStrongDigest planted;
        planted.bytes.fill(0x42);
        std::vector<TWCachedFile> entries;
        for (const char* name : {"x", "y"}) {
            const struct stat info = statOf(fixture.tree.path(name));
            TWCachedFile entry;
            entry.inode = info.st_ino;
            entry.size = static_cast<std::uint64_t>(info.st_size);
            entry.modified = {info.st_mtim.tv_sec,
                              static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
            entry.changed = {info.st_ctim.tv_sec, static_cast<std::uint32_t>(info.st_ctim.tv_nsec)};
            entry.whole = planted;
            entry.seen = TWDigestCache::today();
            c.change(entry);
            entries.push_back(entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.inode < b.inode; });
        fixture.cache->store(c.volume, entries);
        CachedSearch search(fixture.tree, fixture.cache);
        EXPECT_EQ(search.run(), (c.believed ? Groups{{"x", "y"}} : Groups{}));
    }
}

// A fast digest from the cache only ever tells files apart: two different files that the
// cache says share their edges are compared byte for byte.
TEST(TWDigestCacheSearchTest, AFastDigestFromTheCacheNeverVouches) {
    CacheFixture fixture;
    const std::string head = randomBytes(4096, 13);
    fixture.tree.file("x", head + randomBytes(20000, 14));
    fixture.tree.file("y", head + randomBytes(20000, 15));
    std::vector<TWCachedFile> entries;
    for (const char* name : {"x", "y"}) {
        const struct stat info = statOf(fixture.tree.path(name));
        TWCachedFile entry;
        entry.inode = info.st_ino;
        entry.size = static_cast<std::uint64_t>(info.st_size);
        entry.modified = {info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
        entry.changed = {info.st_ctim.tv_sec, static_cast<std::uint32_t>(info.st_ctim.tv_nsec)};
        entry.edges = TWFastDigest{7, 7};
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.inode < b.inode; });
    fixture.cache->store(kVolume, entries);
    CachedSearch search(fixture.tree, fixture.cache);
    EXPECT_EQ(search.run(), Groups{});
    EXPECT_GT(search.figures().bytesRead, 0u);
}

// Files written in the last seconds before a search, and files on a file system without a
// lasting name, are searched as usual but not kept.
TEST(TWDigestCacheSearchTest, UnsettledFilesAndNamelessFileSystemsAreNotKept) {
    struct Case {
        const char* name;
        const char* volume;
        int unsettledSeconds;
    };
    const Case cases[] = {{"just written", kVolume, 3}, {"no lasting name", "", -3600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFixture fixture;
        fillWithDuplicates(fixture.tree);
        const Groups expected = withoutCache(fixture.tree);
        EXPECT_EQ(CachedSearch(fixture.tree, fixture.cache, c.volume, c.unsettledSeconds).run(),
                  expected);
        EXPECT_EQ(fixture.cache->fileCount(), 0u);
    }
}

// A write through a shared memory map into a page that is already dirty moves no time, until
// the kernel has written the page back: a file is kept only once the writeback window
// (TWWritebackWindow, from this machine's settings) has passed since its last change. The
// searches' clock is a test double.
TEST(TWDigestCacheSearchTest, FilesAreKeptOnlyOnceTheWritebackWindowHasPassed) {
    CacheFixture fixture;
    const std::string bytes(2000, 'm');
    const std::string path = fixture.tree.file("mapped/a", bytes);
    fixture.tree.file("mapped/b", "S" + bytes.substr(1));
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto* map =
        static_cast<char*>(::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ASSERT_NE(map, MAP_FAILED);
    map[0] = 'S'; // the first write into the clean page moves the times
    const std::int64_t changed = statOf(path).st_ctim.tv_sec;
    auto searchAt = [&](std::int64_t secondsAfterTheChange) {
        CachedSearch search(fixture.tree, fixture.cache, kVolume, std::nullopt);
        search.search.controller->setWallClock([=] { return changed + secondsAfterTheChange; });
        return search.run();
    };
    const Groups pair = {{"mapped/a", "mapped/b"}};
    const std::optional<std::int64_t> window = TWWritebackWindow::ofThisMachine();
    if (!window) {
        EXPECT_EQ(searchAt(3600), pair);
        EXPECT_EQ(fixture.cache->fileCount(), 0u) << "periodic writeback is off: nothing is kept";
    } else {
        // At least as long as the kernel may keep a page dirty.
        const std::int64_t dirty =
            (std::stoll("0" + readFile("/proc/sys/vm/dirty_expire_centisecs")) +
             std::stoll("0" + readFile("/proc/sys/vm/dirty_writeback_centisecs"))) /
            100;
        EXPECT_GE(*window, dirty);
        EXPECT_EQ(searchAt(*window - 1), pair);
        EXPECT_EQ(fixture.cache->fileCount(), 0u);
        map[1] = 'Z'; // into the page still dirty: no time moves
        EXPECT_EQ(searchAt(*window - 1), Groups{});
        EXPECT_EQ(fixture.cache->fileCount(), 0u);
        map[1] = 'm';
        EXPECT_EQ(searchAt(*window + 1), pair);
        EXPECT_GT(fixture.cache->fileCount(), 0u);
    }
    ::munmap(map, 4096);
    ::close(fd);
}

// Clones keep their file system's UUID. With a clone and its original both mounted, a file of
// one would take the digest the other's file of the same inode, size and times left in the
// cache: neither is kept, and each is compared as it is.
TEST(TWDigestCacheSearchTest, MountedClonesShareNoEntries) {
    TWFixtureTree tree, cacheFolder;
    const std::string uuid = "0b1d0b1d-0000-4000-8000-000000000020";
    const std::string one = randomBytes(1000, 21), two = randomBytes(1000, 22);
    {
        TWLoopImage original =
            TWLoopImage::make(tree.path("original.img"), tree.path("original"), uuid);
        if (!original.mounted())
            GTEST_SKIP() << original.problem();
        tree.file("original/one", one);
        tree.file("original/two", two);
    }
    // A clone in which "two" holds the bytes of "one", its inode and times as they were.
    std::ofstream(tree.path("clone.img"), std::ios::binary) << readFile(tree.path("original.img"));
    ASSERT_TRUE(replaceBytesInFile(tree.path("clone.img"), two, one));
    TWLoopImage original = TWLoopImage::mount(tree.path("original.img"), tree.path("original"));
    TWLoopImage clone = TWLoopImage::mount(tree.path("clone.img"), tree.path("clone"));
    ASSERT_TRUE(original.mounted() && clone.mounted()) << original.problem() << clone.problem();
    ASSERT_EQ(readFile(tree.path("clone/two")), one);

    auto cache = std::make_shared<TWDigestCache>(cacheFolder.path("digests.sqlite"));
    auto searchWithCache = [&](const std::string& folder) {
        TWTestSearch search({folder}, contentsParams());
        search.controller->setDigestCache(cache, {}, -3600); // this machine's names
        EXPECT_TRUE(search.run());
        return search.sortedGroupPaths();
    };
    EXPECT_EQ(searchWithCache(clone.folder()),
              (Groups{{tree.path("clone/one"), tree.path("clone/two")}}));
    EXPECT_EQ(searchWithCache(original.folder()), Groups{});
    EXPECT_EQ(cache->fileCount(), 0u);
}

TEST(TWDigestCacheSearchTest, ADamagedCacheIsSetAsideAndTheSearchGoesOn) {
    TWFixtureTree tree, cacheFolder;
    fillWithDuplicates(tree);
    const Groups expected = withoutCache(tree);
    const std::string path = cacheFolder.file("digests.sqlite", std::string(8192, 'x'));
    auto cache = std::make_shared<TWDigestCache>(path);
    EXPECT_EQ(CachedSearch(tree, cache).run(), expected);
    EXPECT_EQ(cache->problem(), TWDigestCache::Problem::setAside);
    EXPECT_TRUE(cache->claimProblemReport());
    EXPECT_FALSE(cache->claimProblemReport());
    EXPECT_GT(cache->fileCount(), 0u); // the new one was filled
}
