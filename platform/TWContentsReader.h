#pragma once

#include "platform/TWFileDescriptor.h"
#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// What a symbolic link holds, as duplicates are compared: the file it leads to (device and
// inode at the end of every link on the way), or, for a link that leads nowhere (its target
// is missing, or the links loop), its target text. Two links are identical when they lead to
// the same file, or when both lead nowhere and read alike.
struct TWLinkTarget {
    bool leadsNowhere = false;
    std::uint64_t device = 0; // of the file it leads to
    std::uint64_t inode = 0;
    std::string text; // only for a link that leads nowhere

    auto operator<=>(const TWLinkTarget&) const = default;
};

// What the contents pass asks of the platform beside the bytes of files: link texts and
// targets, where a file lies on its device, and what kind of disk holds it.
namespace TWContentsReader {

// The target text of the symbolic link at `item`; nothing when it is not a link (or, with
// `expected`, not that link) or its text cannot be read.
std::optional<std::string> readLinkText(TWItemLocation item, const TWFileIdentity* expected);

// What the symbolic link at `item` leads to. A relative target is resolved from the link's
// folder; the file at the end is examined, never opened or read. Nothing when the item is not
// a link (or, with `expected`, not that link), or when where it leads cannot be told (a
// folder on the way that may not be searched, say).
std::optional<TWLinkTarget> readLinkTarget(TWItemLocation item, const TWFileIdentity* expected);

// Where the file's first byte lies on its device (FIEMAP); nothing where the file system does
// not tell, or the file has no extent (empty, inline data).
std::optional<std::uint64_t> physicalOffset(int fd);

} // namespace TWContentsReader

// Whether the block device `device` (as in st_dev) says its queue is rotational, from
// /sys/dev/block; a partition answers for its disk. Nothing when it cannot be told (no
// block device behind it, as for tmpfs and network file systems, or no /sys).
std::optional<bool> isRotationalDevice(std::uint64_t device);

// Whether the block device `device` is a paravirtual disk (virtio, Xen), whose rotational
// flag says nothing about the storage behind it.
bool isVirtualBlockDevice(std::uint64_t device);
