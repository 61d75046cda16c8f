/*
 * Tests for TWGroupOfGroups, which lays the members of its duplicate groups out as one flat run of
 * indices, group after group. Most groups are built from nodes for paths that need not exist,
 * since only their names and order matter; real files are used only where byte totals are checked.
 * The tests compare flat-index lookups in both directions with a plain walk, check that a group
 * added twice counts once, and follow how a member order and a reorder of the groups move the flat
 * indices. Anything that is not a permutation is expected to be refused.
 */
#include "model/TWGroupOfGroups.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A group of `count` nodes for paths that need not exist; the names tell the members apart.
TWDuplicateGroupRef groupOf(const std::string& prefix, int count) {
    // A group is created with its first member; the rest are added after it, so groupOf("b", 3)
    // holds b0, b1 and b2 in that order.
    auto group = TWDuplicateGroup::groupWithNode(
        TWFileSystemPath::initWithAbsolutePath("/nonexistent/" + prefix + "0"));
    for (int i = 1; i < count; ++i)
        group->addNode(
            TWFileSystemPath::initWithAbsolutePath("/nonexistent/" + prefix + std::to_string(i)));
    return group;
}

std::string nameAt(const TWGroupOfGroups& groups, int index) {
    TWFileSystemPath* node = groups.fsPathAtIndex(index);
    // "(none)" stands for a null answer, so an out-of-range index can be compared as text in the
    // case tables.
    return node ? node->lastPathComponent() : std::string("(none)");
}

