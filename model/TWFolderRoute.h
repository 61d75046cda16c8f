#pragma once

#include "model/TWFileTable.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWStatSnapshot.h"

#include <optional>
#include <string>

// How to open an item's folder again after the search, checked to be the folder the search
// saw, so that an action never acts through a folder that was swapped for another (or for a
// link to another) since:
// - a recorded file's folder is reached down the search's own chain of folders
//   (TWFolderOpener: no link followed below the start folder, each folder the one the walk
//   listed by device and inode);
// - an item known only by its path (from a results file, or moved since) has its folder opened
//   by that path the first time, and from then on must be the folder found then.
// A route is a value that any thread may use; a table route needs the table to outlive it.
class TWFolderRoute {
public:
    TWFolderRoute() = default;
    TWFolderRoute(const TWFileTable& table, TWFolderIndex folder);
    explicit TWFolderRoute(std::string folderPath);

    // An O_PATH descriptor of the folder; invalid when it cannot be reached or is no longer
    // the folder seen.
    TWFileDescriptor open();
    // The folder's device and inode, once known (for a path route, after the first open).
    std::optional<TWFileIdentity> identity() const;
    // The folder's path with no link in it: the walk's own path for a recorded file's folder;
    // for a path route, where the first open found the folder (the path as given when that
    // cannot be read back, or before the first open).
    std::string physicalPath() const;

private:
    const TWFileTable* table_ = nullptr;
    TWFolderIndex folder_ = kNoIndex;
    std::string path_;
    std::optional<TWFileIdentity> pathIdentity_;
    std::string physicalPath_;
};
