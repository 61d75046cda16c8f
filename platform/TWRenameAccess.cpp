#include "platform/TWRenameAccess.h"

#include "platform/TWFileDescriptor.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Immutable or append-only, where the file system keeps such flags; only folders and regular
// files are opened to ask (never a FIFO or a device).
bool isLockedAgainstChange(int fd) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

} // namespace

int renameAccessError(int folderFd, const char* name) {
    if (::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    struct stat folder {};
    struct stat item {};
    if (::fstatat(folderFd, ".", &folder, 0) != 0 ||
        ::fstatat(folderFd, name, &item, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_ISVTX) && user != 0 && user != folder.st_uid && user != item.st_uid)
        return EPERM;
    TWFileDescriptor folderRead(retryOnInterrupt(
        [&] { return ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (folderRead && isLockedAgainstChange(folderRead.get()))
        return EPERM;
    if (S_ISREG(item.st_mode) || S_ISDIR(item.st_mode)) {
        // Opened for reading only through a reference checked to be that kind of item, so
        // that nothing swapped in (a device) is ever opened.
        TWFileDescriptor ref(retryOnInterrupt(
            [&] { return ::openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
        struct stat held {};
        if (ref && ::fstat(ref.get(), &held) == 0 &&
            (S_ISREG(held.st_mode) || S_ISDIR(held.st_mode))) {
            char procPath[64];
            std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", ref.get());
            TWFileDescriptor itemRead(retryOnInterrupt(
                [&] { return ::open(procPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
            if (itemRead && isLockedAgainstChange(itemRead.get()))
                return EPERM;
        }
    }
    return 0;
}
