#pragma once

#include "platform/TWFileDescriptor.h"
#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"

#include <sys/stat.h>

// Opens a regular file for reading without ever opening anything else: the item is first
// taken as a bare reference (O_PATH, which opens no device and waits on no FIFO), examined,
// and only a regular file is opened for reading, through that same reference, so an item
// swapped in between is never opened. No final symbolic link is followed. `extraFlags` may
// add O_NOATIME, which is dropped again where the kernel refuses it. `info`, when given, gets
// the attributes of what was opened. Invalid when the item is missing or is not a regular
// file.
TWFileDescriptor openRegularFileForReading(TWItemLocation item, int extraFlags = 0,
                                           struct stat* info = nullptr);

// The same, and only when the file is exactly `expected` (TWFileVersion): an item replaced,
// resized, written to or touched since is not opened. O_NOATIME where the kernel allows it.
// `allocatedBytes`, when given, gets how many bytes the file occupies on its device: fewer than
// its size tells a sparse file (or one the file system compresses).
TWFileDescriptor openRegularFileVersion(TWItemLocation item, const TWFileVersion& expected,
                                        std::uint64_t* allocatedBytes = nullptr);
