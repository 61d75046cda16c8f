/*
 * Checks that a search with an index sink reports every regular file it records, each with the
 * strong digest of its whole contents, and then one finish call that marks the index complete.
 * RecordingSink keeps what the controller sends it: digests by path, the file indices in arrival
 * order, and how often and how the index finished. The first test compares those digests with
 * digests computed here, and compares the groups with a run that has no sink. The second test runs
 * twice over a shared digest cache and checks that the second run reads no bytes yet reports the
 * same digests.
 */
#include "engine/TWSearchController.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"
#include "support/TWTestSearchHost.h"

#include <gtest/gtest.h>

#include <map>

// A search's index: every regular file the walk recorded, with the digest of all its bytes,
// whether or not it has a duplicate here; read once and then, with the cache, never again.

namespace {

// Digests are stored by path, so a path reported twice would count once; order keeps every call,
// so the test can require files to arrive in ascending index order.
class RecordingSink final : public TWIndexSink {
public:
    void addFile(const TWFileTable& table, TWFileIndex file,
                 const TWStrongDigest& digest) override {
        files[table.filePath(file)] = digest;
        order.push_back(file);
    }
    // Counts calls so the test can require exactly one finish, and keeps the flag from the last
    // call.
    void finish(bool isComplete) override {
        ++finishes;
        complete = isComplete;
    }

    std::map<std::string, TWStrongDigest> files;
    std::vector<TWFileIndex> order;
    int finishes = 0;
    bool complete = false;
};

} // namespace

TEST(TWIndexTest, ListsEveryRegularFileWithTheDigestOfItsBytes) {
    TWFixtureTree tree;
    std::map<std::string, std::string> contents = {
        {"empty", ""},
        {"small", "a few bytes"},
        {"small copy", "a few bytes"},
        {"edge", randomBytes(4096, 1)},
        {"large", randomBytes(600000, 2)},
        {"deep/down/unique", randomBytes(5001, 3)},
        {".invisible", "hidden but searched"},
    };
    for (const auto& [name, bytes] : contents)
        tree.file(name, bytes);
    // Neither the symlink nor the FIFO is a regular file, so the sink must still hold exactly the
    // seven entries of contents.
    tree.symlink("link", "small");
    tree.fifo("pipe");

    // Any criteria: here sizes alone, so that nothing else reads contents.
    TWTestSearch search({tree.root()}, {{TWParamKey::kSizesMatch, TWParamValue("")}});
    auto sink = std::make_shared<RecordingSink>();
    search.controller->setIndexSink(sink);
    ASSERT_TRUE(search.run());
    EXPECT_EQ(sink->finishes, 1);
    EXPECT_TRUE(sink->complete);
    // Seven entries: the empty file, the unique deep file and the hidden file count as well, so
    // files without a duplicate are indexed too.
    ASSERT_EQ(sink->files.size(), contents.size());
    for (const auto& [name, bytes] : contents) {
        SCOPED_TRACE(name);
        auto found = sink->files.find(tree.path(name));
        ASSERT_NE(found, sink->files.end());
        EXPECT_EQ(
            found->second,
            strongDigestOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    }
    EXPECT_TRUE(std::is_sorted(sink->order.begin(), sink->order.end()));
    // The search's own groups are what they are without an index.
    TWTestSearch plain({tree.root()}, {{TWParamKey::kSizesMatch, TWParamValue("")}});
    ASSERT_TRUE(plain.run());
    // Setting an index sink must not change which duplicate groups the search finds.
    EXPECT_EQ(search.sortedGroupPaths(), plain.sortedGroupPaths());
}

TEST(TWIndexTest, WithTheCacheARepeatedIndexReadsNothing) {
    TWFixtureTree tree, cacheFolder;
    tree.file("one", randomBytes(300000, 4));
    tree.file("two", randomBytes(3000, 5));
    // "one" and "three" are made from the same size and seed, so they form the only group and
    // "two" stays alone.
    tree.file("three", randomBytes(300000, 4));
    // Both runs share this one cache, backed by a file in a separate fixture folder, so digests
    // stored by the first run are there for the second.
    auto cache = std::make_shared<TWDigestCache>(cacheFolder.path("digests.sqlite"));
    std::map<std::string, TWStrongDigest> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TWTestSearch search({tree.root()}, {{TWParamKey::kContentsMatch, TWParamValue("")}});
        search.controller->setDigestCache(
            cache, [](std::uint64_t) { return std::optional<std::string>("fixture"); }, -3600);
        auto sink = std::make_shared<RecordingSink>();
        search.controller->setIndexSink(sink);
        ASSERT_TRUE(search.run());
        EXPECT_EQ(search.sortedGroupPaths(),
                  (std::vector<std::vector<std::string>>{{tree.path("one"), tree.path("three")}}));
        EXPECT_EQ(sink->files.size(), 3u);
        const auto& figures = search.controller->lastReadingFigures();
        // The first run has to read contents to make digests; the second must take every digest
        // from the cache, read zero bytes, and still report a map equal to the first.
        if (run == 0) {
            first = sink->files;
            EXPECT_GT(figures.digestsRead, 0u);
        } else {
            EXPECT_EQ(sink->files, first);
            EXPECT_EQ(figures.digestsRead, 0u);
            EXPECT_EQ(figures.bytesRead, 0u);
        }
    }
}
