/*
 * Reopens an item's folder, either down a file table through a short-lived TWFolderOpener or by a
 * stored path. A path route records the device and inode found on its first successful open, plus
 * the path the kernel reports for that descriptor, and refuses any later open that reaches another
 * folder.
 */
#include "model/TWFolderRoute.h"

#include "model/TWFolderOpener.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

TWFolderRoute::TWFolderRoute(const TWFileTable& table, TWFolderIndex folder)
    : table_(&table), folder_(folder) {}

TWFolderRoute::TWFolderRoute(std::string folderPath) : path_(std::move(folderPath)) {}

TWFileDescriptor TWFolderRoute::open() {
    if (table_) {
        TWFolderOpener opener(*table_, 2);
        const int fd = opener.open(folder_);
        // The opener closes its descriptors when it goes out of scope, so the caller gets a
        // close-on-exec duplicate; a failed open stays -1.
        return TWFileDescriptor(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    }
    if (path_.empty())
        return {};
    TWFileDescriptor fd = openFolderByPath(path_);
    auto now = fd ? TWStatSnapshot::ofDescriptor(fd.get()) : std::nullopt;
    if (!now || !now->isDirectory())
        return {};
    if (!pathIdentity_) {
        pathIdentity_ = now->identity;
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd.get());
        std::string resolved(4096, '\0');
        const ssize_t length = ::readlink(procPath, resolved.data(), resolved.size());
        // A length that fills the whole buffer may be truncated, so it is dropped, as is one not
        // starting with '/', and physicalPath falls back to path_.
        if (length > 0 && static_cast<std::size_t>(length) < resolved.size() &&
            resolved[0] == '/') {
            resolved.resize(static_cast<std::size_t>(length));
            physicalPath_ = std::move(resolved);
        }
    } else if (*pathIdentity_ != now->identity)
        return {};
    return fd;
}

std::string TWFolderRoute::physicalPath() const {
    if (table_)
        return table_->folderPath(folder_);
    return physicalPath_.empty() ? path_ : physicalPath_;
}

std::optional<TWFileIdentity> TWFolderRoute::identity() const {
    if (table_)
        return table_->folderIdentity(folder_);
    return pathIdentity_;
}
