#pragma once

#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"

#include <functional>
#include <optional>

// What replacing a file with a hard link to another did.
struct TWHardLinkOutcome {
    enum class Status {
        linked,      // the file's name now names the kept file
        fileChanged, // the file is gone, is no regular file or is not the version expected
        keptChanged, // the same of the kept file
        crossDevice, // the two are on different file systems (or mounts), which links cannot span
        noExchange,  // the file system cannot exchange two names atomically: nothing changed
        failed,      // a call failed; `error` says why
    };
    Status status = Status::failed;
    int error = 0; // errno of the failing call (EXDEV for crossDevice)
    // The kept file's version after this call, whenever it made a link to it (whether or not
    // the file was replaced): its change time moved, and the next check of the kept file is
    // to expect that. Nothing when the kept file is not still what was expected.
    std::optional<TWFileVersion> keptVersionAfter;
    // A temporary name this call made and could not take away again (an append-only folder):
    // it names the kept file, or, after `linked`, the file's old version.
    std::string strandedTemporary;
};

// Replaces the regular file `file` with a hard link to the regular file `kept`. Both are
// named relative to folders the caller holds open and has checked (a name with slashes is
// taken relative to the descriptor, as the kernel takes it). In three steps:
//
// 1. A link to the kept file is made under a new temporary name in the file's own folder
//    (".twinfind-link." and eight random characters).
// 2. After a last look at both (each the version expected: device, inode, size, modification
//    and change times; the kept file's change time moves with the temporary link, so the
//    second look at it compares the rest), the temporary name and the file's name are
//    exchanged in one atomic step (RENAME_EXCHANGE): the file's name now names the kept file,
//    and the temporary name what was at the file's name.
// 3. What came out must be the file's checked version (its change time moves with the
//    exchange). Only then is the temporary name taken away. If it is not (a file saved under
//    that name in between), the two names are exchanged back, and the file saved stays
//    whole under its name: status fileChanged.
//
// Nothing is ever deleted but a temporary name that names the checked version of `file` (the
// copy that goes) or this call's own link to the kept file. A crash leaves at most a stray
// temporary name. No final symbolic link is followed.
//
// `betweenSteps`, for tests, is called after the temporary link exists and before the last
// look: returning an errno makes the exchange fail with it, as a failing rename would.
// `beforeExchange`, for tests, is called after the last look, just before the exchange.
struct TWHardLinkHooks {
    std::function<int()> betweenSteps;
    std::function<void()> beforeExchange;
};
TWHardLinkOutcome replaceWithHardLink(TWItemLocation kept, const TWFileVersion& keptVersion,
                                      TWItemLocation file, const TWFileVersion& fileVersion,
                                      const TWHardLinkHooks& hooks = {});

// The prefix of the temporary names, for people looking for strays after a crash.
inline constexpr const char* kHardLinkTemporaryPrefix = ".twinfind-link.";
