#pragma once

#include "model/TWFileTable.h"
#include "model/TWFolderTree.h"

#include <cstdint>
#include <memory>
#include <vector>

// Whole duplicate folders: folders that hold exactly the same things, the same relative names
// of files and folders at every level, each file identical to its counterpart under the
// search's criteria (the engine's exact identity when contents count), each symbolic link
// with the same target text. A folder's own name does not count.
//
// Only folders the walk recorded whole can match: a folder with an item the walk left out (a
// filter, a file met before by another link, an item that could not be examined, a folder it
// could not enter) is told apart from every other, and so is every folder above it. Empty
// folders count as items; a folder whose tree holds no file at all is never reported.
//
// Only the topmost duplicates are reported: a folder below a member of a group of identical
// folders is "covered", and so is a file. A group keeps its uncovered members; one with a
// single uncovered member keeps one covered member too, so that the copy outside is shown with
// a partner; a group of covered members only is dropped. Folder groups and the search's file
// groups follow the same rule.
//
// Runs on the search's worker: noteIncomplete() during the walk, group() once after the
// contents pass (it reads the target texts of the links inside the folders then).
class TWWholeFolders {
public:
    void noteIncomplete(TWFolderIndex folder) { incomplete_.push_back(folder); }

    struct Result {
        std::vector<std::vector<TWFolderIndex>> folderGroups;
        std::vector<std::uint64_t> folderSizes; // by folder group: one member's total size
        std::vector<std::vector<TWFileIndex>> fileGroups;
        std::shared_ptr<const TWFolderTree> tree; // for the folder groups' members
    };
    // `fileGroups` are the search's groups; members of one group are identical.
    Result group(std::shared_ptr<const TWFileTable> table,
                 const std::vector<std::vector<TWFileIndex>>& fileGroups) const;

private:
    std::vector<TWFolderIndex> incomplete_;
};
