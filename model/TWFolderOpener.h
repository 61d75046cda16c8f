#pragma once

#include "model/TWFileTable.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWItemLocation.h"

#include <cstdint>
#include <vector>

// Opens the folders of a file table again after the walk, relative to a folder above them,
// never by absolute path (but for the start folders): no path length limits which folder can
// be reached. Each folder opened is checked to be the one the walk listed (device and inode);
// one that was replaced or moved away is not opened. The last few folders opened stay open,
// and a folder is reached from its nearest ancestor that is, in one call where the rest of
// its path fits one (following no link on the way), else one folder at a time: files read
// folder by folder cost one open per folder, and a folder deep in a tree costs no more.
//
// Belongs to one thread; any number of openers may read one table at a time.
class TWFolderOpener {
public:
    explicit TWFolderOpener(const TWFileTable& table, std::size_t keepOpen = 24);
    TWFolderOpener(const TWFolderOpener&) = delete;
    TWFolderOpener& operator=(const TWFolderOpener&) = delete;

    // A descriptor of the folder (O_PATH, owned by the opener, valid until the next call);
    // -1 when it cannot be reached.
    int open(TWFolderIndex folder);
    // Where file `file` of the table is, for system calls relative to its folder;
    // directoryFd is -1 when the folder cannot be reached.
    TWItemLocation locate(TWFileIndex file);

private:
    struct Held {
        TWFolderIndex folder;
        TWFileDescriptor fd;
        std::uint64_t lastUse;
    };
    int find(TWFolderIndex folder);
    int keep(TWFolderIndex folder, TWFileDescriptor fd);

    const TWFileTable& table_;
    std::size_t keepOpen_;
    std::vector<Held> held_;
    std::vector<TWFolderIndex> chain_; // scratch: the folders still to open, deepest first
    std::uint64_t clock_ = 0;
};

// Opens a folder by a path that may be longer than PATH_MAX (one component at a time when it
// must), as an O_PATH descriptor. Links on the way are followed, a final one too.
TWFileDescriptor openFolderByPath(const std::string& absolutePath);
