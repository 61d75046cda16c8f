/*
 * Keeps a list of duplicate groups as one flat list of files: firstIndex_ is a prefix sum of
 * member counts, and sizes_ holds each group's size. A flat index maps to (group, member) by
 * binary search over firstIndex_. An optional member order maps each flat slot to the member shown
 * there (order_), with shownAt_ as its inverse. addGroup and update rebuild the sums and drop any
 * member order; reorder moves groups along with their slices of order_ and rebuilds shownAt_.
 */
#include "model/TWGroupOfGroups.h"

#include "model/TWSizeText.h"

#include <algorithm>

void TWGroupOfGroups::addGroup(TWDuplicateGroupRef group) {
    // held_ turns away the same group object a second time; a null or repeated group leaves every
    // field as it was.
    if (!group || !held_.insert(group.get()).second)
        return;
    firstIndex_.push_back(fileCount_);
    fileCount_ += group->count();
    sizes_.push_back(group->size());
    combinedFileSize_ += sizes_.back();
    groups_.push_back(std::move(group));
    // Any member order is dropped, since order_ must hold exactly one entry per file.
    order_.clear();
    shownAt_.clear();
}

void TWGroupOfGroups::removeAll() {
    groups_.clear();
    held_.clear();
    firstIndex_.clear();
    sizes_.clear();
    fileCount_ = 0;
    combinedFileSize_ = 0;
    order_.clear();
    shownAt_.clear();
}

void TWGroupOfGroups::update() {
    order_.clear();
    shownAt_.clear();
    held_.clear();
    firstIndex_.clear();
    fileCount_ = 0;
    combinedFileSize_ = 0;
    sizes_.clear();
    // Counts and sizes are read from each group again, and held_ is rebuilt from the same list.
    for (const TWDuplicateGroupRef& group : groups_) {
        held_.insert(group.get());
        firstIndex_.push_back(fileCount_);
        fileCount_ += group->count();
        sizes_.push_back(group->size());
        combinedFileSize_ += sizes_.back();
    }
}

void TWGroupOfGroups::reorder(const std::vector<std::int32_t>& order) {
    const std::size_t count = groups_.size();
    if (order.size() != count)
        return;
    // Any entry that is out of range or seen twice rejects the order; with order.size() equal to
    // count, this leaves only permutations.
    std::vector<bool> seen(count, false);
    for (std::int32_t g : order) {
        if (g < 0 || static_cast<std::size_t>(g) >= count || seen[static_cast<std::size_t>(g)])
            return;
        seen[static_cast<std::size_t>(g)] = true;
    }
    // Member counts from the prefix sums: no group is visited.
    auto countOf = [&](std::size_t g) {
        // The last group has no next prefix, so its end is fileCount_: with firstIndex_ [0, 3, 5]
        // and fileCount_ 9, group 2 has 4 members.
        return (g + 1 < count ? firstIndex_[g + 1] : fileCount_) - firstIndex_[g];
    };
    std::vector<TWDuplicateGroupRef> groups(count);
    std::vector<std::uint32_t> firstIndex(count);
    std::vector<std::uint64_t> sizes(count);
    // Empty when there is no member order, so the copy and the shownAt_ rebuild below are skipped.
    std::vector<std::uint32_t> memberOrder(order_.empty() ? 0 : fileCount_);
    std::uint32_t next = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const auto g = static_cast<std::size_t>(order[k]);
        const std::uint32_t members = countOf(g);
        groups[k] = std::move(groups_[g]);
        firstIndex[k] = next;
        sizes[k] = sizes_[g];
        if (!order_.empty())
            std::copy_n(order_.begin() + firstIndex_[g], members, memberOrder.begin() + next);
        next += members;
    }
    groups_ = std::move(groups);
    firstIndex_ = std::move(firstIndex);
    sizes_ = std::move(sizes);
    shownAt_.clear();
    if (!order_.empty()) {
        shownAt_.assign(fileCount_, 0);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint32_t first = firstIndex_[k];
            for (std::uint32_t flat = first; flat < first + countOf(k); ++flat)
                shownAt_[first + memberOrder[flat]] = flat;
        }
    }
    order_ = std::move(memberOrder);
}

