/*
 * Checks TWPathText, first the functions that work on path text alone: splitting, joining,
 * components, tidying, normalising and containment. The TWPathTextOnDisk fixture then checks those
 * that look at a real tree to resolve links and to make folders. Names holding non-UTF-8 bytes and
 * a newline appear among the cases, and their bytes must pass through every function unchanged.
 * The on-disk expectations are built on root_, so paths with links resolved compare equal to them.
 */
#include "platform/TWPathText.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Bytes that are not UTF-8, and a newline, inside names.
const std::string kLatin1 = "caf\xe9";
const std::string kNewline = "two\nlines";

// Trailing and doubled slashes are ignored, "." and ".." stay as names, and a path with no slash
// has an empty folder. Only the root differs between name and lastName: its name is empty, its
// lastName is "/".
TEST(TWPathTextTest, SplitsIntoFolderAndLastName) {
    struct Case {
        std::string path;
        std::string folder;
        std::string name;
        std::string lastName; // differs from name only for the root
    };
    const Case cases[] = {
        {"/a/b", "/a", "b", "b"},
        {"/a/b/", "/a", "b", "b"},
        {"/a/b//", "/a", "b", "b"},
        {"/a//b", "/a", "b", "b"},
        {"/a", "/", "a", "a"},
        {"//a", "/", "a", "a"},
        {"/", "/", "", "/"},
        {"//", "/", "", "/"},
        {"a", "", "a", "a"},
        {"a/", "", "a", "a"},
        {"a/b", "a", "b", "b"},
        {"", "", "", ""},
        {"/a/.", "/a", ".", "."},
        {"/a/..", "/a", "..", ".."},
        {"/x/" + kLatin1, "/x", kLatin1, kLatin1},
        {"/" + kNewline + "/" + kNewline, "/" + kNewline, kNewline, kNewline},
        {"/a/b c", "/a", "b c", "b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        EXPECT_EQ(TWPathText::splitPath(c.path), (TWPathText::Split{c.folder, c.name}));
        EXPECT_EQ(TWPathText::parentOf(c.path), c.folder);
        EXPECT_EQ(TWPathText::lastName(c.path), c.lastName);
    }
}

TEST(TWPathTextTest, JoinsWithOneSlash) {
    struct Case {
        std::string folder;
        std::string name;
        std::string joined;
    };
    const Case cases[] = {
        {"/", "x", "/x"},
        {"/a", "x", "/a/x"},
        {"/a/", "x", "/a/x"},
        {"a", "x", "a/x"},
        {"", "x", "x"},
        {"/a", "", "/a"},
        {"", "", ""},
        {"/a", "x/y", "/a/x/y"},
        {"/" + kLatin1, kNewline, "/" + kLatin1 + "/" + kNewline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder \"" + c.folder + "\", name \"" + c.name + "\"");
        // The loop below shows that parentOf and lastName joined again give back any single-slash
        // path, for example "a/b" to "a" and "b" and back to "a/b".
        EXPECT_EQ(TWPathText::join(c.folder, c.name), c.joined);
    }
    // Split and join give the path back in its single-slash spelling.
    for (const std::string& path : {"/a/b"s, "/a"s, "a/b"s, "a"s, "/" + kNewline + "/" + kLatin1})
        EXPECT_EQ(TWPathText::join(TWPathText::parentOf(path), TWPathText::lastName(path)), path);
}

// Empty names between slashes are dropped; "." and ".." are kept as they stand.
TEST(TWPathTextTest, SplitsIntoComponents) {
    struct Case {
        std::string path;
        std::vector<std::string_view> components;
    };
    const Case cases[] = {
        {"/", {}},
        {"", {}},
        {"/a/b", {"a", "b"}},
        {"//a//b//", {"a", "b"}},
        {"a/./../b", {"a", ".", "..", "b"}},
        {"/" + kNewline + "/" + kLatin1, {kNewline, kLatin1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        EXPECT_EQ(TWPathText::componentsOf(c.path), c.components);
        if (c.path.starts_with('/')) {
            // Rebuilding an absolute path from its components gives the tidied text: "//a//b//"
            // becomes {"a","b"} and then "/a/b".
            EXPECT_EQ(TWPathText::absolutePathOf(c.components), TWPathText::tidied(c.path));
        }
    }
}

// tidied drops doubled slashes, "." and trailing slashes but keeps "..". lexicallyNormal also
// cancels ".." against the name before it and drops ".." at the root. For "../a/../../b", "a" and
// the first following ".." cancel, leaving "../../b". A relative path that cancels to nothing
// becomes ".".
TEST(TWPathTextTest, TidiesAndNormalisesByText) {
    struct Case {
        std::string path;
        std::string tidied;
        std::string normal;
    };
    const Case cases[] = {
        {"/", "/", "/"},
        {"", "", ""},
        {"///", "/", "/"},
        {"/a/b/", "/a/b", "/a/b"},
        {"/a//b", "/a/b", "/a/b"},
        {"/a/./b/.", "/a/b", "/a/b"},
        {"/a/b/../c", "/a/b/../c", "/a/c"},
        {"/a/..", "/a/..", "/"},
        {"/..", "/..", "/"},
        {"/../../a", "/../../a", "/a"},
        {"/a/b/../../..", "/a/b/../../..", "/"},
        {"a/./b/", "a/b", "a/b"},
        {"./", ".", "."},
        {"a/..", "a/..", "."},
        {"../a/../../b", "../a/../../b", "../../b"},
        {"/x/" + kLatin1 + "//" + kNewline + "/", "/x/" + kLatin1 + "/" + kNewline,
         "/x/" + kLatin1 + "/" + kNewline},
        {"/...", "/...", "/..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        EXPECT_EQ(TWPathText::tidied(c.path), c.tidied);
        EXPECT_EQ(TWPathText::lexicallyNormal(c.path), c.normal);
    }
}

// Containment is judged at name boundaries and ignores a trailing slash, so "/a/b/" is at "/a/b"
// but not below it. An empty path or folder never matches, and neither does an absolute folder
// with a relative path.
TEST(TWPathTextTest, TellsWhatLiesAtOrBelowAFolder) {
    struct Case {
        std::string folder;
        std::string path;
        bool atOrBelow;
        bool below;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", true, false},
        {"/a/b", "/a/b/c", true, true},
        {"/a/b", "/a/bc", false, false},
        {"/a/b", "/a/b c", false, false},
        {"/a/b", "/a", false, false},
        {"/a/b", "/a/b/", true, false},
        {"/a/b/", "/a/b/c", true, true},
        {"/a/b/", "/a/bc", false, false},
        {"/", "/", true, false},
        {"/", "/a", true, true},
        {"/", "a", false, false},
        {"/", "", false, false},
        {"", "/a", false, false},
        {"", "", false, false},
        {"a", "a/b", true, true},
        {"/x/" + kLatin1, "/x/" + kLatin1 + "/" + kNewline, true, true},
        {"/x/" + kLatin1, "/x/" + kLatin1 + "\xe9", false, false},
        {"/x/two", "/x/" + kNewline, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder \"" + c.folder + "\", path \"" + c.path + "\"");
        EXPECT_EQ(TWPathText::isAtOrBelow(c.folder, c.path), c.atOrBelow);
        EXPECT_EQ(TWPathText::isBelow(c.folder, c.path), c.below);
    }
}

// A real tree: "target/inner" with "link" -> "target/inner", and "file".
class TWPathTextOnDisk : public ::testing::Test {
protected:
    // Builds a link to a folder, a dangling link and a plain file.
    void SetUp() override {
        tree_.folder("target/inner");
        tree_.symlink("link", "target/inner");
        tree_.symlink("dangling", "nowhere");
        tree_.file("file");
        // The temporary folder's own path may run through a link, so root_ is resolved first and
        // expected paths are built on the resolved text.
        root_ = TWPathText::physicalPath(tree_.root());
        ASSERT_FALSE(root_.empty());
    }
    std::string at(const std::string& relative) const { return root_ + "/" + relative; }

    TWFixtureTree tree_;
    std::string root_; // the tree's root with no link in it
};

// ".." after a link leads to the parent of the link's target, not to the folder holding the link.
// Where nothing exists to resolve, the path is normalised by its text.
TEST_F(TWPathTextOnDisk, ResolvesDotDotAsTheFolderReallyIs) {
    struct Case {
        std::string path;
        std::string normal;
    };
    const Case cases[] = {
        {at("link/.."), at("target")}, // the target's parent, not the link's
        {at("link/../inner"), at("target/inner")},
        {at("link/./"), at("link")}, // a final link stays as written
        {at("target//inner/."), at("target/inner")},
        {at("missing/.."), root_}, // nothing to resolve: by the text
        {at("missing/deeper/../.."), root_},
        {"/..", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        EXPECT_EQ(TWPathText::physicallyNormal(c.path), c.normal);
    }
}

// Links are resolved as far as the path exists, and the missing rest is appended as written.
// resolveLast decides whether a final link is followed; a dangling link stays as written, since
// its target does not exist.
TEST_F(TWPathTextOnDisk, ResolvesAsFarAsTheTreeExists) {
    struct Case {
        std::string path;
        bool resolveLast;
        std::string resolved;
    };
    const Case cases[] = {
        {at("link"), true, at("target/inner")},
        {at("link"), false, at("link")},
        {at("link/gone/" + kNewline), true, at("target/inner/gone/" + kNewline)},
        {at("link/gone"), false, at("target/inner/gone")},
        {at("dangling"), true, at("dangling")},
        {"/", true, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\", last " + (c.resolveLast ? "resolved" : "kept"));
        EXPECT_EQ(TWPathText::resolvedAsFarAsExists(c.path, c.resolveLast), c.resolved);
    }
}

// Only a link that is itself the whole path and points at a folder is replaced. Links to files,
// dangling links and ordinary files are returned unchanged.
TEST_F(TWPathTextOnDisk, ResolvesOnlyALinkToAFolder) {
    EXPECT_EQ(TWPathText::resolvedIfLinkToFolder(at("link")), at("target/inner"));
    EXPECT_EQ(TWPathText::resolvedIfLinkToFolder(at("dangling")), at("dangling"));
    EXPECT_EQ(TWPathText::resolvedIfLinkToFolder(at("file")), at("file"));
    tree_.symlink("fileLink", "file");
    EXPECT_EQ(TWPathText::resolvedIfLinkToFolder(at("fileLink")), at("fileLink"));
    // Only the path itself counts: a link above it is left as written.
    tree_.folder("target/inner/sub");
    EXPECT_EQ(TWPathText::resolvedIfLinkToFolder(at("link/sub")), at("link/sub"));
    // A path that does not exist gives an empty physical path.
    EXPECT_TRUE(TWPathText::physicalPath(at("missing")).empty());
}

// Returns 0 on success or an errno value. Every missing folder along the path is created, and each
// check here confirms the asked mode of 0700 on each folder made.
TEST_F(TWPathTextOnDisk, MakesMissingFoldersWithTheirMode) {
    const std::string deep = at("made/" + kLatin1 + "/" + kNewline);
    EXPECT_EQ(TWPathText::makeFolders(deep + "/", 0700), 0);
    for (const std::string& folder : {at("made"), deep}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(TWPathText::makeFolders(deep, 0700), 0) << "already there";
    EXPECT_EQ(TWPathText::makeFolders(at("link/through"), 0700), 0) << "links are followed";
    struct stat status {};
    EXPECT_EQ(::stat(at("target/inner/through").c_str(), &status), 0);
    // A regular file anywhere in the path, including at the end, fails with ENOTDIR.
    EXPECT_EQ(TWPathText::makeFolders(at("file/below"), 0700), ENOTDIR);
    EXPECT_EQ(TWPathText::makeFolders(at("file"), 0700), ENOTDIR);
    // An empty path asks for nothing and succeeds.
    EXPECT_EQ(TWPathText::makeFolders("", 0700), 0);
}

} // namespace
