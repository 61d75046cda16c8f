/*
 * Turns one statx result into a TWStatSnapshot, looked up either by name relative to a folder
 * descriptor or for an open descriptor; both ask for the same fields, share one conversion, and
 * neither follows a final symbolic link.
 */
#include "platform/TWStatSnapshot.h"

#include "platform/TWFileDescriptor.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

constexpr unsigned kWantedFields = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID |
                                   STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;

TWStatSnapshot snapshotOf(const struct statx& sx) {
    TWStatSnapshot snapshot;
    snapshot.mode = sx.stx_mode;
    snapshot.size = sx.stx_size;
    snapshot.identity = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    snapshot.linkCount = sx.stx_nlink;
    snapshot.owner = sx.stx_uid;
    snapshot.group = sx.stx_gid;
    snapshot.modified = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    snapshot.changed = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    // The mount-root flag counts only where the kernel says it knows it (its bit in the attributes
    // mask); otherwise isMountRoot stays false.
    snapshot.isMountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                           (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    // The birth time stays empty when the file system did not fill it in, since stx_mask then
    // lacks STATX_BTIME.
    if (sx.stx_mask & STATX_BTIME)
        snapshot.created = TWTimestamp{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
    return snapshot;
}

} // namespace

bool TWStatSnapshot::isDirectory() const {
    return S_ISDIR(mode);
}
bool TWStatSnapshot::isSymbolicLink() const {
    return S_ISLNK(mode);
}
bool TWStatSnapshot::isRegularFile() const {
    return S_ISREG(mode);
}

std::optional<TWStatSnapshot> TWStatSnapshot::of(TWItemLocation item) {
    struct statx sx;
    int result = retryOnInterrupt([&] {
        // AT_NO_AUTOMOUNT keeps an automount point from being mounted just by being looked at.
        return ::statx(item.directoryFd, item.name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                       kWantedFields, &sx);
    });
    if (result != 0)
        return std::nullopt;
    return snapshotOf(sx);
}

std::optional<TWStatSnapshot> TWStatSnapshot::ofDescriptor(int fd) {
    struct statx sx;
    int result = retryOnInterrupt(
        [&] { return ::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, kWantedFields, &sx); });
    if (result != 0)
        return std::nullopt;
    return snapshotOf(sx);
}