std::string TWGroupOfGroups::combinedFileSizeString() const {
    return stringForFileSize(combinedFileSize_);
}

TWDuplicateGroup* TWGroupOfGroups::groupAtIndex(std::int32_t index) const {
    if (index < 0 || index >= groupCount())
        return nullptr;
    return groups_[static_cast<std::size_t>(index)].get();
}

std::optional<TWGroupOfGroups::Position>
TWGroupOfGroups::positionOfFlatIndex(std::int32_t flatIndex) const {
    if (flatIndex < 0 || static_cast<std::uint32_t>(flatIndex) >= fileCount_)
        return std::nullopt;
    auto flat = static_cast<std::uint32_t>(flatIndex);
    // The last group whose first member is at or before the index holds it; groups are
    // never empty, so no two groups share a first index.
    auto after = std::upper_bound(firstIndex_.begin(), firstIndex_.end(), flat);
    auto group = static_cast<std::size_t>(after - firstIndex_.begin()) - 1;
    return Position{static_cast<std::int32_t>(group),
                    order_.empty() ? flat - firstIndex_[group] : order_[flat]};
}

TWFileSystemPath* TWGroupOfGroups::fsPathAtIndex(std::int32_t flatIndex) const {
    auto position = positionOfFlatIndex(flatIndex);
    if (!position)
        return nullptr;
    return groups_[static_cast<std::size_t>(position->groupIndex)]->nodeAtIndex(
        position->memberIndex);
}

TWDuplicateGroup* TWGroupOfGroups::groupForFSPathAtIndex(std::int32_t flatIndex) const {
    auto position = positionOfFlatIndex(flatIndex);
    return position ? groups_[static_cast<std::size_t>(position->groupIndex)].get() : nullptr;
}

std::int32_t TWGroupOfGroups::firstFlatIndexOfGroup(std::int32_t groupIndex) const {
    if (groupIndex < 0 || groupIndex >= groupCount())
        return -1;
    return static_cast<std::int32_t>(firstIndex_[static_cast<std::size_t>(groupIndex)]);
}

std::uint64_t TWGroupOfGroups::groupSize(std::int32_t groupIndex) const {
    if (groupIndex < 0 || groupIndex >= groupCount())
        return 0;
    return sizes_[static_cast<std::size_t>(groupIndex)];
}

std::int32_t TWGroupOfGroups::flatIndexOfNode(std::int32_t groupIndex,
                                              const TWFileSystemPath* node) const {
    const TWDuplicateGroup* group = groupAtIndex(groupIndex);
    if (!group || !node)
        return -1;
    const auto& members = group->fsNodes();
    // The group's members are scanned by pointer, and the match is mapped to its shown slot
    // through flatIndexOfMember.
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].get() == node)
            return flatIndexOfMember(groupIndex, static_cast<std::uint32_t>(i));
    return -1;
}

std::int32_t TWGroupOfGroups::flatIndexOfMember(std::int32_t groupIndex,
                                                std::uint32_t memberIndex) const {
    const TWDuplicateGroup* group = groupAtIndex(groupIndex);
    if (!group || memberIndex >= group->count())
        return -1;
    const std::uint32_t natural = firstIndex_[static_cast<std::size_t>(groupIndex)] + memberIndex;
    return static_cast<std::int32_t>(shownAt_.empty() ? natural : shownAt_[natural]);
}

void TWGroupOfGroups::setMemberOrder(std::vector<std::uint32_t> order) {
    order_.clear();
    shownAt_.clear();
    if (order.size() != fileCount_)
        return;
    // Marks natural slots that no entry has claimed yet, so a member index given twice within one
    // group is caught.
    constexpr std::uint32_t kUnset = 0xffffffffu;
    shownAt_.assign(fileCount_, kUnset);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const std::uint32_t first = firstIndex_[g];
        const std::uint32_t count = groups_[g]->count();
        for (std::uint32_t flat = first; flat < first + count; ++flat) {
            // An out-of-range or repeated member leaves both order_ and shownAt_ empty, and every
            // group falls back to its own order.
            if (order[flat] >= count || shownAt_[first + order[flat]] != kUnset) {
                shownAt_.clear();
                return;
            }
            shownAt_[first + order[flat]] = flat;
        }
    }
    order_ = std::move(order);
}
