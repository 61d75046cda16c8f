#include "engine/TWKeyMap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// `count` regular files in one folder of `table`, the k-th of `firstSize` + k bytes.
std::vector<TWFileIndex> addFiles(TWFileTable& table, std::uint64_t count,
                                  std::uint64_t firstSize) {
    const TWFolderIndex root = table.addRootFolder("/r", {1, 1});
    std::vector<TWFileIndex> files;
    for (std::uint64_t k = 0; k < count; ++k) {
        TWStatSnapshot stat;
        stat.mode = S_IFREG | 0644;
        stat.size = firstSize + k;
        stat.identity = {1, 100 + k};
        files.push_back(
            table.addFile(root, "f" + std::to_string(k), stat, TWItemKind::regularFile));
    }
    return files;
}

TEST(TWKeyMap, GroupsInTheOrderMadeMembersInFilingOrder) {
    TWFileTable table;
    const std::vector<TWFileIndex> files = addFiles(table, 8, 10);
    using Outcome = TWKeyMap::Filing::Outcome;
    struct Step {
        const char* key;
        std::size_t file;
        Outcome outcome;
        std::size_t partner; // for madeGroup
    };
    // Files 7 and 6 are filed against the table's order: filing order counts.
    const Step steps[] = {
        {"A", 0, Outcome::first, 0},     {"B", 1, Outcome::first, 0},
        {"A", 2, Outcome::madeGroup, 0}, {"C", 3, Outcome::first, 0},
        {"B", 4, Outcome::madeGroup, 1}, {"A", 5, Outcome::joinedGroup, 0},
        {"D", 7, Outcome::first, 0},     {"D", 6, Outcome::madeGroup, 7},
    };
    TWKeyMap map;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " f" + std::to_string(step.file));
        const TWKeyMap::Filing filing = map.file(step.key, files[step.file], table);
        EXPECT_EQ(filing.outcome, step.outcome);
        if (step.outcome == Outcome::madeGroup) {
            EXPECT_EQ(filing.partner, files[step.partner]);
        }
    }
    ASSERT_EQ(map.groups().size(), 3u);
    EXPECT_EQ(map.groupedFileCount(), 7u);
    EXPECT_EQ(map.keyCount(), 4u);
    const std::vector<std::vector<TWFileIndex>> expected = {
        {files[0], files[2], files[5]}, {files[1], files[4]}, {files[7], files[6]}};
    EXPECT_EQ(map.members(), expected);
    const char* keys[] = {"A", "B", "D"};
    const std::uint64_t sizes[] = {10 + 12 + 15, 11 + 14, 17 + 16};
    for (std::size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(map.keyOf(map.groups()[g]), keys[g]);
        EXPECT_EQ(map.groups()[g].count, expected[g].size());
        EXPECT_EQ(map.groups()[g].size, sizes[g]);
    }

    // A key map cleared and filled again knows nothing of before.
    map.clear();
    EXPECT_TRUE(map.members().empty());
    EXPECT_EQ(map.file("A", files[3], table).outcome, Outcome::first);
    EXPECT_EQ(map.file("A", files[1], table).outcome, Outcome::madeGroup);
    EXPECT_EQ(map.members(), (std::vector<std::vector<TWFileIndex>>{{files[3], files[1]}}));
}

// Enough keys to grow the slot table many times and fill several key blocks; keys of every
// shape (empty, NUL and 0xff bytes, one far longer than the rest, which starts a new block).
// Each is filed twice, and every group keeps its own key and its two files; a map moved from
// its stage to the next keeps them too.
TEST(TWKeyMap, GrowsAndKeepsEveryKeyWhole) {
    TWFileTable table;
    const std::vector<TWFileIndex> files = addFiles(table, 64, 0);
    std::vector<std::string> keys = {"", std::string("\0", 1), std::string("a\0b", 3), "\xff\xfe",
                                     std::string(300000, 'L')};
    for (int k = 0; keys.size() < 120000; ++k)
        keys.push_back("key " + std::to_string(k) +
                       std::string(static_cast<std::size_t>(k % 40), '\n'));

    TWKeyMap map;
    using Outcome = TWKeyMap::Filing::Outcome;
    for (std::size_t k = 0; k < keys.size(); ++k)
        ASSERT_EQ(map.file(keys[k], files[k % 64], table).outcome, Outcome::first) << k;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const TWKeyMap::Filing filing = map.file(keys[k], files[(k + 1) % 64], table);
        ASSERT_EQ(filing.outcome, Outcome::madeGroup) << k;
        ASSERT_EQ(filing.partner, files[k % 64]) << k;
        ASSERT_EQ(filing.group, k) << k;
    }
    EXPECT_EQ(map.keyCount(), keys.size());

    const TWKeyMap moved = std::move(map);
    ASSERT_EQ(moved.groups().size(), keys.size());
    EXPECT_EQ(moved.groupedFileCount(), 2 * keys.size());
    const std::vector<std::vector<TWFileIndex>> members = moved.members();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(moved.keyOf(moved.groups()[k]), keys[k]) << k;
        ASSERT_EQ(members[k], (std::vector<TWFileIndex>{files[k % 64], files[(k + 1) % 64]})) << k;
        ASSERT_EQ(moved.groups()[k].size, k % 64 + (k + 1) % 64) << k;
    }
}

} // namespace
