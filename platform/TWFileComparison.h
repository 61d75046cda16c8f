#pragma once

#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <functional>

// What comparing two files byte for byte found.
enum class TWFileComparison {
    same,       // both are the versions expected and hold the same bytes
    different,  // both are the versions expected, and their bytes differ
    changed,    // one is gone, is no regular file, or is not the version expected
    unreadable, // one could not be read to its end
    cancelled,  // `keepGoing` said no
};

// Compares the bytes of two regular files now. Each is opened only when it is a regular file
// (no device, FIFO or link is ever opened) and only when it is exactly the version expected,
// and each is checked again after its last byte, so `same` means the two versions the caller
// knows hold the same bytes. `keepGoing`, when given, is asked with the number of bytes
// compared so far between pieces. Safe on any thread; allocates one buffer per call.
TWFileComparison compareFileBytes(TWItemLocation first, const TWFileVersion& firstVersion,
                                  TWItemLocation second, const TWFileVersion& secondVersion,
                                  const std::function<bool(std::uint64_t)>& keepGoing = {});
