/*
 * Tests for TWFileSystemPath nodes made from absolute paths in a fixture tree: links, folder
 * totals, splitting of names, 64-bit sizes, missing items, HFS type and creator codes, and
 * visibility. Each test builds its own TWFixtureTree and compares what a node reports with lstat
 * or with fixed expectations. Tests that need user extended attributes skip or narrow their checks
 * where the tree's file system lacks them.
 */
#include "model/TWFileSystemPath.h"
#include "platform/TWFinderInfo.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

// lstat, not stat, so a link is measured by its own size rather than its target's, as the folder
// total below expects.
std::uint64_t lstatSize(const std::string& path) {
    struct stat info;
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<std::uint64_t>(info.st_size);
}

TEST(FileSystemPathNode, SymbolicLinkToFolderIsALinkWithItsOwnSize) {
    TWFixtureTree tree;
    tree.fileOfSize("target/inside", 500);
    std::string link = tree.symlink("link", "target");

    auto node = TWFileSystemPath::initWithAbsolutePath(link);
    EXPECT_TRUE(node->isLink());
    EXPECT_FALSE(node->isDirectory());
    // A link's own size is the length of the text it holds, 6 for "target"; the 500-byte file
    // inside the target is not counted.
    EXPECT_EQ(node->fileSize(), std::string("target").size());
    EXPECT_TRUE(node->exists());
}

TEST(FileSystemPathNode, FolderSizeIsItsOwnSizePlusEverythingBelowComputedOnce) {
    TWFixtureTree tree;
    std::string folder = tree.folder("dir");
    std::string file = tree.fileOfSize("dir/file", 100);
    tree.fileOfSize("dir/.invisible", 7);
    std::string sub = tree.folder("dir/sub");
    tree.fileOfSize("dir/sub/deeper", 50);
    std::string link = tree.symlink("dir/sub/link", "../file");
    // Everything below counts: the folder's and sub's own sizes, both regular files, the dot file,
    // and the link's own size rather than the 100 bytes it points to.
    std::uint64_t expected = lstatSize(folder) + 100 + 7 + lstatSize(sub) + 50 + lstatSize(link);

    auto node = TWFileSystemPath::initWithAbsolutePath(folder);
    ASSERT_TRUE(node->isDirectory());
    EXPECT_EQ(node->fileSize(), expected);

    // Growing the child from 100 to 5000 bytes leaves the first node's total as it was, while a
    // fresh node reads 4900 more.
    tree.fileOfSize("dir/file", 5000); // the child grows; the total is not asked again
    EXPECT_EQ(node->fileSize(), expected);
    EXPECT_EQ(TWFileSystemPath::initWithAbsolutePath(folder)->fileSize(), expected + 4900);
}

TEST(FileSystemPathNode, FileNameAndExtension) {
    struct NameCase {
        const char* name;
        const char* fileName;
        const char* extension;
    };
    // The extension follows the last dot; a leading dot belongs to the name, so .bashrc has none
    // while .config.bak splits at its second dot, and a trailing dot gives an empty extension and
    // is dropped from the name.
    const NameCase cases[] = {
        {"photo.jpg", "photo", "jpg"}, {"IMG_0001.JPG", "IMG_0001", "JPG"}, {"a.b.c", "a.b", "c"},
        {".bashrc", ".bashrc", ""},    {".config.bak", ".config", "bak"},   {"a.", "a", ""},
        {"plain", "plain", ""},
    };
    TWFixtureTree tree;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These files are never created: the parts are split from the path alone.
        auto node = TWFileSystemPath::initWithAbsolutePath(tree.path(c.name));
        EXPECT_EQ(node->lastPathComponent(), c.name);
        EXPECT_EQ(node->fileName(), c.fileName);
        EXPECT_EQ(node->pathExtension(), c.extension);
    }
}

TEST(FileSystemPathNode, SizeCompareUsesTheWhole64Bits) {
    TWFixtureTree tree;
    std::string big = tree.file("big");
    ASSERT_EQ(::truncate(big.c_str(), 1ll << 32), 0); // sparse: no 4 GiB written
    auto bigNode = TWFileSystemPath::initWithAbsolutePath(big);
    auto small = TWFileSystemPath::initWithAbsolutePath(tree.fileOfSize("small", 1));
    auto alsoSmall = TWFileSystemPath::initWithAbsolutePath(tree.fileOfSize("alsoSmall", 1));

    EXPECT_EQ(bigNode->fileSize(), 1ull << 32);
    EXPECT_EQ(bigNode->sizeCompare(*small), -1);
    EXPECT_EQ(small->sizeCompare(*bigNode), 1);
    EXPECT_EQ(small->sizeCompare(*alsoSmall), 0);
    // 4294967296 / 1024^3 = 4, shown with two decimals as 4.00gb.
    EXPECT_EQ(bigNode->sizeString(), "4.00gb");
}

