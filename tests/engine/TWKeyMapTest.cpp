#include "engine/TWKeyMap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

TEST(TWKeyMap, GroupsInTheOrderMadeMembersInFilingOrder) {
    TWFileTable table;
    const TWFolderIndex root = table.addRootFolder("/r", {1, 1});
    std::vector<TWFileIndex> files;
    for (std::uint64_t k = 0; k < 8; ++k) {
        TWStatSnapshot stat;
        stat.mode = S_IFREG | 0644;
        stat.size = 10 + k;
        stat.identity = {1, 100 + k};
        files.push_back(table.addFile(root, "f" + std::to_string(k), stat, TWItemKind::regularFile));
    }
    using Outcome = TWKeyMap::Filing::Outcome;
    struct Step {
        const char* key;
        std::size_t file;
        Outcome outcome;
        std::size_t partner; // for madeGroup
    };
    // Files 7 and 6 are filed against the table's order: filing order counts.
    const Step steps[] = {
        {"A", 0, Outcome::first, 0},  {"B", 1, Outcome::first, 0},
        {"A", 2, Outcome::madeGroup, 0}, {"C", 3, Outcome::first, 0},
        {"B", 4, Outcome::madeGroup, 1}, {"A", 5, Outcome::joinedGroup, 0},
        {"D", 7, Outcome::first, 0},  {"D", 6, Outcome::madeGroup, 7},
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

} // namespace
