#include "model/TWFolderList.h"

#include <algorithm>

TWFolderList::TWFolderList(std::vector<std::string> folders) : folders_(std::move(folders)) {
    std::erase_if(folders_, [](const std::string& folder) { return folder.empty(); });
}

bool TWFolderList::folderHolds(std::string_view folder, std::string_view path) {
    // A trailing slash is not part of the folder's name; "/" keeps its one.
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder == "/")
        return path.starts_with('/');
    if (!path.starts_with(folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

int TWFolderList::indexHolding(std::string_view path) const {
    for (std::size_t i = 0; i < folders_.size(); ++i)
        if (folderHolds(folders_[i], path))
            return static_cast<int>(i);
    return -1;
}

bool TWFolderList::overlaps(std::string_view folder) const {
    return std::any_of(folders_.begin(), folders_.end(), [folder](const std::string& listed) {
        return folderHolds(listed, folder) || folderHolds(folder, listed);
    });
}
