/*
 * Answers questions about items beside their bytes: what a symbolic link's text is and where it
 * leads, where a file's first extent lies on its device (FIEMAP), and what sysfs says about the
 * block device behind a device number. readLinkTarget looks at the link without following it both
 * before and after following it by name, so a link swapped in between yields nothing. When
 * following fails because the target is missing, a folder on the way is not one, or the links
 * loop, it falls back to readLinkText, which checks the identity again. The two device helpers
 * build /sys/dev/block/major:minor from st_dev.
 */
#include "platform/TWContentsReader.h"

#include "platform/TWPathText.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

std::optional<std::string> TWContentsReader::readLinkText(TWItemLocation item,
                                                          const TWFileIdentity* expected) {
    struct stat info;
    if (::fstatat(item.directoryFd, item.name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode))
        return std::nullopt;
    // With `expected`, the device and inode must match, so a different link now under that name is
    // refused.
    if (expected && (static_cast<std::uint64_t>(info.st_dev) != expected->device ||
                     static_cast<std::uint64_t>(info.st_ino) != expected->inode))
        return std::nullopt;
    // Link targets are at most PATH_MAX bytes on Linux; one byte more tells truncation apart.
    std::string text(PATH_MAX + 1, '\0');
    ssize_t n = ::readlinkat(item.directoryFd, item.name, text.data(), text.size());
    // A read that fills all PATH_MAX + 1 bytes may have been cut short, so it yields nothing
    // rather than a wrong text.
    if (n < 0 || static_cast<std::size_t>(n) == text.size())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::optional<TWLinkTarget> TWContentsReader::readLinkTarget(TWItemLocation item,
                                                             const TWFileIdentity* expected) {
    auto isThatLink = [&] {
        struct stat info;
        return ::fstatat(item.directoryFd, item.name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISLNK(info.st_mode) &&
               (!expected || (static_cast<std::uint64_t>(info.st_dev) == expected->device &&
                              static_cast<std::uint64_t>(info.st_ino) == expected->inode));
    };
    if (!isThatLink())
        return std::nullopt;
    TWLinkTarget target;
    struct stat end;
    // Flags 0 follow every link on the way, so the device and inode are those of the file at the
    // end.
    if (::fstatat(item.directoryFd, item.name, &end, 0) == 0) {
        target.device = static_cast<std::uint64_t>(end.st_dev);
        target.inode = static_cast<std::uint64_t>(end.st_ino);
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        auto text = readLinkText(item, expected);
        if (!text)
            return std::nullopt;
        target.leadsNowhere = true;
        target.text = std::move(*text);
    } else {
        return std::nullopt;
    }
    // Followed by name: the link must still be the one examined first.
    if (!isThatLink())
        return std::nullopt;
    return target;
}

std::optional<std::uint64_t> TWContentsReader::physicalOffset(int fd) {
    // Room for the map and the one extent asked for, aligned for both.
    alignas(struct fiemap)
        std::uint8_t storage[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
    // The storage starts zeroed, so fm_flags and the reserved fields are 0 before the ioctl.
    auto* map = reinterpret_cast<struct fiemap*>(storage);
    map->fm_start = 0;
    // The range covers the whole file, and a count of 1 asks only for the first extent.
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = 1;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
        return std::nullopt;
    struct fiemap_extent extent;
    // The one extent follows the header in the same storage.
    std::memcpy(&extent, storage + sizeof(struct fiemap), sizeof extent);
    // An extent of unknown location, or data kept inline, has no physical offset to give.
    if (extent.fe_flags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DATA_INLINE))
        return std::nullopt;
    return extent.fe_physical;
}

std::optional<bool> isRotationalDevice(std::uint64_t device) {
    const std::string base =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    // A whole disk has its queue folder; a partition's queue is its disk's, one level up.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        // A path that cannot be opened, or whose first byte is not '0' or '1', moves on to the
        // next candidate.
        TWFileDescriptor fd(::open((base + queue).c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd)
            continue;
        char digit = 0;
        if (::read(fd.get(), &digit, 1) == 1 && (digit == '0' || digit == '1'))
            return digit == '1';
    }
    return std::nullopt;
}

bool isVirtualBlockDevice(std::uint64_t device) {
    const std::string link =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    const std::string path = TWPathText::physicalPath(link);
    if (path.empty())
        return false;
    // A plain substring test on the resolved path; an unresolved path counts as not virtual.
    return path.find("/virtio") != std::string::npos || path.find("/xen") != std::string::npos ||
           path.find("/vbd-") != std::string::npos;
}
