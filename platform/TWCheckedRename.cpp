/*
 * Renames an item only while it is still the one seen earlier and only into a free name, then
 * checks what arrived. renameWithoutReplacing asks renameat2 with RENAME_NOREPLACE, and only where
 * that is not supported checks the target with fstatat before a plain renameat. When the arrived
 * item does not match, renameIfStill moves it back the same way.
 */
#include "platform/TWCheckedRename.h"

#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/stat.h>

#include <cerrno>

int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS are taken to mean the flag or call is unsupported; any other error is
    // returned as is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat status {};
    if (::fstatat(toFolder, to, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (::renameat(fromFolder, from, toFolder, to) == 0)
        return 0;
    return errno;
}

TWCheckedRenameOutcome renameIfStill(int fromFolder, const char* from, int toFolder, const char* to,
                                     const TWStatSnapshot& expected,
                                     const std::function<void()>& beforeRename) {
    using Status = TWCheckedRenameOutcome::Status;
    auto now = TWStatSnapshot::of({fromFolder, from});
    if (!now || !now->isStillAsSeen(expected))
        return {Status::notAsSeen, now ? 0 : errno};
    if (beforeRename)
        beforeRename();
    // ENOENT means the item went away after the look, so it counts as notAsSeen, not failed.
    if (int error = renameWithoutReplacing(fromFolder, from, toFolder, to); error != 0)
        return {error == ENOENT ? Status::notAsSeen : Status::failed, error};

    auto arrived = TWStatSnapshot::of({toFolder, to});
    if (arrived && arrived->isAsSeenButChangeTime(expected))
        return {Status::renamed, 0};
    // Something took the item's place between the look and the rename.
    const int error = renameWithoutReplacing(toFolder, to, fromFolder, from);
    return {error == 0 ? Status::putBack : Status::stranded, error};
}
