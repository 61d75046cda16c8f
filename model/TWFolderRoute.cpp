#include "model/TWFolderRoute.h"

#include "model/TWFolderOpener.h"

#include <fcntl.h>

TWFolderRoute::TWFolderRoute(const TWFileTable& table, TWFolderIndex folder)
    : table_(&table), folder_(folder) {}

TWFolderRoute::TWFolderRoute(std::string folderPath) : path_(std::move(folderPath)) {}

TWFileDescriptor TWFolderRoute::open() {
    if (table_) {
        TWFolderOpener opener(*table_, 2);
        const int fd = opener.open(folder_);
        return TWFileDescriptor(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    }
    if (path_.empty())
        return {};
    TWFileDescriptor fd = openFolderByPath(path_);
    auto now = fd ? TWStatSnapshot::ofDescriptor(fd.get()) : std::nullopt;
    if (!now || !now->isDirectory())
        return {};
    if (!pathIdentity_)
        pathIdentity_ = now->identity;
    else if (*pathIdentity_ != now->identity)
        return {};
    return fd;
}

std::optional<TWFileIdentity> TWFolderRoute::identity() const {
    if (table_)
        return table_->folderIdentity(folder_);
    return pathIdentity_;
}
