/*
 * Records items into a shared file table: each containing folder is added once as a root folder,
 * keyed by its device and inode, and the item is then added under it with its current stat and
 * kind.
 */
#include "support/TWRecordedFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TWFileIndex TWRecordedFiles::add(const std::string& absolutePath) {
    const std::size_t slash = absolutePath.rfind('/');
    // A path such as "/a" has its slash at 0, so its folder is "/" and its name "a".
    const std::string folder = slash == 0 ? std::string("/") : absolutePath.substr(0, slash);
    const std::string name = absolutePath.substr(slash + 1);
    auto [known, isNew] = folders_.try_emplace(folder, kNoIndex);
    if (isNew) {
        struct stat info {};
        EXPECT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        known->second = table_->addRootFolder(folder, {static_cast<std::uint64_t>(info.st_dev),
                                                       static_cast<std::uint64_t>(info.st_ino)});
    }
    auto stat = TWStatSnapshot::of(TWItemLocation::forPath(absolutePath));
    EXPECT_TRUE(stat.has_value()) << absolutePath;
    // Directories go in as packages; anything that is neither a file, a link nor a directory is
    // special.
    TWItemKind kind = TWItemKind::special;
    if (stat->isRegularFile())
        kind = TWItemKind::regularFile;
    else if (stat->isSymbolicLink())
        kind = TWItemKind::symbolicLink;
    else if (stat->isDirectory())
        kind = TWItemKind::package;
    return table_->addFile(known->second, name, *stat, kind);
}