TEST(TWGroupOfGroups, FlatIndexRunsThroughTheGroupsInTheOrderOfAdding) {
    TWGroupOfGroups groups;
    auto two = groupOf("a", 2);
    auto three = groupOf("b", 3);
    groups.addGroup(two);
    groups.addGroup(three);

    // Flat 0-1 are a's members and 2-4 are b's; -1 and 5, just before and just after the run, must
    // give null.
    struct Case {
        int index;
        const char* name;
        TWDuplicateGroup* group;
    } cases[] = {
        {-1, "(none)", nullptr}, {0, "a0", two.get()},   {1, "a1", two.get()},
        {2, "b0", three.get()},  {3, "b1", three.get()}, {4, "b2", three.get()},
        {5, "(none)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(nameAt(groups, c.index), c.name);
        EXPECT_EQ(groups.groupForFSPathAtIndex(c.index), c.group);
    }
    EXPECT_EQ(groups.groupCount(), 2);
    EXPECT_EQ(groups.fileCount(), 5);
    EXPECT_EQ(groups.groupAtIndex(-1), nullptr);
    EXPECT_EQ(groups.groupAtIndex(1), three.get());
    EXPECT_EQ(groups.groupAtIndex(2), nullptr);
    // Group 1 starts after group 0's two members, at flat index 2.
    EXPECT_EQ(groups.firstFlatIndexOfGroup(1), 2);
    EXPECT_EQ(groups.flatIndexOfNode(1, three->nodeAtIndex(2)), 4);
    // A member looked up under a group it does not belong to gives -1.
    EXPECT_EQ(groups.flatIndexOfNode(0, three->nodeAtIndex(2)), -1);
}

TEST(TWGroupOfGroups, AddingTheSameGroupTwiceCountsItOnce) {
    TWFixtureTree tree;
    auto group = TWDuplicateGroup::groupWithNode(
        TWFileSystemPath::initWithAbsolutePath(tree.fileOfSize("a", 100)));
    group->addNode(TWFileSystemPath::initWithAbsolutePath(tree.fileOfSize("b", 100)));
    TWGroupOfGroups groups;
    groups.addGroup(group);
    // The second add is ignored: one group, two files, 100 + 100 = 200 bytes.
    groups.addGroup(group);
    EXPECT_EQ(groups.groupCount(), 1);
    EXPECT_EQ(groups.fileCount(), 2);
    EXPECT_EQ(groups.combinedFileSize(), 200u);
    EXPECT_EQ(groups.combinedFileSizeString(), "200 bytes");
    EXPECT_TRUE(groups.containsGroup(group.get()));

    groups.update();
    EXPECT_EQ(groups.fileCount(), 2);
    EXPECT_EQ(groups.combinedFileSize(), 200u);

    // removeAll also forgets which groups it held, so the same group can go in again and count its
    // two files once more.
    groups.removeAll();
    EXPECT_EQ(groups.groupCount(), 0);
    EXPECT_EQ(groups.fileCount(), 0);
    EXPECT_EQ(groups.combinedFileSize(), 0u);
    EXPECT_EQ(groups.fsPathAtIndex(0), nullptr);
    EXPECT_FALSE(groups.containsGroup(group.get()));
    // A group let go of can be added again.
    groups.addGroup(group);
    EXPECT_EQ(groups.fileCount(), 2);
}

// The binary search must agree with a plain walk over many groups of mixed sizes.
TEST(TWGroupOfGroups, LookupAgreesWithAWalkOverManyGroups) {
    TWGroupOfGroups groups;
    std::vector<std::pair<TWDuplicateGroup*, std::uint32_t>> expected;
    for (int g = 0; g < 300; ++g) {
        // Sizes 2 + g % 5 run from 2 to 6, so groups start at uneven flat indices: groups 0, 1 and
        // 2 start at 0, 2 and 5.
        auto group = groupOf("g" + std::to_string(g) + "-", 2 + g % 5);
        for (std::uint32_t m = 0; m < group->count(); ++m)
            expected.emplace_back(group.get(), m);
        groups.addGroup(group);
    }
    ASSERT_EQ(groups.fileCount(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto index = static_cast<std::int32_t>(i);
        // ASSERT stops at the first mismatch instead of reporting every one of the more than a
        // thousand indices.
        ASSERT_EQ(groups.groupForFSPathAtIndex(index), expected[i].first) << i;
        ASSERT_EQ(groups.fsPathAtIndex(index), expected[i].first->nodeAtIndex(expected[i].second))
            << i;
    }
}

TEST(TWGroupOfGroups, IconSizeIsZeroUntilSet) {
    TWGroupOfGroups groups;
    EXPECT_EQ(groups.iconSize(), (TWGroupOfGroups::IconSize{0, 0}));
    groups.setIconSize(16, 16);
    EXPECT_EQ(groups.iconSize(), (TWGroupOfGroups::IconSize{16, 16}));
}

} // namespace

// A sorted files table shows each group's members in another order; every lookup follows
// it both ways, and an order that is no permutation of each group is not taken.
TEST(TWGroupOfGroups, MemberOrderIsFollowedBothWays) {
    TWGroupOfGroups groups;
    auto two = groupOf("a", 2);
    auto three = groupOf("b", 3);
    groups.addGroup(two);
    groups.addGroup(three);
    // The order gives, for each flat index, a member index within its group: {1, 0} for a and {2,
    // 0, 1} for b, so flat 2 shows b2.
    groups.setMemberOrder({1, 0, 2, 0, 1});
    ASSERT_TRUE(groups.hasMemberOrder());
    const char* shown[] = {"a1", "a0", "b2", "b0", "b1"};
    for (int flat = 0; flat < 5; ++flat) {
        SCOPED_TRACE(flat);
        EXPECT_EQ(nameAt(groups, flat), shown[flat]);
        // Each position found for a flat index must lead back to that same index, by member index
        // and by node alike.
        const auto position = groups.positionOfFlatIndex(flat);
        ASSERT_TRUE(position);
        EXPECT_EQ(groups.flatIndexOfMember(position->groupIndex, position->memberIndex), flat);
        EXPECT_EQ(groups.flatIndexOfNode(position->groupIndex, groups.fsPathAtIndex(flat)), flat);
    }
    EXPECT_EQ(groups.firstFlatIndexOfGroup(1), 2); // groups stay where they were
    // A three-member group has no member 3.
    EXPECT_EQ(groups.flatIndexOfMember(1, 3), -1);

    // Refused in turn: too short, a repeat within a, and an index past b's three members; each
    // refusal also drops the order set before it, back to adding order.
    for (const std::vector<std::uint32_t>& wrong :
         {std::vector<std::uint32_t>{0, 1, 2}, {0, 0, 0, 1, 2}, {1, 0, 3, 0, 1}}) {
        groups.setMemberOrder(wrong);
        EXPECT_FALSE(groups.hasMemberOrder());
        EXPECT_EQ(nameAt(groups, 0), "a0");
    }
    groups.setMemberOrder({1, 0, 0, 1, 2});
    groups.addGroup(groupOf("c", 2)); // a change of the groups drops the order
    EXPECT_FALSE(groups.hasMemberOrder());
    EXPECT_EQ(nameAt(groups, 0), "a0");
}

// A new order of the groups carries each group's members, in their shown order, along.
TEST(TWGroupOfGroups, ReorderMovesWholeGroupsWithTheirMemberOrder) {
    TWGroupOfGroups groups;
    groups.addGroup(groupOf("a", 2));
    groups.addGroup(groupOf("b", 3));
    groups.addGroup(groupOf("c", 1));
    const std::uint64_t total = groups.combinedFileSize();
    // a shows {1, 0}, b shows {2, 0, 1} and c shows {0}.
    groups.setMemberOrder({1, 0, 2, 0, 1, 0});
    // Groups now go c, b, a, each with its shown order, so b's run starts at flat 1 with b2.
    groups.reorder({2, 1, 0});
    const char* shown[] = {"c0", "b2", "b0", "b1", "a1", "a0"};
    for (int flat = 0; flat < 6; ++flat) {
        SCOPED_TRACE(flat);
        EXPECT_EQ(nameAt(groups, flat), shown[flat]);
        const auto position = groups.positionOfFlatIndex(flat);
        ASSERT_TRUE(position);
        EXPECT_EQ(groups.flatIndexOfMember(position->groupIndex, position->memberIndex), flat);
    }
    EXPECT_EQ(groups.firstFlatIndexOfGroup(1), 1);
    EXPECT_EQ(groups.groupAtIndex(0)->firstNode()->lastPathComponent(), "c0");
    // Only the positions of whole groups change, so the total is unchanged.
    EXPECT_EQ(groups.combinedFileSize(), total);

    // Anything but a permutation of the groups leaves them as they are.
    for (const std::vector<std::int32_t>& wrong :
         {std::vector<std::int32_t>{0, 1}, {0, 0, 1}, {0, 1, 3}, {-1, 0, 1}}) {
        // Too short, a repeat, an index past the last group, and a negative index: none moves c0
        // from the front or a0 from the end.
        groups.reorder(wrong);
        EXPECT_EQ(nameAt(groups, 0), "c0");
        EXPECT_EQ(nameAt(groups, 5), "a0");
    }
    // Without a member order, the groups' own orders.
    TWGroupOfGroups plain;
    plain.addGroup(groupOf("a", 2));
    plain.addGroup(groupOf("b", 1));
    // With no member order, each group is shown in its own adding order: b0, then a0 and a1.
    plain.reorder({1, 0});
    EXPECT_FALSE(plain.hasMemberOrder());
    EXPECT_EQ(nameAt(plain, 0), "b0");
    EXPECT_EQ(nameAt(plain, 1), "a0");
    EXPECT_EQ(nameAt(plain, 2), "a1");
}