// A path that was never created is expected to answer false, zero or empty to every question and
// to hold no stat snapshot.
TEST(FileSystemPathNode, MissingItemGivesNeutralAnswers) {
    TWFixtureTree tree;
    auto node = TWFileSystemPath::initWithAbsolutePath(tree.path("not/there.txt"));
    EXPECT_FALSE(node->isDirectory());
    EXPECT_FALSE(node->isLink());
    EXPECT_EQ(node->fileSize(), 0u);
    EXPECT_FALSE(node->exists());
    EXPECT_FALSE(node->isReadable());
    EXPECT_FALSE(node->modified());
    EXPECT_FALSE(node->created());
    EXPECT_EQ(node->fileHFSTypeCode(), "");
    EXPECT_EQ(node->resourceForkSize(), 0u);
    EXPECT_EQ(node->sizeString(), "0 bytes");
    EXPECT_FALSE(node->seenStat());
}

TEST(FileSystemPathNode, DanglingLinkIsALinkThatDoesNotExist) {
    TWFixtureTree tree;
    // The link itself is there, so isLink holds, but exists and isReadable go by its missing
    // target.
    auto node = TWFileSystemPath::initWithAbsolutePath(tree.symlink("dangling", "nowhere"));
    EXPECT_TRUE(node->isLink());
    EXPECT_FALSE(node->exists());
    EXPECT_FALSE(node->isReadable());
}

TEST(FileSystemPathNode, TypeAndCreatorCodesFromAttributeOrCompanion) {
    TWFixtureTree tree;
    if (!tree.supportsUserAttributes())
        GTEST_SKIP() << "no user extended attributes here";
    // Four sources are tried in turn: no codes at all, the Finder info attribute, an AppleDouble
    // "._" companion, and a companion whose contents are not AppleDouble.
    tree.file("none.txt", "x");
    tree.file("attr.txt", "x");
    ASSERT_TRUE(tree.setFinderInfo("attr.txt", "TEXT", "ttxt"));
    tree.file("companion.pict", "x");
    tree.appleDouble("companion.pict", "PICT", "8BIM", 0);
    tree.file("broken.txt", "x");
    tree.file("._broken.txt", "not an AppleDouble file at all");

    struct CodeCase {
        const char* name;
        const char* type;
        const char* creator;
    };
    // Found codes are expected in single quotes; a broken companion gives empty codes just as a
    // missing one does.
    const CodeCase cases[] = {
        {"none.txt", "", ""},
        {"attr.txt", "'TEXT'", "'ttxt'"},
        {"companion.pict", "'PICT'", "'8BIM'"},
        {"broken.txt", "", ""},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = TWFileSystemPath::initWithAbsolutePath(tree.path(c.name));
        EXPECT_EQ(node->fileHFSTypeCode(), c.type);
        EXPECT_EQ(node->fileHFSCreatorCode(), c.creator);
    }
}

TEST(FileSystemPathNode, Visibility) {
    TWFixtureTree tree;
    tree.file("shown", "x");
    tree.file(".dotted", "x");
    tree.file("listed", "x");
    // .hidden lists names one per line; "listed" is among them, so it is hidden even though its
    // name has no leading dot.
    tree.file(".hidden", "listed\nsomething-else\n");
    tree.file("flagged", "x");
    // The && keeps setFinderInfo from running where attributes are unsupported, and the flagged
    // check below runs only if the flag was written.
    bool attributes = tree.supportsUserAttributes() &&
                      tree.setFinderInfo("flagged", "TEXT", "ttxt", TWFinderInfo::kIsInvisible);

    EXPECT_TRUE(TWFileSystemPath::initWithAbsolutePath(tree.path("shown"))->isVisible());
    EXPECT_FALSE(TWFileSystemPath::initWithAbsolutePath(tree.path(".dotted"))->isVisible());
    EXPECT_FALSE(TWFileSystemPath::initWithAbsolutePath(tree.path("listed"))->isVisible());
    if (attributes) {
        EXPECT_FALSE(TWFileSystemPath::initWithAbsolutePath(tree.path("flagged"))->isVisible());
    }
}

} // namespace
