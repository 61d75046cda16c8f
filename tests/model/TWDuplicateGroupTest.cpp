/*
 * Tests for TWDuplicateGroup built from real fixture files: each test makes files of chosen sizes
 * and modification times in the fixture's tree, wraps them as path nodes and checks the group's
 * indexing, removal, totals and size text. It also checks which member is chosen as biggest,
 * smallest, oldest and newest, and the order doCleanup leaves. The tree lives as long as each
 * test, so the files stay on disk while the group's nodes are asked about them; one test unlinks a
 * file partway through to see how a missing date is treated.
 */
#include "model/TWDuplicateGroup.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class DuplicateGroupTest : public ::testing::Test {
protected:
    // A node for a new file of `size` bytes, modified at `modified` (seconds).
    TWFileSystemPathRef node(const std::string& name, std::uint64_t size,
                             std::int64_t modified = 1'000'000'000) {
        // The date is set after the file is written and the node is made last, so the node sees
        // both the final size and the chosen date.
        tree.fileOfSize(name, size);
        tree.setModified(name, modified);
        return TWFileSystemPath::initWithAbsolutePath(tree.path(name));
    }

    // The member's index in the group.
    static std::size_t indexOf(const TWDuplicateGroup& group, const TWFileSystemPath* member) {
        for (std::size_t i = 0; i < group.fsNodes().size(); ++i)
            if (group.fsNodes()[i].get() == member)
                return i;
        // An absent member gives the count, one past the last index, so a failed lookup never
        // equals a real position.
        return group.fsNodes().size();
    }

    TWFixtureTree tree;
};

TEST_F(DuplicateGroupTest, NodeAtIndexStopsAtCount) {
    TWDuplicateGroup group(node("a", 1));
    group.addNode(node("b", 1));
    EXPECT_EQ(group.count(), 2u);
    EXPECT_EQ(group.nodeAtIndex(0), group.firstNode());
    EXPECT_NE(group.nodeAtIndex(1), nullptr);
    EXPECT_EQ(group.nodeAtIndex(2), nullptr);
    // The largest unsigned 32-bit index must also give null, not only the index just past the last
    // member.
    EXPECT_EQ(group.nodeAtIndex(0xFFFFFFFFu), nullptr);
}

TEST_F(DuplicateGroupTest, RemovedMembersLeaveTheOthersInOrderAndTheTotal) {
    TWDuplicateGroup group(node("a", 10));
    group.addNode(node("b", 20));
    group.addNode(node("c", 40));
    const TWFileSystemPath* b = group.nodeAtIndex(1);
    // The null entry matches no member, so only b goes and the total drops from 10 + 20 + 40 = 70
    // to 50.
    group.removeNodes({b, nullptr});
    ASSERT_EQ(group.count(), 2u);
    EXPECT_EQ(group.nodeAtIndex(0)->lastPathComponent(), "a");
    EXPECT_EQ(group.nodeAtIndex(1)->lastPathComponent(), "c");
    EXPECT_EQ(group.size(), 50u);
}

// With equal size and date, all four choices are expected to give the first member, so ties go to
// the member added earlier.
TEST_F(DuplicateGroupTest, EqualMembersAllChooseTheFirst) {
    TWDuplicateGroup group(node("a", 5, 100));
    group.addNode(node("b", 5, 100));
    TWFileSystemPath* first = group.firstNode();
    EXPECT_EQ(group.biggestNode(), first);
    EXPECT_EQ(group.smallestNode(), first);
    EXPECT_EQ(group.newestNode(), first);
    EXPECT_EQ(group.oldestNode(), first);
}

