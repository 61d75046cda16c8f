/*
 * Keeps a group's members as shared node references together with a running byte total that
 * addNode and removeNodes adjust, so size() never reads a member again. The oldest, newest,
 * biggest and smallest pickers share one scan that keeps the earliest member unless a later one is
 * strictly better. They rely on the group having at least one member. doCleanup orders members
 * largest first with a stable sort, and sizeCompare orders whole groups the same way.
 */
#include "model/TWDuplicateGroup.h"

#include "model/TWSizeText.h"

#include <algorithm>

void TWDuplicateGroup::addNode(TWFileSystemPathRef node) {
    // A node caches its size after the first fileSize() call, so removeNodes subtracts the same
    // amount that was added here.
    size_ += node->fileSize();
    fsNodes_.push_back(std::move(node));
}

void TWDuplicateGroup::removeNodes(const std::unordered_set<const TWFileSystemPath*>& nodes) {
    std::erase_if(fsNodes_, [&](const TWFileSystemPathRef& node) {
        if (!nodes.contains(node.get()))
            return false;
        // Subtracting inside the predicate keeps the total in step with exactly the members
        // erase_if takes out.
        size_ -= node->fileSize();
        return true;
    });
}

TWFileSystemPath* TWDuplicateGroup::nodeAtIndex(std::uint32_t index) const {
    return index < fsNodes_.size() ? fsNodes_[index].get() : nullptr;
}

namespace {

// Walks the members from the first, replacing the best so far only by a strictly better one.
template <typename Value, typename Better>
TWFileSystemPath* chooseMember(const std::vector<TWFileSystemPathRef>& nodes, Value value,
                               Better isBetter) {
    // front() needs a member to exist. For example, with sizes 5, 9, 9 biggestNode returns the
    // member at index 1, since the second 9 is not strictly greater.
    TWFileSystemPath* best = nodes.front().get();
    auto bestValue = value(*best);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        auto candidate = value(*nodes[i]);
        if (isBetter(candidate, bestValue)) {
            best = nodes[i].get();
            bestValue = candidate;
        }
    }
    return best;
}

// A missing date loses against any real one, in both directions.
bool isEarlier(const std::optional<TWTimestamp>& a, const std::optional<TWTimestamp>& b) {
    // isEarlier(nothing, t) is false and isEarlier(t, nothing) is true, so a member with a
    // readable date replaces an unreadable first member, and never the reverse.
    return a && (!b || *a < *b);
}

bool isLater(const std::optional<TWTimestamp>& a, const std::optional<TWTimestamp>& b) {
    return a && (!b || *a > *b);
}

} // namespace

TWFileSystemPath* TWDuplicateGroup::oldestNode() const {
    return chooseMember(
        fsNodes_, [](TWFileSystemPath& n) { return n.modified(); }, isEarlier);
}

TWFileSystemPath* TWDuplicateGroup::newestNode() const {
    return chooseMember(
        fsNodes_, [](TWFileSystemPath& n) { return n.modified(); }, isLater);
}

TWFileSystemPath* TWDuplicateGroup::biggestNode() const {
    return chooseMember(
        fsNodes_, [](TWFileSystemPath& n) { return n.fileSize(); },
        [](std::uint64_t a, std::uint64_t b) { return a > b; });
}

TWFileSystemPath* TWDuplicateGroup::smallestNode() const {
    return chooseMember(
        fsNodes_, [](TWFileSystemPath& n) { return n.fileSize(); },
        [](std::uint64_t a, std::uint64_t b) { return a < b; });
}

std::uint64_t TWDuplicateGroup::size() {
    return size_; // kept as members come and go: no member is read again
}

std::string TWDuplicateGroup::sizeString() {
    return stringForFileSize(size());
}

int TWDuplicateGroup::sizeCompare(TWDuplicateGroup& other) {
    std::uint64_t mine = size();
    std::uint64_t theirs = other.size();
    // Negative means this group is the larger, so ordering on sizeCompare() < 0 puts bigger groups
    // first.
    if (mine > theirs)
        return -1;
    return mine < theirs ? 1 : 0;
}

void TWDuplicateGroup::doCleanup() {
    auto largerFirst = [](const TWFileSystemPathRef& a, const TWFileSystemPathRef& b) {
        // a goes before b only when it is strictly larger; equal sizes compare as 0 and keep their
        // order under stable_sort.
        return a->sizeCompare(*b) < 0;
    };
    // Most groups share one size already; they need no sorting (and no sort buffer).
    if (!std::is_sorted(fsNodes_.begin(), fsNodes_.end(), largerFirst))
        std::stable_sort(fsNodes_.begin(), fsNodes_.end(), largerFirst);
}
