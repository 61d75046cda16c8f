#include "model/TWFileSystemPath.h"
#include "model/TWFileTable.h"
#include "model/TWFolderOpener.h"
#include "support/TWFixtureTree.h"
#include "support/TWRecordedFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

TWStatSnapshot statOfSize(std::uint64_t size) {
    TWStatSnapshot stat;
    stat.mode = 0100644;
    stat.size = size;
    stat.identity = {7, 42};
    stat.modified = {1'600'000'000, 5};
    stat.changed = {1'600'000'001, 6};
    return stat;
}

TEST(TWFileTableTest, PathsJoinWithOneSeparator) {
    TWFileTable table;
    const TWFolderIndex root = table.addRootFolder("/", {1, 2});
    const TWFolderIndex home = table.addFolder(root, "home", {1, 3});
    const TWFolderIndex user = table.addFolder(home, "user", {1, 4});
    const TWFolderIndex srv = table.addRootFolder("/srv/data", {1, 5});
    const TWFileIndex etc = table.addFile(root, "etc", statOfSize(1), TWItemKind::regularFile);
    const TWFileIndex notes =
        table.addFile(user, "notes.txt", statOfSize(9), TWItemKind::regularFile);
    const TWFileIndex x = table.addFile(srv, "x", statOfSize(3), TWItemKind::regularFile);

    EXPECT_EQ(table.folderPath(root), "/");
    EXPECT_EQ(table.folderPath(home), "/home");
    EXPECT_EQ(table.folderPath(user), "/home/user");
    EXPECT_EQ(table.filePath(etc), "/etc");
    EXPECT_EQ(table.filePath(notes), "/home/user/notes.txt");
    EXPECT_EQ(table.filePath(x), "/srv/data/x");
    for (TWFileIndex file : {etc, notes, x})
        EXPECT_EQ(table.filePathLength(file), table.filePath(file).size());

    // A node of the table answers as a node made from the path would, without a path of its
    // own.
    TWFileSystemPath node(table, notes);
    EXPECT_EQ(node.absolutePath(), "/home/user/notes.txt");
    EXPECT_EQ(node.parentPath(), "/home/user");
    EXPECT_EQ(node.lastPathComponent(), "notes.txt");
    EXPECT_EQ(node.fileName(), "notes");
    EXPECT_EQ(node.pathExtension(), "txt");
    EXPECT_TRUE(node.hasAbsolutePath("/home/user/notes.txt"));
    EXPECT_FALSE(node.hasAbsolutePath("/home/usernotes.txt"));
    EXPECT_EQ(node.fileSize(), 9u);
    ASSERT_TRUE(node.seenStat());
    EXPECT_EQ(node.seenStat()->version(),
              (TWFileVersion{{7, 42}, 9, {1'600'000'000, 5}, {1'600'000'001, 6}}));
}

TEST(TWFileTableTest, RecordsStayWhereTheyAreAsTheTableGrows) {
    TWFileTable table;
    const TWFolderIndex root = table.addRootFolder("/r", {1, 1});
    const TWFileIndex first = table.addFile(root, "first", statOfSize(1), TWItemKind::regularFile);
    const TWFileRecord* address = &table.file(first);
    const char* name = table.fileName(first).data();
    for (int i = 0; i < 200'000; ++i)
        table.addFile(root, "f" + std::to_string(i), statOfSize(i), TWItemKind::regularFile);
    EXPECT_EQ(&table.file(first), address);
    EXPECT_EQ(table.fileName(first).data(), name);
    EXPECT_EQ(table.fileName(199'999 + 1), "f199999");
    EXPECT_EQ(table.file(123'457).size, 123'456u);
}

// Folders are opened again by name from their start folder down, so a folder whose path is
// far longer than PATH_MAX is reached; one that was replaced since it was recorded is not.
TEST(TWFileTableTest, FolderOpenerReachesDeepFoldersAndRefusesReplacedOnes) {
    TWFixtureTree tree;
    constexpr std::size_t kDepth = 3000; // "/d" 3000 times: 6000 bytes of path below the root
    tree.deepFolderChain("deep", kDepth, "d", "bottom", "deep bytes");
    TWFileTable table;
    TWFolderIndex folder = table.addRootFolder(
        tree.path("deep"),
        TWStatSnapshot::of(TWItemLocation::forPath(tree.path("deep")))->identity);
    {
        // Record the chain as a walk would, folder by folder.
        int fd = ::open(tree.path("deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t level = 0; level < kDepth; ++level) {
            int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(child, 0);
            folder = table.addFolder(folder, "d", TWStatSnapshot::ofDescriptor(child)->identity);
            ::close(fd);
            fd = child;
        }
        auto stat = TWStatSnapshot::of({fd, "bottom"});
        ASSERT_TRUE(stat);
        const TWFileIndex bottom = table.addFile(folder, "bottom", *stat, TWItemKind::regularFile);
        ::close(fd);

        EXPECT_GT(table.filePath(bottom).size(), 6000u);
        TWFolderOpener opener(table);
        const TWItemLocation at = opener.locate(bottom);
        ASSERT_GE(at.directoryFd, 0);
        EXPECT_EQ(TWStatSnapshot::of(at)->identity, stat->identity);
        // The table's own node reaches it too, for what the results window asks of it.
        TWFileSystemPath node(table, bottom);
        EXPECT_TRUE(node.exists());
        EXPECT_TRUE(node.isUnchangedSinceSeen());
    }

    {
        // A folder on the way swapped for a link to where it went: never followed.
        TWFileTable links;
        const TWFolderIndex top = links.addRootFolder(
            tree.path("via"),
            TWStatSnapshot::of(TWItemLocation::forPath(tree.folder("via")))->identity);
        tree.file("via/a/b/file", "x");
        const TWFolderIndex a = links.addFolder(
            top, "a", TWStatSnapshot::of(TWItemLocation::forPath(tree.path("via/a")))->identity);
        const TWFolderIndex b = links.addFolder(
            a, "b", TWStatSnapshot::of(TWItemLocation::forPath(tree.path("via/a/b")))->identity);
        TWFolderOpener opener(links);
        EXPECT_GE(opener.open(b), 0);
        ASSERT_EQ(std::rename(tree.path("via/a").c_str(), tree.path("via/moved").c_str()), 0);
        tree.symlink("via/a", "moved");
        TWFolderOpener fresh(links);
        EXPECT_EQ(fresh.open(b), -1);
    }

    TWRecordedFiles recorded;
    const TWFileIndex file = recorded.add(tree.file("swap/inner/file", "x"));
    ASSERT_EQ(std::rename(tree.path("swap/inner").c_str(), tree.path("swap/moved").c_str()), 0);
    tree.file("swap/inner/file", "x"); // the same name, in another folder
    TWFolderOpener opener(recorded.table());
    // The file's folder was recorded as a start folder by its path, which now names another
    // folder: it is not the one the walk saw.
    EXPECT_EQ(opener.locate(file).directoryFd, -1);
}

} // namespace
