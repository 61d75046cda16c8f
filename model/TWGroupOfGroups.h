#pragma once

#include "model/TWDuplicateGroup.h"
#include "model/TWFileSystemPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// The duplicate groups selected in one results window, seen as one flat list of files: flat
// index r is the r-th member when the members of the held groups are laid end to end in the
// order in which the groups were added.
//
// The counts are taken from each group as it is added (published groups do not change), and
// a prefix sum of the group sizes turns a flat index into (group, member) by binary search,
// so every lookup stays cheap with tens of thousands of groups. Main thread only.
class TWGroupOfGroups {
public:
    struct IconSize {
        float width = 0;
        float height = 0;
        bool operator==(const IconSize&) const = default;
    };
    // Where a flat index lies: the group, and the member's index in the group's own order.
    struct Position {
        std::int32_t groupIndex = -1;
        std::uint32_t memberIndex = 0;
    };

    // Adds the group unless this very group is held already.
    void addGroup(TWDuplicateGroupRef group);
    void removeAll();
    // Recomputes the counts, the total and the prefix sums from the held list.
    void update();
    // The same groups in another order: `order[k]` is the index of the group that comes k-th.
    // Each group's members keep their order (setMemberOrder's too), without a look at a
    // group or a file. Ignored unless `order` is a permutation of the group indexes.
    void reorder(const std::vector<std::int32_t>& order);

    std::int32_t groupCount() const { return static_cast<std::int32_t>(groups_.size()); }
    std::int32_t fileCount() const { return static_cast<std::int32_t>(fileCount_); }
    std::uint64_t combinedFileSize() const { return combinedFileSize_; }
    std::string combinedFileSizeString() const;
    bool containsGroup(const TWDuplicateGroup* group) const { return held_.contains(group); }

    // Nothing when the index is negative or not below groupCount().
    TWDuplicateGroup* groupAtIndex(std::int32_t index) const;
    // Nothing when the flat index is negative or not below fileCount().
    TWFileSystemPath* fsPathAtIndex(std::int32_t flatIndex) const;
    TWDuplicateGroup* groupForFSPathAtIndex(std::int32_t flatIndex) const;
    std::optional<Position> positionOfFlatIndex(std::int32_t flatIndex) const;
    // The flat index of the first member of the group at `groupIndex`; -1 when out of range.
    std::int32_t firstFlatIndexOfGroup(std::int32_t groupIndex) const;
    // The size of the group at `groupIndex` as it was added (0 when out of range): read from
    // here, a million files' worth of groups are summed without visiting a group.
    std::uint64_t groupSize(std::int32_t groupIndex) const;
    // The flat index of `node` inside the group at `groupIndex`; -1 when it is not a member.
    std::int32_t flatIndexOfNode(std::int32_t groupIndex, const TWFileSystemPath* node) const;
    // The flat index at which the member `memberIndex` (in its group's own order) of the
    // group at `groupIndex` shows; -1 when out of range.
    std::int32_t flatIndexOfMember(std::int32_t groupIndex, std::uint32_t memberIndex) const;

    // The members of each group shown in another order (a sort of the files table): by flat
    // index, the index of the member shown there in its group's own order; each group's
    // flat range is a permutation of its members. Groups stay where they are. Ignored
    // unless it has one entry per file; dropped whenever the groups change.
    void setMemberOrder(std::vector<std::uint32_t> order);
    // The member (in its group's own order) shown at `flat`, a flat index of the group whose
    // first flat index is `first`: for walks through the groups that know where they are.
    std::uint32_t memberShownAt(std::uint32_t flat, std::uint32_t first) const {
        return order_.empty() ? flat - first : order_[flat];
    }
    bool hasMemberOrder() const { return !order_.empty(); }

    const std::vector<TWDuplicateGroupRef>& groups() const { return groups_; }

    void setIconSize(float width, float height) { size_ = {width, height}; }
    IconSize iconSize() const { return size_; }

private:
    std::vector<TWDuplicateGroupRef> groups_;
    std::unordered_set<const TWDuplicateGroup*> held_;
    std::vector<std::uint32_t> firstIndex_; // flat index of each group's first member
    std::vector<std::uint64_t> sizes_;      // each group's size
    std::uint32_t fileCount_ = 0;
    std::uint64_t combinedFileSize_ = 0;
    IconSize size_;
    std::vector<std::uint32_t> order_;   // by flat index: the member shown there
    std::vector<std::uint32_t> shownAt_; // by flat index in the groups' own order: where it shows
};
