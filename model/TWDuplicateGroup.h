#pragma once

#include "model/TWFileSystemPath.h"
#include "model/TWPictureFacts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// The nodes that share one match key, with the running total of their sizes. Made with its
// first node; members are added, and taken out only when a results window drops them. Used
// by one thread at a time; compares by identity.
class TWDuplicateGroup {
public:
    explicit TWDuplicateGroup(TWFileSystemPathRef node) { addNode(std::move(node)); }
    static std::shared_ptr<TWDuplicateGroup> groupWithNode(TWFileSystemPathRef node) {
        return std::make_shared<TWDuplicateGroup>(std::move(node));
    }

    TWDuplicateGroup(const TWDuplicateGroup&) = delete;
    TWDuplicateGroup& operator=(const TWDuplicateGroup&) = delete;

    void addNode(TWFileSystemPathRef node);
    void reserve(std::size_t count) { fsNodes_.reserve(count); }
    // Takes these members out; the others keep their order, and the total follows.
    void removeNodes(const std::unordered_set<const TWFileSystemPath*>& nodes);

    const std::vector<TWFileSystemPathRef>& fsNodes() const { return fsNodes_; }
    // Nothing when the index is not below count().
    TWFileSystemPath* nodeAtIndex(std::uint32_t index) const;
    TWFileSystemPath* firstNode() const { return fsNodes_.front().get(); }

    // One member each; among equals the lowest index wins. Oldest and newest go by
    // modification date; a member whose date can no longer be read is never chosen over one
    // whose date can.
    TWFileSystemPath* oldestNode() const;
    TWFileSystemPath* newestNode() const;
    TWFileSystemPath* biggestNode() const;
    TWFileSystemPath* smallestNode() const;

    std::uint32_t count() const { return static_cast<std::uint32_t>(fsNodes_.size()); }
    std::uint64_t size();
    std::string sizeString();
    int sizeCompare(TWDuplicateGroup& other);

    // Orders the members largest first; members of equal size keep their order of addition.
    void doCleanup();

    // A group of similar pictures knows, of each member, its size as shown and how alike it
    // is to the first member (one entry a member, in member order); other groups know none.
    void setPictureFacts(std::vector<TWPictureFacts> facts) { pictureFacts_ = std::move(facts); }
    bool isPictureGroup() const { return !pictureFacts_.empty(); }
    // Nothing for a group of other duplicates, or an index not below count().
    const TWPictureFacts* pictureFactsAt(std::uint32_t index) const {
        return index < pictureFacts_.size() ? &pictureFacts_[index] : nullptr;
    }

private:
    std::vector<TWFileSystemPathRef> fsNodes_;
    std::vector<TWPictureFacts> pictureFacts_;
    std::uint64_t size_ = 0;
};

using TWDuplicateGroupRef = std::shared_ptr<TWDuplicateGroup>;
