/*
 * Decides for each item whether the walk enters it as a folder, records it as a file or passes it
 * over, using the settings given at construction. Both public entry points run the same test
 * sequence in passesFromStep(). passesAllButReadability() only leaves out the readability test,
 * which tells items left out as unreadable apart from those the filter would refuse anyway.
 */
#include "engine/TWSearchFilter.h"

#include "platform/TWPackageRule.h"

#include <algorithm>

namespace {

// Passes a list filter: in include mode the value must be listed, in exclude mode not.
bool passesListFilter(const std::vector<std::string>& list, bool exclude, std::string_view value) {
    // For example, in exclude mode a listed value gives listed true and exclude true, so it fails;
    // an unlisted value passes.
    const bool listed = std::find(list.begin(), list.end(), value) != list.end();
    return listed != exclude;
}

} // namespace

bool TWSearchFilter::shouldProcessNode(const TWItemView& item, bool& isDirectory) const {
    return passesFromStep(item, isDirectory, true);
}

bool TWSearchFilter::passesAllButReadability(const TWItemView& item) const {
    bool isDirectory = false;
    return passesFromStep(item, isDirectory, false);
}

bool TWSearchFilter::passesFromStep(const TWItemView& item, bool& isDirectory,
                                    bool checkReadability) const {
    const TWSearchSettings& s = settings_;
    isDirectory = item.isDirectory();
    if (checkReadability && !item.isReadable())
        return false;
    // Only a folder directly below the root with one of these names fails; a file with that name,
    // or a deeper folder, goes on.
    if (item.isDirectory() && item.parentIsFileSystemRoot() &&
        (item.name() == "Network" || item.name() == "Volumes"))
        return false;
    if (s.willIgnoreInvisibles && !item.isVisible())
        return false;
    if (s.willFilterSymLinksAndAliases && (item.isLink() || item.isAlias()))
        return false;
    if (item.isDirectory()) {
        const bool asFile = s.willTreatPackagesAsFiles &&
                            TWPackageRule::isFilePackage(item.location(), item.pathExtension());
        // A folder to be entered passes here, so the size and list tests never prune a whole tree.
        if (!asFile) {
            isDirectory = true;
            return true;
        }
    }
    // From here on, the item, a package included, is judged as a file.
    isDirectory = false;
    if (s.willFilterSizesLessThan && item.fileSize() < s.minimumSize)
        return false;
    if (s.willFilterSizesGreaterThan && item.fileSize() > s.maximumSize)
        return false;
    if (s.willFilterExtensions &&
        !passesListFilter(s.extensions, s.excludeExtensions, item.pathExtension()))
        return false;
    if (s.willFilterTypes && !passesListFilter(s.hfsTypes, s.excludeTypes, item.fileHFSTypeCode()))
        return false;
    if (s.willFilterCreators &&
        !passesListFilter(s.hfsCreators, s.excludeCreators, item.fileHFSCreatorCode()))
        return false;
    return true;
}
