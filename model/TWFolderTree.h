#pragma once

#include "model/TWFileTable.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A search's file table seen as a tree: the files and the folders each recorded folder holds,
// in the order the walk recorded them. Made in one pass over the table (4 bytes a file and 8 a
// folder); immutable afterwards, so any thread may read it, and it keeps the table alive.
class TWFolderTree {
public:
    explicit TWFolderTree(std::shared_ptr<const TWFileTable> table);

    const TWFileTable& table() const { return *table_; }
    std::span<const TWFileIndex> filesIn(TWFolderIndex folder) const;
    std::span<const TWFolderIndex> foldersIn(TWFolderIndex folder) const;

private:
    std::shared_ptr<const TWFileTable> table_;
    std::vector<std::uint32_t> fileStart_; // by folder, and one past the last
    std::vector<TWFileIndex> files_;
    std::vector<std::uint32_t> folderStart_; // by parent folder, and one past the last
    std::vector<TWFolderIndex> folders_;
};

// A folder the search recorded whole (every item below it recorded), as a whole-folder group
// shows it: where it is, and what the search saw inside it, so that it can be checked to be
// unchanged before it is moved.
class TWRecordedFolder {
public:
    TWRecordedFolder(std::shared_ptr<const TWFolderTree> tree, TWFolderIndex folder);

    TWFolderIndex folder() const { return folder_; }
    std::string path() const;
    TWFileIdentity identity() const { return tree_->table().folderIdentity(folder_); }

    // Whether the folder at `path` holds exactly what the search recorded below this folder:
    // the same names at every level, nothing more and nothing less (but for AppleDouble
    // companions "._NAME" beside NAME, which are part of NAME), each folder the one recorded
    // (device and inode) and each other item the version recorded (device, inode, size,
    // modification and change times, mode). Nothing is followed; folders deeper than
    // kDeepestFolder below it count as changed. Any thread.
    bool isUnchanged(const std::string& path) const;
    // The same for the folder at `item` (a held folder and a name), looked up from there.
    bool isUnchangedAt(TWItemLocation item) const;

    static constexpr int kDeepestFolder = 128;

private:
    bool isUnchangedAt(int folderFd, TWFolderIndex folder, int depth) const;

    std::shared_ptr<const TWFolderTree> tree_;
    TWFolderIndex folder_;
};
