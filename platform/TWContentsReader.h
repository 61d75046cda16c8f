#pragma once

#include "platform/TWFileDescriptor.h"
#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// What the contents pass asks of the platform beside the bytes of files: link texts, where a
// file lies on its device, and what kind of disk holds it.
namespace TWContentsReader {

// The target text of the symbolic link at `item`; nothing when it is not a link (or, with
// `expected`, not that link) or its text cannot be read.
std::optional<std::string> readLinkText(TWItemLocation item, const TWFileIdentity* expected);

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
