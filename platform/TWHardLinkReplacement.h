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
        failed,      // a call failed; `error` says why
    };
    Status status = Status::failed;
    int error = 0; // errno of the failing call (EXDEV for crossDevice)
    // The kept file's version after the link (its change time and link count moved), when
    // linked: what the next check of the kept file is to expect.
    std::optional<TWFileVersion> keptVersionAfter;
};

// Replaces the regular file at `file` with a hard link to the regular file at `kept`, in two
// steps: a link to the kept file is made under a new temporary name in the file's own folder
// (".twinfind-link." and eight random characters), and that name is then renamed over the
// file's. The rename is atomic: at every moment the file's name names either the original
// file, whole, or the kept one. Before the first step and again just before the second, each
// file must be the version expected (`keptVersion`, `fileVersion`: device, inode, size,
// modification and change times; the kept file's change time moves with the temporary link,
// so the second look compares the rest), and both must lie on one device.
//
// Nothing is ever deleted but the temporary name this call made, and only when the second
// step is not taken: a failure leaves the original file in place, and a crash between the
// two steps leaves at most that stray temporary link. No final symbolic link is followed.
//
// `betweenSteps`, for tests, is called after the temporary link exists and before the rename:
// returning an errno makes the second step fail with it, as a failing rename would.
TWHardLinkOutcome replaceWithHardLink(TWItemLocation kept, const TWFileVersion& keptVersion,
                                      TWItemLocation file, const TWFileVersion& fileVersion,
                                      const std::function<int()>& betweenSteps = {});

// The prefix of the temporary names, for people looking for strays after a crash.
inline constexpr const char* kHardLinkTemporaryPrefix = ".twinfind-link.";
