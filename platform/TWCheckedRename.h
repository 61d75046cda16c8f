#pragma once

#include "platform/TWStatSnapshot.h"

#include <functional>

// What moving one checked item to a new name did.
struct TWCheckedRenameOutcome {
    enum class Status {
        renamed,   // the item expected is at the new name
        notAsSeen, // the item at the old name is not the one expected (or is gone): nothing moved
        putBack,   // what moved turned out not to be the item expected; it is back at its name
        stranded,  // what moved was not the item expected and could not be put back: it is at
                   // the new name
        failed,    // the rename failed (`error`); nothing moved
    };
    Status status = Status::failed;
    int error = 0;
};

// Renames the item `from` of the folder `fromFolder` to `to` in `toFolder`, both folders held
// open by the caller, so that no path is resolved again between the check and the act:
//
// 1. Just before the rename, the item at `from` must still be `expected` (isStillAsSeen).
// 2. `beforeRename` (for tests) runs between that look and the rename.
// 3. The rename never replaces anything at `to` (RENAME_NOREPLACE; where the file system
//    cannot promise that, it looks first).
// 4. After it, what arrived at `to` must be the item expected (isAsSeenButChangeTime: a rename
//    moves the change time). If it is not, it is renamed back to `from`, again without
//    replacing anything; if that fails it stays at `to`, and the outcome says so.
//
// Nothing is ever deleted.
TWCheckedRenameOutcome renameIfStill(int fromFolder, const char* from, int toFolder, const char* to,
                                     const TWStatSnapshot& expected,
                                     const std::function<void()>& beforeRename = {});

// renameat2 with RENAME_NOREPLACE, or, on a file system that cannot promise it, a look at `to`
// and a plain rename: 0, or the errno of the failure (EEXIST when `to` is taken).
int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to);
