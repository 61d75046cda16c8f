#include "platform/TWRegularFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int openWithFallback(int dirFd, const char* name, int flags) {
    int fd = retryOnInterrupt([&] { return ::openat(dirFd, name, flags); });
    if (fd < 0 && errno == EPERM && (flags & O_NOATIME))
        fd = retryOnInterrupt([&] { return ::openat(dirFd, name, flags & ~O_NOATIME); });
    return fd;
}

// This process's /proc/self/fd, opened once: reopening a descriptor by its number there costs
// one lookup instead of a whole path's.
int processDescriptorFolder() {
    static const int folder = ::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder;
}

// Opens for reading the very item `reference` (an O_PATH descriptor of a regular file) names.
TWFileDescriptor reopenForReading(const TWFileDescriptor& reference, TWItemLocation item,
                                  int extraFlags, const struct statx& seen) {
    if (const int folder = processDescriptorFolder(); folder >= 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", reference.get());
        // Reopening the reference's entry opens exactly the inode examined.
        TWFileDescriptor fd(openWithFallback(folder, number, kReadFlags | extraFlags));
        if (fd || errno != ENOENT)
            return fd;
    }
    // No /proc: open by name, and keep it only if it is still the file examined.
    TWFileDescriptor fd(
        openWithFallback(item.directoryFd, item.name, kReadFlags | O_NOFOLLOW | extraFlags));
    struct stat opened;
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        major(opened.st_dev) != seen.stx_dev_major || minor(opened.st_dev) != seen.stx_dev_minor ||
        opened.st_ino != seen.stx_ino)
        return {};
    return fd;
}

// The item at `item` as a bare reference, and what it is; invalid unless a regular file.
TWFileDescriptor referenceRegularFile(TWItemLocation item, struct statx& seen) {
    TWFileDescriptor reference(retryOnInterrupt(
        [&] { return ::openat(item.directoryFd, item.name, O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    if (!reference)
        return {};
    constexpr unsigned kFields = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME |
                                 STATX_CTIME | STATX_NLINK | STATX_UID | STATX_GID | STATX_BTIME |
                                 STATX_BLOCKS;
    if (retryOnInterrupt(
            [&] { return ::statx(reference.get(), "", AT_EMPTY_PATH, kFields, &seen); }) != 0 ||
        !S_ISREG(seen.stx_mode))
        return {};
    return reference;
}

} // namespace

TWFileDescriptor openRegularFileForReading(TWItemLocation item, int extraFlags, struct stat* info) {
    struct statx seen;
    TWFileDescriptor reference = referenceRegularFile(item, seen);
    if (!reference)
        return {};
    TWFileDescriptor fd = reopenForReading(reference, item, extraFlags, seen);
    if (fd && info && ::fstat(fd.get(), info) != 0)
        return {};
    return fd;
}

TWFileDescriptor openRegularFileVersion(TWItemLocation item, const TWFileVersion& expected,
                                        std::uint64_t* allocatedBytes) {
    struct statx seen;
    TWFileDescriptor reference = referenceRegularFile(item, seen);
    if (!reference)
        return {};
    const TWFileVersion version{{makedev(seen.stx_dev_major, seen.stx_dev_minor), seen.stx_ino},
                                seen.stx_size,
                                {seen.stx_mtime.tv_sec, seen.stx_mtime.tv_nsec},
                                {seen.stx_ctime.tv_sec, seen.stx_ctime.tv_nsec}};
    if (version != expected)
        return {};
    if (allocatedBytes)
        *allocatedBytes = (seen.stx_mask & STATX_BLOCKS) ? seen.stx_blocks * 512 : seen.stx_size;
    return reopenForReading(reference, item, O_NOATIME, seen);
}
