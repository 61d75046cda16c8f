#pragma once

#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>

// What asking the kernel to let a file share the kept file's blocks did.
struct TWBlockSharingOutcome {
    enum class Status {
        shared,      // every byte of the file now shares the kept file's blocks
        fileChanged, // the file is gone, is no regular file or is not the version expected
        keptChanged, // the same of the kept file
        different,   // the kernel found bytes that differ and shared no more from there on
        unsupported, // the file system cannot share blocks between files
        crossDevice, // the two are on different file systems
        failed,      // a call failed; `error` says why
    };
    Status status = Status::failed;
    int error = 0;                 // errno, for unsupported, crossDevice and failed
    std::uint64_t bytesShared = 0; // what the kernel reported as deduplicated
};

// Makes the regular file at `file` share the blocks of the regular file at `kept` through
// the kernel's deduplication request (FIDEDUPERANGE), piece by piece from the start. Each is
// opened only when it is the version expected, never through a final symbolic link. The
// kernel compares the bytes itself, under its locks, and changes nothing where they differ;
// the file keeps its inode, owner, mode and times, and its bytes read the same afterwards.
// On file systems that cannot share blocks (ext4, tmpfs and most others; btrfs and XFS can)
// the status is unsupported and nothing is changed.
TWBlockSharingOutcome shareBlocks(TWItemLocation kept, const TWFileVersion& keptVersion,
                                  TWItemLocation file, const TWFileVersion& fileVersion);
