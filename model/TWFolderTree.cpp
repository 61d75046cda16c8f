/*
 * Builds each folder's child lists from a file table with two counting sorts, then uses them to
 * check that a recorded folder on disk still holds exactly what was recorded. fileStart_ and
 * folderStart_ are prefix sums by folder, so filesIn and foldersIn are slices of files_ and
 * folders_ with no search. TWRecordedFolder compares the folder's identity and then recurses:
 * listed names against recorded names, each file's version, then each child folder's identity. It
 * stops at the first difference.
 */
#include "model/TWFolderTree.h"

#include "platform/TWDirectoryWalker.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWFolderListing.h"

#include <algorithm>
#include <string_view>

TWFolderTree::TWFolderTree(std::shared_ptr<const TWFileTable> table) : table_(std::move(table)) {
    const std::size_t folderCount = table_->folderCount();
    const std::size_t fileCount = table_->fileCount();
    // Counting sorts: files by folder, folders by parent, each in the order recorded.
    fileStart_.assign(folderCount + 1, 0);
    for (std::size_t file = 0; file < fileCount; ++file)
        ++fileStart_[table_->file(static_cast<TWFileIndex>(file)).folder + 1];
    folderStart_.assign(folderCount + 1, 0);
    for (std::size_t folder = 0; folder < folderCount; ++folder)
        if (TWFolderIndex parent = table_->folder(static_cast<TWFolderIndex>(folder)).parent;
            parent != kNoIndex)
            ++folderStart_[parent + 1];
    // The counts sit one slot to the right, so this running sum turns them into start offsets:
    // with files in folders 0, 0 and 1, fileStart_ goes from [0, 2, 1] to [0, 2, 3], and folder
    // 1's files are at [2, 3).
    for (std::size_t k = 1; k <= folderCount; ++k) {
        fileStart_[k] += fileStart_[k - 1];
        folderStart_[k] += folderStart_[k - 1];
    }
    files_.resize(fileCount);
    // Folders with no parent are counted under no folder, so folders_ holds fewer entries than
    // there are folders.
    folders_.resize(folderStart_[folderCount]);
    // The next free slot of each folder; filling in table order keeps each slice in the order
    // recorded.
    std::vector<std::uint32_t> next(fileStart_.begin(), fileStart_.end() - 1);
    for (std::size_t file = 0; file < fileCount; ++file)
        files_[next[table_->file(static_cast<TWFileIndex>(file)).folder]++] =
            static_cast<TWFileIndex>(file);
    next.assign(folderStart_.begin(), folderStart_.end() - 1);
    for (std::size_t folder = 0; folder < folderCount; ++folder)
        if (TWFolderIndex parent = table_->folder(static_cast<TWFolderIndex>(folder)).parent;
            parent != kNoIndex)
            folders_[next[parent]++] = static_cast<TWFolderIndex>(folder);
}

std::span<const TWFileIndex> TWFolderTree::filesIn(TWFolderIndex folder) const {
    return {files_.data() + fileStart_[folder], fileStart_[folder + 1] - fileStart_[folder]};
}

std::span<const TWFolderIndex> TWFolderTree::foldersIn(TWFolderIndex folder) const {
    return {folders_.data() + folderStart_[folder],
            folderStart_[folder + 1] - folderStart_[folder]};
}

TWRecordedFolder::TWRecordedFolder(std::shared_ptr<const TWFolderTree> tree, TWFolderIndex folder)
    : tree_(std::move(tree)), folder_(folder) {}

std::string TWRecordedFolder::path() const {
    return tree_->table().folderPath(folder_);
}

bool TWRecordedFolder::isUnchanged(const std::string& path) const {
    return isUnchangedAt(TWItemLocation::forPath(path));
}

bool TWRecordedFolder::isUnchangedAt(TWItemLocation item) const {
    TWFileDescriptor fd(openFolderAt(item.directoryFd, item.name));
    if (!fd)
        return false;
    auto now = TWStatSnapshot::ofDescriptor(fd.get());
    // Identity is checked before the recursion, so a folder that was replaced fails without its
    // contents being read.
    return now && now->identity == tree_->table().folderIdentity(folder_) &&
           isUnchangedAt(fd.get(), folder_, 0);
}

bool TWRecordedFolder::isUnchangedAt(int folderFd, TWFolderIndex folder, int depth) const {
    // depth counts the levels below the recorded folder; past kDeepestFolder the check fails,
    // which bounds the recursion and the descriptors held open along it.
    if (depth > kDeepestFolder)
        return false;
    const TWFileTable& table = tree_->table();
    auto listing = TWFolderListing::read(folderFd, 0, false);
    if (!listing)
        return false;
    std::vector<std::string_view> recorded;
    for (TWFileIndex file : tree_->filesIn(folder))
        recorded.push_back(table.fileName(file));
    for (TWFolderIndex child : tree_->foldersIn(folder))
        recorded.push_back(table.folderName(child));
    std::sort(recorded.begin(), recorded.end());
    // An AppleDouble companion is part of its file, never recorded: it goes along unchecked.
    std::vector<std::string_view> names;
    // A companion is dropped only when it is not itself recorded, so a recorded "._NAME" must
    // still be there, and any other unrecorded name stays in to fail the comparison.
    for (std::size_t k = 0; k < listing->size(); ++k) {
        const std::string_view name = listing->nameAt(k);
        if (!listing->isCompanionOfListedEntry(name) ||
            std::binary_search(recorded.begin(), recorded.end(), name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // Both lists are sorted, so they are equal only when they hold the same names the same number
    // of times: an extra, missing or renamed entry fails here.
    if (names != recorded)
        return false;
    for (TWFileIndex file : tree_->filesIn(folder)) {
        auto now = TWStatSnapshot::of({folderFd, table.fileName(file).data()});
        // Each file is looked up by name relative to the open folder and fails unless its state
        // still matches the recorded version and mode.
        if (!now || !now->isStillAsSeen(table.version(file), table.file(file).mode))
            return false;
    }
    for (TWFolderIndex child : tree_->foldersIn(folder)) {
        TWFileDescriptor childFd(openFolderAt(folderFd, table.folderName(child).data()));
        if (!childFd)
            return false;
        auto now = TWStatSnapshot::ofDescriptor(childFd.get());
        if (!now || now->identity != table.folderIdentity(child) ||
            !isUnchangedAt(childFd.get(), child, depth + 1))
            return false;
    }
    return true;
}