TEST_F(DuplicateGroupTest, SizeOrderBeforeAndAfterCleanup) {
    auto ten = node("ten", 10);
    auto thirtyA = node("thirtyA", 30);
    auto thirtyB = node("thirtyB", 30);
    TWDuplicateGroup group(ten);
    group.addNode(thirtyA);
    group.addNode(thirtyB);
    EXPECT_EQ(group.size(), 70u);
    // thirtyA and thirtyB tie at 30; thirtyA, added first, is expected as the biggest.
    EXPECT_EQ(group.biggestNode(), thirtyA.get());
    EXPECT_EQ(group.smallestNode(), ten.get());

    // After doCleanup the members are expected biggest first, and the total stays 30 + 30 + 10 =
    // 70.
    group.doCleanup();
    ASSERT_EQ(group.count(), 3u);
    EXPECT_EQ(group.nodeAtIndex(0), thirtyA.get()); // equal sizes keep their order
    EXPECT_EQ(group.nodeAtIndex(1), thirtyB.get());
    EXPECT_EQ(group.nodeAtIndex(2), ten.get());
    // The biggest and smallest must follow the new order and now sit at the two ends.
    EXPECT_EQ(indexOf(group, group.biggestNode()), 0u);
    EXPECT_EQ(indexOf(group, group.smallestNode()), 2u);
    EXPECT_EQ(group.size(), 70u);
}

TEST_F(DuplicateGroupTest, OldestAndNewestGoByModificationDateFirstOfEqualsWins) {
    TWDuplicateGroup group(node("m300", 1, 300));
    group.addNode(node("m100", 1, 100));
    group.addNode(node("m200", 1, 200));
    group.addNode(node("alsoM100", 1, 100));
    group.addNode(node("alsoM300", 1, 300));
    // Dates run 300, 100, 200, 100, 300; of each tied pair the one added earlier wins, so m100
    // beats alsoM100 and m300 beats alsoM300.
    EXPECT_EQ(group.oldestNode()->lastPathComponent(), "m100");
    EXPECT_EQ(group.newestNode()->lastPathComponent(), "m300");
}

TEST_F(DuplicateGroupTest, MemberWhoseDateIsGoneIsNeverOldestOrNewest) {
    auto gone = node("gone", 1, 50);
    TWDuplicateGroup group(gone);
    group.addNode(node("m100", 1, 100));
    group.addNode(node("m200", 1, 200));
    // gone has the oldest date, 50, but once its file is unlinked its date cannot be read and m100
    // is expected instead.
    ASSERT_EQ(::unlink(tree.path("gone").c_str()), 0);
    EXPECT_EQ(group.oldestNode()->lastPathComponent(), "m100");
    EXPECT_EQ(group.newestNode()->lastPathComponent(), "m200");
}

TEST_F(DuplicateGroupTest, TotalsAndSizeText) {
    TWDuplicateGroup thousands(node("k1", 1000));
    thousands.addNode(node("k2", 1000));
    thousands.addNode(node("k3", 1000));
    EXPECT_EQ(thousands.size(), 3000u);
    // 3000 / 1024 = 2.9297, shown with two decimals as 2.93kb.
    EXPECT_EQ(thousands.sizeString(), "2.93kb");

    TWDuplicateGroup empties(node("e1", 0));
    empties.addNode(node("e2", 0));
    EXPECT_EQ(empties.size(), 0u);
    EXPECT_EQ(empties.size(), 0u); // asked again: still nothing to add up
    // A zero total is written as bytes, not in a larger unit.
    EXPECT_EQ(empties.sizeString(), "0 bytes");
}

TEST_F(DuplicateGroupTest, GroupSizeCompareUsesTheWhole64Bits) {
    std::string big = tree.file("big");
    // 1 << 32 bytes is one past the 32-bit range, so a comparison that kept only the low 32 bits
    // would see 0 for it.
    ASSERT_EQ(::truncate(big.c_str(), 1ll << 32), 0);
    TWDuplicateGroup bigGroup(TWFileSystemPath::initWithAbsolutePath(big));
    TWDuplicateGroup small(node("one", 1));
    TWDuplicateGroup alsoSmall(node("alsoOne", 1));
    // Bigger sorts first: -1 when this group is larger, 1 when smaller, 0 on equal totals.
    EXPECT_EQ(bigGroup.sizeCompare(small), -1);
    EXPECT_EQ(small.sizeCompare(bigGroup), 1);
    EXPECT_EQ(small.sizeCompare(alsoSmall), 0);
}

} // namespace
