/*
 * Keeps an ordered list of folders and, by path text alone through TWPathText::isAtOrBelow, finds
 * the first listed folder holding a path.
 */
#include "model/TWFolderList.h"

#include "platform/TWPathText.h"

#include <algorithm>

TWFolderList::TWFolderList(std::vector<std::string> folders) : folders_(std::move(folders)) {
    std::erase_if(folders_, [](const std::string& folder) { return folder.empty(); });
}

bool TWFolderList::folderHolds(std::string_view folder, std::string_view path) {
    return TWPathText::isAtOrBelow(folder, path);
}

int TWFolderList::indexHolding(std::string_view path) const {
    for (std::size_t i = 0; i < folders_.size(); ++i)
        if (folderHolds(folders_[i], path))
            return static_cast<int>(i);
    return -1;
}

bool TWFolderList::overlaps(std::string_view folder) const {
    return std::any_of(folders_.begin(), folders_.end(), [folder](const std::string& listed) {
        // Both directions count: listed "/a/b" overlaps "/a", and listed "/a" overlaps "/a/b".
        return folderHolds(listed, folder) || folderHolds(folder, listed);
    });
}
