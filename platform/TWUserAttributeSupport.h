#pragma once

#include <cstdint>
#include <vector>

// The file systems, by device, that refused a user attribute read as unsupported (FAT and
// the like): their items' attributes are not asked for again, so a walk over such a volume
// costs one attribute call, not one a file. One per walk, since a device number may later
// name another file system; not for several threads at once.
class TWUserAttributeSupport {
public:
    bool mayKeep(std::uint64_t device) const;
    void noteKeepsNone(std::uint64_t device);

private:
    std::vector<std::uint64_t> keepNone_; // a handful at most
};

// An item's file system as a walk knows it, for the attribute reads of TWMacMetadata.
struct TWAttributeFileSystem {
    TWUserAttributeSupport* support = nullptr; // nothing: always ask
    std::uint64_t device = 0;
};
