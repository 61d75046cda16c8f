#pragma once

#include "model/TWFileSystemPath.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <functional>

// What checking a file against the copy that is to stay found, just before acting on it.
enum class TWKeptCopyCheck {
    same,         // both unchanged, and their bytes are the same now
    notRegular,   // one of them is no regular file (a link, a package, a special file)
    fileChanged,  // the file is gone or is no longer the version the search saw
    keptChanged,  // the kept copy is gone or is no longer the version expected of it
    different,    // both unchanged, but their bytes differ
    unreadable,   // one could not be read to its end
    cancelled,    // `keepGoing` said no
};

// Checks that `file` is still the version the search saw, that `kept` is still
// `keptVersion` (what the search saw of it, or what it became through this program's own
// hard links), and that the two hold the same bytes now (compareFileBytes, which checks both
// versions again after the last byte). Only regular files pass. Any thread; blocks while it
// reads.
TWKeptCopyCheck checkAgainstKeptCopy(const TWFileSystemPath& kept, const TWFileVersion& keptVersion,
                                     const TWFileSystemPath& file,
                                     const std::function<bool(std::uint64_t)>& keepGoing = {});
