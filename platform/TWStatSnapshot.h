#pragma once

#include "platform/TWItemLocation.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>

// Which item a path named when it was met: device and inode.
struct TWFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const TWFileIdentity&) const = default;
};

template <> struct std::hash<TWFileIdentity> {
    std::size_t operator()(const TWFileIdentity& id) const noexcept {
        return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

// A point in time, as the file system keeps it.
struct TWTimestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool operator==(const TWTimestamp&) const = default;
    auto operator<=>(const TWTimestamp&) const = default;
};

// Which version of an item a search saw: the item (device, inode), its size, and its
// modification and status-change times to the nanosecond. Writing to a file, even with its
// modification time put back afterwards, moves its change time, so an item whose version is
// what the search saw holds the bytes the search compared.
struct TWFileVersion {
    TWFileIdentity identity;
    std::uint64_t size = 0;
    TWTimestamp modified;
    TWTimestamp changed;
    bool operator==(const TWFileVersion&) const = default;
};

// The attributes of one item, from one statx call that does not follow a final link.
struct TWStatSnapshot {
    std::uint32_t mode = 0;
    std::uint64_t size = 0;
    TWFileIdentity identity;
    std::uint32_t linkCount = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    TWTimestamp modified;
    TWTimestamp changed;
    std::optional<TWTimestamp> created; // the birth time, where the file system reports one
    bool isMountRoot = false; // something is mounted on this item (a bind-mounted file too)

    bool isDirectory() const;
    bool isSymbolicLink() const;
    bool isRegularFile() const;
    TWFileVersion version() const { return {identity, size, modified, changed}; }
    std::uint32_t type() const { return mode & 0170000u; } // S_IFMT

    // Whether this, looked at now, is still the item the search saw: the same version
    // (device, inode, size, modification and change times) and the same type. The one test of
    // "still what the search saw", before anything reads or acts on an item; the forms below
    // differ only in what was kept of the item seen.
    bool isStillAsSeen(const TWFileVersion& seenVersion, std::uint32_t seenMode) const {
        return version() == seenVersion && type() == (seenMode & 0170000u);
    }
    bool isStillAsSeen(const TWStatSnapshot& seen) const {
        return isStillAsSeen(seen.version(), seen.mode);
    }
    // A regular file of that version: what the contents pass read and an action acts on.
    bool isStillRegularFile(const TWFileVersion& seenVersion) const {
        return isStillAsSeen(seenVersion, 0100000u); // S_IFREG
    }
    // The same, but for the change time: what a rename or a link made by this program leaves
    // of an item it checked (both move the change time).
    bool isAsSeenButChangeTime(const TWFileVersion& seenVersion, std::uint32_t seenMode) const {
        return identity == seenVersion.identity && size == seenVersion.size &&
               modified == seenVersion.modified && type() == (seenMode & 0170000u);
    }
    bool isAsSeenButChangeTime(const TWStatSnapshot& seen) const {
        return isAsSeenButChangeTime(seen.version(), seen.mode);
    }
    bool isRegularFileButChangeTime(const TWFileVersion& seenVersion) const {
        return isAsSeenButChangeTime(seenVersion, 0100000u); // S_IFREG
    }

    // Nothing when the item is gone or cannot be examined.
    static std::optional<TWStatSnapshot> of(TWItemLocation item);
    // Of an open descriptor.
    static std::optional<TWStatSnapshot> ofDescriptor(int fd);
};
