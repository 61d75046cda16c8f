#pragma once

#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <functional>

// What comparing two items as the search compared them found.
enum class TWItemComparison {
    same,       // both are still what was expected of them, and the same
    different,  // both are still what was expected, and differ
    changed,    // one is gone or no longer what was expected of it
    unreadable, // one could not be read to its end
    cancelled,  // `keepGoing` said no
};

// Compares the items at `a` and `b`, which are expected to be `seenA` and `seenB` (version and
// type, before and after), as the search took them: a regular file byte for byte
// (compareFileBytes), a symbolic link by the file it leads to (a dangling one by its target
// text), a folder taken as one file (a package) by everything below it (names, kinds, bytes
// and link target texts), and any other item by its kind and device number. Nothing is
// written, and no FIFO or device is opened. `keepGoing`, when given, is asked between pieces
// with the bytes compared so far. Any thread.
TWItemComparison compareItemsAsSeen(TWItemLocation a, const TWStatSnapshot& seenA, TWItemLocation b,
                                    const TWStatSnapshot& seenB,
                                    const std::function<bool(std::uint64_t)>& keepGoing = {});
