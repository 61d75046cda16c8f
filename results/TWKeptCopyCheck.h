#pragma once

#include "model/TWFolderTree.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Before files of a duplicate group go to the Trash: is there a copy that stays, that is
// still exactly what the search saw, and that holds the same bytes as each file that goes?
//
// Each group is a question of plain paths and the attributes the search saw, so the check
// can run on a worker thread while the window keeps its nodes. An item is compared as what
// the search saw it to be: a regular file byte for byte (compareFileBytes), a symbolic link
// by the file it leads to (TWLinkTarget), a folder taken as one file (a package) by
// everything below it (names, kinds, bytes and link target texts), and any other item by its kind and device number; every
// item must be, before and after, the version (device, inode, size, modification and change
// time) the search saw. Nothing is ever written, and no FIFO or device is opened.
//
// A folder of a whole-folder group is compared like a package, everything below it, and is
// unchanged only while it holds exactly what the search recorded there: the same names at
// every level, each file the version seen (TWRecordedFolder::isUnchanged).
class TWKeptCopyCheck {
public:
    struct Item {
        std::string path;
        std::optional<TWStatSnapshot> seen; // nothing: the search saw no such item
        // A whole folder: what the search recorded below it, and the total size of that.
        std::shared_ptr<const TWRecordedFolder> recordedFolder{};
        std::uint64_t recordedSize = 0;
    };
    struct Group {
        std::vector<Item> moving;  // the files that are to go to the Trash
        std::vector<Item> staying; // the copies that stay, in the group's order
    };
    enum class Verdict {
        kept,              // staying[keptIndex] is unchanged and the same as every moving file
        movingFileChanged, // moving[changedIndex] is no longer what the search saw
        noKeptCopy,        // no staying copy is unchanged and the same as every moving file
        cancelled,
    };
    struct Answer {
        Verdict verdict = Verdict::noKeptCopy;
        int keptIndex = -1;
        int changedIndex = -1;
    };
    // Asked between pieces with the bytes compared so far over all groups; false cancels.
    using Progress = std::function<bool(std::uint64_t bytesCompared)>;

    // The bytes a check of these groups reads from the files that go, for a progress bar.
    static std::uint64_t bytesToCompare(const std::vector<Group>& groups);

    // One answer per group, in order; after a cancel the remaining answers are `cancelled`.
    static std::vector<Answer> check(const std::vector<Group>& groups, const Progress& progress);

    // Whether the item at its path is still what the search saw.
    static bool isUnchanged(const Item& item);
};
