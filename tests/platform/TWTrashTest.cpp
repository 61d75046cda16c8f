/*
 * Tests a trash that moves files and folders into the home trash or into a top-level trash on the
 * item's own mount, writing an info file with the escaped path and the local deletion date beside
 * each item. The fixture points HOME and XDG_DATA_HOME into a fixture tree, so the home trash is
 * built under that tree and never touches the real one. Small lstat, realpath and info-file
 * helpers inspect the results, and each test checks the moved, error, newPath and companionNewPath
 * fields of the outcome. TWScopedMount provides tmpfs and bind mounts, and tests that need one
 * skip themselves when this process may not mount.
 */
#include "platform/TWTrash.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Uses lstat, so a link counts as existing even when its target is missing, as the link tests
// need.
bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Keeps the sticky, setuid and setgid bits along with the permissions, so 01777 and 0777 can be
// told apart. It gives 0 when lstat fails, so a missing folder fails an expectation of 0700
// instead of passing.
mode_t permissionsOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Gives 0 when lstat fails. Comparing the inode before and after a move shows the item was
// renamed, since a copy would get a new inode.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    return status.st_ino;
}

// realpath with a null buffer allocates the result with malloc, which std::free releases. The
// result is empty when the path cannot be resolved, for example when it no longer exists.
std::string realPathOf(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    std::string result = resolved ? resolved : "";
    std::free(resolved);
    return result;
}

// With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back. For
// example, "a/b/c.txt" gives "c.txt".
std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string uidText() {
    return std::to_string(::geteuid());
}

// The lines of a .trashinfo file as read, with no parsing beyond a key prefix.
struct InfoFile {
    std::vector<std::string> lines;
    std::string pathValue() const { return valueOf("Path="); }
    std::string deletionDate() const { return valueOf("DeletionDate="); }
    // rfind(key, 0) == 0 tests for a prefix, and the first matching line wins. "<missing>" can
    // never equal a built path, so a missing key fails the comparison visibly.
    std::string valueOf(const std::string& key) const {
        for (const std::string& line : lines)
            if (line.rfind(key, 0) == 0)
                return line.substr(key.size());
        return "<missing>";
    }
};

// getline drops each newline, so a file ending in a newline gives no empty last line, and a
// three-line info file gives exactly three entries.
InfoFile readInfo(const std::string& path) {
    InfoFile info;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);)
        info.lines.push_back(line);
    return info;
}

// Paths that the tests build expected Path= values from must not need escaping themselves.
bool needsNoEscaping(const std::string& path) {
    // Allows only letters, digits, '/', '-', '_' and '.'. This lets an expected Path= value be
    // built by plain concatenation without encoding the fixture's own folders.
    return std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' ||
               c == '.';
    });
}

// A tmpfs mounted on an existing folder for the life of the object, when this process may.
class TWScopedMount {
public:
    // The defaults mount a 4 MB tmpfs, and the bind test passes the source path, no type, MS_BIND
    // and no options. A failed mount, such as one without privilege, is only recorded, and the
    // caller checks mounted() and skips.
    explicit TWScopedMount(std::string folder, const char* source = "tmpfs",
                           const char* type = "tmpfs", unsigned long flags = 0,
                           const char* options = "size=4m")
        : folder_(std::move(folder)) {
        mounted_ = ::mount(source, folder_.c_str(), type, flags, options) == 0;
    }
    // The lazy MNT_DETACH unmount succeeds even while something under the mount is still open.
    // Because the mount is a local variable in each test, it is released before the fixture trees
    // are removed.
    ~TWScopedMount() {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    TWScopedMount(const TWScopedMount&) = delete;
    TWScopedMount& operator=(const TWScopedMount&) = delete;

    bool mounted() const { return mounted_; }
    // Remounts read-only with the same size and reports failure rather than throwing. mounted_ is
    // left unchanged, so the destructor still unmounts.
    bool makeReadOnly() {
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m") == 0;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

// Members are built in declaration order. The two trees exist first, then HOME and XDG_DATA_HOME
// are set, and only then is the trash built, so the trash is created under the fixture environment
// and destroyed before the variables go.
class TWTrashTest : public ::testing::Test {
protected:
    TWFixtureTree home;
    TWFixtureTree tree;
    TWScopedEnvironment homeVariable{"HOME", home.root()};
    TWScopedEnvironment dataHome{"XDG_DATA_HOME", home.path("data")};
    TWFreedesktopTrash trash;

    // Matches XDG_DATA_HOME plus "/Trash", the folder the fixture sets up.
    std::string trashRoot() const { return home.path("data/Trash"); }
    std::string filesFolder() const { return trashRoot() + "/files"; }
    std::string infoFolder() const { return trashRoot() + "/info"; }
    // Cuts at the last "/files/", so it works for the home trash and for top-level trashes alike.
    // For example, "m/.Trash-1000/files/a.txt" gives "m/.Trash-1000/info/a.txt.trashinfo".
    std::string infoFileFor(const std::string& trashedPath) const {
        std::string folder = trashedPath.substr(0, trashedPath.rfind("/files/"));
        return folder + "/info/" + baseName(trashedPath) + ".trashinfo";
    }
};

// Each case pairs a name with its expected Path= encoding. Letters, digits and -_.!~*'() stay as
// they are. Every other byte, including bytes that are not valid UTF-8, becomes %XX in upper-case
// hex, so é (C3 A9) becomes %C3%A9.
TEST_F(TWTrashTest, InfoFileRecordsEscapedRealPathAndLocalDeletionDate) {
    struct Case {
        const char* name;
        const char* encodedName;
    };
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"two words & 100%.txt", "two%20words%20%26%20100%25.txt"},
        {"caf\xc3\xa9 #1?.txt", "caf%C3%A9%20%231%3F.txt"},
        {"not\xff\xfeutf8\x80", "not%FF%FEutf8%80"},
        {"keep-_.!~*'()", "keep-_.!~*'()"},
        {"a+b=c;d,e:f@g$h[i]", "a%2Bb%3Dc%3Bd%2Ce%3Af%40g%24h%5Bi%5D"},
        {"tab\tnewline\n", "tab%09newline%0A"},
    };
    // The folder name holds a space and is expected as %20. Path= must be the real path, so the
    // root is resolved in case the temporary folder sits behind a link.
    const std::string folder = realPathOf(tree.folder("in folder"));
    ASSERT_TRUE(needsNoEscaping(realPathOf(tree.root()))) << tree.root();

    // A zone far from UTC tells local time apart from UTC on any day.
    TWScopedEnvironment zone("TZ", "TWT-14");
    ::tzset();
    // Shifting by 14 hours and formatting as UTC gives the wall-clock text of UTC+14, the zone set
    // above, without relying on the zone handling under test. The format has no zone suffix.
    auto localText = [](std::time_t when) {
        when += 14 * 3600;
        std::tm utc{};
        ::gmtime_r(&when, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        return std::string(text);
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.encodedName);
        const std::string original = tree.file(std::string("in folder/") + c.name, c.name);
        // The date may be taken in the second before or after the call, so both bracketing times
        // are accepted.
        const std::time_t before = std::time(nullptr);
        const TWTrashOutcome outcome = trash.moveToTrash(original);
        const std::time_t after = std::time(nullptr);

        ASSERT_TRUE(outcome.moved) << outcome.error;
        EXPECT_EQ(outcome.error, 0);
        // The new path is built from the unresolved home path, the same form the fixture gave as
        // XDG_DATA_HOME.
        EXPECT_EQ(outcome.newPath, filesFolder() + "/" + c.name);
        EXPECT_FALSE(exists(original));
        EXPECT_EQ(readFile(outcome.newPath), c.name);
        EXPECT_TRUE(trash.isInsideTrash(outcome.newPath));

        const InfoFile info = readInfo(infoFolder() + "/" + c.name + ".trashinfo");
        // Exactly the header, Path= and DeletionDate= lines, with nothing else.
        ASSERT_EQ(info.lines.size(), 3u);
        EXPECT_EQ(info.lines[0], "[Trash Info]");
        EXPECT_EQ(info.pathValue(), realPathOf(tree.root()) + "/in%20folder/" + c.encodedName);
        const std::string date = info.deletionDate();
        EXPECT_TRUE(date == localText(before) || date == localText(after)) << date;
    }
    ::unsetenv("TZ");
    ::tzset();
}

// Nothing under the fixture's data folder exists yet. The first move must create data, Trash,
// files and info, each with mode 0700.
TEST_F(TWTrashTest, HomeTrashIsMadeWhenMissingWithPrivateFolders) {
    ASSERT_FALSE(exists(home.path("data")));
    const TWTrashOutcome outcome = trash.moveToTrash(tree.file("item", "x"));
    ASSERT_TRUE(outcome.moved) << outcome.error;
    for (const std::string& folder :
         {home.path("data"), trashRoot(), filesFolder(), infoFolder()}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(permissionsOf(folder), 0700u);
    }
    EXPECT_EQ(namesIn(filesFolder()), std::vector<std::string>{"item"});
    EXPECT_EQ(namesIn(infoFolder()), std::vector<std::string>{"item.trashinfo"});
}

// An unset, empty or relative XDG_DATA_HOME falls back to HOME/.local/share. Trailing slashes on
// an absolute value do not appear in the trash path.
TEST_F(TWTrashTest, HomeTrashFollowsXdgDataHomeOnlyWhenAbsolute) {
    struct Case {
        const char* label;
        std::optional<std::string> dataHome;
        std::string expectedFolder;
    };
    const std::string fallback = home.path(".local/share/Trash");
    const Case cases[] = {
        {"unset", std::nullopt, fallback},
        {"empty", std::string(), fallback},
        {"relative", std::string("relative/data"), fallback},
        {"absolute", home.path("elsewhere"), home.path("elsewhere/Trash")},
        {"trailing slashes", home.path("other//"), home.path("other/Trash")},
    };
    int item = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // For the unset case the variable is set and then removed, so it is truly absent during
        // the checks, not merely empty.
        TWScopedEnvironment variable("XDG_DATA_HOME", c.dataHome.value_or(""));
        if (!c.dataHome)
            ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(trash.homeTrashFolder(), c.expectedFolder);
        EXPECT_EQ(trash.homeTrashFilesFolder(), c.expectedFolder + "/files");

        // A fresh name for each case keeps every move free of collisions, so newPath is
        // predictable.
        const std::string name = "item" + std::to_string(++item);
        const TWTrashOutcome outcome = trash.moveToTrash(tree.file(name, name));
        ASSERT_TRUE(outcome.moved) << outcome.error;
        EXPECT_EQ(outcome.newPath, c.expectedFolder + "/files/" + name);
        EXPECT_EQ(readFile(outcome.newPath), name);
    }
}

// On a collision the number goes before the last extension, so "archive.tar.gz" becomes
// "archive.tar.2.gz". A leading dot starts no extension, so ".bashrc" becomes ".bashrc.2", while
// ".config.json" becomes ".config.2.json".
TEST_F(TWTrashTest, NameTakenInTrashGetsUniqueNameAndEveryItemSurvives) {
    struct Case {
        const char* name;
        const char* second;
        const char* third;
    };
    const Case cases[] = {
        {"report.txt", "report.2.txt", "report.3.txt"},
        {"archive.tar.gz", "archive.tar.2.gz", "archive.tar.3.gz"},
        {"README", "README.2", "README.3"},
        {".bashrc", ".bashrc.2", ".bashrc.3"},
        {".config.json", ".config.2.json", ".config.3.json"},
        {"\xff\xfe.dat", "\xff\xfe.2.dat", "\xff\xfe.3.dat"},
    };
    const std::string realRoot = realPathOf(tree.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        // Three folders hold the same name, and each file's contents are its folder's name, so
        // every trashed item can be traced back to its source.
        const char* origins[] = {"a/", "b/", "c/"};
        const char* expected[] = {c.name, c.second, c.third};
        std::vector<std::string> newPaths;
        for (int i = 0; i < 3; ++i) {
            const std::string original = tree.file(origins[i] + std::string(c.name), origins[i]);
            const TWTrashOutcome outcome = trash.moveToTrash(original);
            ASSERT_TRUE(outcome.moved) << outcome.error;
            EXPECT_EQ(outcome.newPath, filesFolder() + "/" + expected[i]);
            newPaths.push_back(outcome.newPath);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(readFile(newPaths[i]), origins[i]);
            // Only the case starting with \xff needs escaping; every other name is written as it
            // is.
            const std::string encodedName =
                c.name[0] == '\xff' ? "%FF%FE.dat" : std::string(c.name);
            // Path= records the original folder and name, never the numbered name used in the
            // trash.
            EXPECT_EQ(readInfo(infoFileFor(newPaths[i])).pathValue(),
                      realRoot + "/" + origins[i] + encodedName);
        }
    }
}

// An AppleDouble companion holds its file's Finder information and resource fork: it goes
// with the file, under the file's name in the trash, and each has an info file that brings
// it back where it was.
TEST_F(TWTrashTest, CompanionFollowsItsFileWithAnInfoFileOfItsOwn) {
    const std::string realRoot = realPathOf(tree.root());
    struct Case {
        const char* folder;
        const char* trashedName; // the file's name in the trash
    };
    // The second round collides with the first, so the file becomes doc.2.txt and its companion
    // "._doc.2.txt". The companion's own info file still records "._doc.txt".
    const Case cases[] = {{"a/", "doc.txt"}, {"b/", "doc.2.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string original = tree.file(c.folder + std::string("doc.txt"), c.folder);
        const std::string companion =
            tree.appleDouble(c.folder + std::string("doc.txt"), "TEXT", "ttxt", 0, c.folder);
        const std::string companionBytes = readFile(companion);
        const TWTrashOutcome outcome = trash.moveToTrash(original);
        ASSERT_TRUE(outcome.moved) << outcome.error;
        EXPECT_EQ(outcome.newPath, filesFolder() + "/" + c.trashedName);
        EXPECT_EQ(outcome.companionNewPath, filesFolder() + "/._" + c.trashedName);
        EXPECT_FALSE(exists(original));
        EXPECT_FALSE(exists(companion));
        EXPECT_EQ(readFile(outcome.companionNewPath), companionBytes);
        EXPECT_EQ(readInfo(infoFileFor(outcome.newPath)).pathValue(),
                  realRoot + "/" + c.folder + "doc.txt");
        EXPECT_EQ(readInfo(infoFileFor(outcome.companionNewPath)).pathValue(),
                  realRoot + "/" + c.folder + "._doc.txt");
    }

    // What is no companion stays: a folder or a link under the name, and the file beside a
    // "._NAME" that is itself moved.
    tree.file("c/folder-beside");
    // A companion must be a regular file. A folder or a link under the "._" name stays behind, and
    // trashing "._kept" directly leaves "kept" where it is.
    tree.folder("c/._folder-beside");
    tree.file("c/link-beside");
    tree.symlink("c/._link-beside", "elsewhere");
    tree.file("c/kept");
    tree.file("c/._kept");
    for (const char* name : {"folder-beside", "link-beside", "._kept"}) {
        SCOPED_TRACE(name);
        const TWTrashOutcome outcome = trash.moveToTrash(tree.path(std::string("c/") + name));
        ASSERT_TRUE(outcome.moved) << outcome.error;
        EXPECT_EQ(outcome.companionNewPath, "");
    }
    EXPECT_EQ(namesIn(tree.path("c")),
              (std::vector<std::string>{"._folder-beside", "._link-beside", "kept"}));
}

// A name in files without an info file is still treated as taken. The new item becomes
// orphan.2.txt, the older bytes stay, and only the new item gets an info file.
TEST_F(TWTrashTest, ItemLeftInFilesWithoutInfoIsNeverReplaced) {
    home.file("data/Trash/files/orphan.txt", "older");
    home.folder("data/Trash/info");
    const TWTrashOutcome outcome = trash.moveToTrash(tree.file("orphan.txt", "newer"));
    ASSERT_TRUE(outcome.moved) << outcome.error;
    EXPECT_EQ(outcome.newPath, filesFolder() + "/orphan.2.txt");
    EXPECT_EQ(readFile(filesFolder() + "/orphan.txt"), "older");
    EXPECT_EQ(readFile(outcome.newPath), "newer");
    EXPECT_EQ(namesIn(infoFolder()), std::vector<std::string>{"orphan.2.txt.trashinfo"});
}

// The name is 125 two-byte characters plus "a.txt", 255 bytes in all. Adding ".trashinfo" (10
// bytes) must still fit in 255, so the trashed name can be at most 245 bytes.
TEST_F(TWTrashTest, LongNameIsCutToLeaveRoomForItsInfoFile) {
    std::string name;
    for (int i = 0; i < 125; ++i)
        name += "\xc3\xa9"; // two bytes each
    name += "a.txt";
    ASSERT_EQ(name.size(), 255u);

    std::vector<std::string> newPaths;
    for (const char* folder : {"one/", "two/"}) {
        const TWTrashOutcome outcome = trash.moveToTrash(tree.file(folder + name, folder));
        ASSERT_TRUE(outcome.moved) << outcome.error;
        const std::string trashed = baseName(outcome.newPath);
        EXPECT_LE(trashed.size() + std::string(".trashinfo").size(), 255u);
        EXPECT_TRUE(exists(infoFileFor(outcome.newPath)));
        EXPECT_EQ(readFile(outcome.newPath), folder);
        newPaths.push_back(outcome.newPath);
    }
    // The second item collides with the first cut name and must still get a distinct name within
    // the limit.
    EXPECT_NE(newPaths[0], newPaths[1]);
    // Cut on a character boundary: the kept part is whole two-byte characters.
    const std::string first = baseName(newPaths[0]);
    // The first 250 bytes of the name are whole two-byte characters, so a prefix of even length
    // ends on a character boundary, at most 244 bytes here.
    EXPECT_EQ(first.size() % 2, 0u);
    EXPECT_EQ(first, name.substr(0, first.size()));
}

// Covers a link to a file, a dangling link and a link to a folder. Given with a trailing slash,
// the folder link is still the thing trashed; the folder it points to is not.
TEST_F(TWTrashTest, LinkIsTrashedAsTheLinkAndItsTargetStays) {
    tree.file("target.txt", "target data");
    tree.file("folder/inside.txt", "inside");
    struct Case {
        const char* link;
        const char* target;
        const char* pathGiven;
    };
    const Case cases[] = {
        {"file-link", "target.txt", "file-link"},
        {"dangling-link", "missing.txt", "dangling-link"},
        {"folder-link", "folder", "folder-link"},
        {"folder-link-slash", "folder", "folder-link-slash/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathGiven);
        tree.symlink(c.link, c.target);
        const TWTrashOutcome outcome = trash.moveToTrash(tree.path(c.pathGiven));
        ASSERT_TRUE(outcome.moved) << outcome.error;
        EXPECT_EQ(outcome.newPath, filesFolder() + "/" + c.link);
        struct stat status {};
        ASSERT_EQ(::lstat(outcome.newPath.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
        // readlink writes no terminator. The zeroed buffer and the size minus one keep the result
        // terminated for STREQ.
        char target[256] = {};
        ASSERT_GT(::readlink(outcome.newPath.c_str(), target, sizeof target - 1), 0);
        EXPECT_STREQ(target, c.target);
        EXPECT_FALSE(exists(tree.path(c.link)));
    }
    EXPECT_EQ(readFile(tree.path("target.txt")), "target data");
    EXPECT_EQ(readFile(tree.path("folder/inside.txt")), "inside");
}

// The link "via" is in the parent part of the path, so the real folder real/album is moved whole,
// and Path= records the resolved location.
TEST_F(TWTrashTest, FolderReachedThroughLinkIsTrashedWholeUnderItsRealPath) {
    tree.file("real/album/one.jpg", "1");
    tree.file("real/album/deeper/two.jpg", "2");
    tree.symlink("via", "real");
    const TWTrashOutcome outcome = trash.moveToTrash(tree.path("via/album"));
    ASSERT_TRUE(outcome.moved) << outcome.error;
    EXPECT_FALSE(exists(tree.path("real/album")));
    EXPECT_EQ(readFile(outcome.newPath + "/one.jpg"), "1");
    EXPECT_EQ(readFile(outcome.newPath + "/deeper/two.jpg"), "2");
    EXPECT_EQ(readInfo(infoFileFor(outcome.newPath)).pathValue(),
              realPathOf(tree.root()) + "/real/album");
    EXPECT_TRUE(trash.isInsideTrash(outcome.newPath + "/deeper/two.jpg"));
}

TEST_F(TWTrashTest, FailedMoveReportsErrnoAndLeavesEverythingInPlace) {
    // A first item makes the trash, so that the trash folders themselves can be named below.
    ASSERT_TRUE(trash.moveToTrash(tree.file("first", "1")).moved);
    tree.file("kept/file", "kept");
    struct Case {
        std::string path;
        int error;
    };
    // A missing item gives ENOENT, even under a missing folder. A relative or empty path, "/", a
    // path ending in ".." or ".", the trash root, the data folder holding it and home itself each
    // give EINVAL.
    const Case cases[] = {
        {tree.path("missing.txt"), ENOENT},
        {tree.path("no-folder/missing.txt"), ENOENT},
        {"relative/path", EINVAL},
        {"", EINVAL},
        {"/", EINVAL},
        {tree.path("kept/.."), EINVAL},
        {tree.path("kept/."), EINVAL},
        {trashRoot(), EINVAL},
        {home.path("data"), EINVAL},
        {home.root(), EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TWTrashOutcome outcome = trash.moveToTrash(c.path);
        EXPECT_FALSE(outcome.moved);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_TRUE(outcome.newPath.empty());
        // After every refusal, the trash holds only what the first move left.
        EXPECT_EQ(namesIn(infoFolder()), std::vector<std::string>{"first.trashinfo"});
        EXPECT_EQ(namesIn(filesFolder()), std::vector<std::string>{"first"});
    }
    EXPECT_EQ(readFile(tree.path("kept/file")), "kept");
}

// Renaming a mount point fails with EBUSY after the info file is already written. That info file
// must be removed, so info ends empty.
TEST_F(TWTrashTest, FailedRenameRemovesTheInfoFileItMade) {
    // A mount point cannot be renamed, but it passes every check before the rename.
    TWScopedMount mount(tree.folder("mounted"));
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    tree.file("mounted/data", "data");
    const TWTrashOutcome outcome = trash.moveToTrash(tree.path("mounted"));
    EXPECT_FALSE(outcome.moved);
    EXPECT_EQ(outcome.error, EBUSY);
    EXPECT_EQ(readFile(tree.path("mounted/data")), "data");
    EXPECT_TRUE(namesIn(infoFolder()).empty());
    EXPECT_TRUE(namesIn(filesFolder()).empty());
}

// Trashing what is already in files reports success with the resolved path, and makes no second
// move or info file.
TEST_F(TWTrashTest, ItemAlreadyInTrashIsReportedWithoutAnotherMove) {
    const TWTrashOutcome first = trash.moveToTrash(tree.file("once.txt", "once"));
    ASSERT_TRUE(first.moved);
    const TWTrashOutcome again = trash.moveToTrash(first.newPath);
    EXPECT_TRUE(again.moved);
    EXPECT_EQ(again.newPath, realPathOf(filesFolder()) + "/once.txt");
    EXPECT_EQ(namesIn(filesFolder()), std::vector<std::string>{"once.txt"});
    EXPECT_EQ(namesIn(infoFolder()), std::vector<std::string>{"once.txt.trashinfo"});
}

// A path counts only when it lies strictly below a files folder, after "//", "." and ".." are
// resolved and links are followed. The files folder itself, info, and lookalike names such as
// files2 or Trashfiles do not count.
TEST_F(TWTrashTest, IsInsideTrashDecidesByPathComponents) {
    const std::string files = trash.homeTrashFilesFolder();
    home.folder("data/Trash/files/deep");
    // A link into the home files folder, so a path through it must count as inside.
    tree.symlink("to-files", files);
    // These folders sit inside the tree, which is not the top of a mount, so paths under them must
    // not count, unlike the same forms under "/".
    tree.folder(".Trash-" + uidText() + "/files");
    tree.folder(".Trash/" + uidText() + "/files");
    const std::string uid = uidText();
    struct Case {
        std::string path;
        bool inside;
    };
    const Case cases[] = {
        {files + "/gone.txt", true},
        {files + "/deep/er/gone.txt", true},
        {files + "//deep/./x/", true},
        {trashRoot() + "/other/../files/x", true},
        {tree.path("to-files/x"), true},
        {files, false},
        {files + "/", false},
        {files + "/deep/../..", false},
        {files + "/../x", false},
        {trashRoot() + "/info/x.trashinfo", false},
        {trashRoot() + "/files2/x", false},
        {trashRoot() + "files/x", false},
        {tree.path("files/x"), false},
        {tree.path(".Trash/files/x"), false},
        // Top-level trashes count only at the top of a mount.
        {tree.path(".Trash-" + uid + "/files/x"), false},
        {tree.path(".Trash/" + uid + "/files/x"), false},
        {"/.Trash-" + uid + "/files/x", true},
        {"/.Trash/" + uid + "/files/dir/x", true},
        {"/.Trash-" + uid + "/files", false},
        {"/.Trash-" + uid + "/info/x.trashinfo", false},
        {"/.Trash-" + uid + "x/files/x", false},
        {"/.Trash-4000000000/files/x", uid == "4000000000"},
        {"/.Trash/files/x", false},
        {"relative/files/x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(trash.isInsideTrash(c.path), c.inside);
    }
}

TEST_F(TWTrashTest, ItemOnAnotherFileSystemGoesToThatMountsTrash) {
    enum class Shared { None, Sticky, NotSticky, LinkToSticky };
    struct Case {
        const char* label;
        Shared shared;
        std::string expectedRoot;
    };
    // The "4000000000" case is inside only when the uid text is exactly that, so the uid is
    // compared in full and not cut short.
    const std::string uid = uidText();
    // Only a real folder with the sticky bit makes ".Trash/uid" the trash. A missing .Trash, one
    // without the sticky bit, or a .Trash that is a link all fall back to ".Trash-uid".
    const Case cases[] = {
        {"no .Trash", Shared::None, ".Trash-" + uid},
        {"sticky .Trash", Shared::Sticky, ".Trash/" + uid},
        {".Trash without sticky bit", Shared::NotSticky, ".Trash-" + uid},
        {".Trash is a link", Shared::LinkToSticky, ".Trash-" + uid},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = tree.folder("mount" + std::to_string(++number));
        TWScopedMount mount(folder);
        if (!mount.mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here";
        const std::string topdir = realPathOf(folder);
        ASSERT_TRUE(needsNoEscaping(topdir));
        if (c.shared == Shared::Sticky || c.shared == Shared::NotSticky) {
            // mkdir's mode is reduced by the umask, so chmod then sets the exact bits, sticky
            // included.
            ASSERT_EQ(::mkdir((topdir + "/.Trash").c_str(), 0777), 0);
            ASSERT_EQ(
                ::chmod((topdir + "/.Trash").c_str(), c.shared == Shared::Sticky ? 01777 : 0777),
                0);
        } else if (c.shared == Shared::LinkToSticky) {
            ASSERT_EQ(::mkdir((topdir + "/sticky").c_str(), 0777), 0);
            ASSERT_EQ(::chmod((topdir + "/sticky").c_str(), 01777), 0);
            ASSERT_EQ(::symlink("sticky", (topdir + "/.Trash").c_str()), 0);
        }
        // The spaces in the folder and file names test escaping in Path=, which on a top-level
        // trash is relative to the mount's top.
        const std::string original =
            tree.file("mount" + std::to_string(number) + "/sub dir/na me.txt", c.label);
        const ino_t inode = inodeOf(original);

        const TWTrashOutcome outcome = trash.moveToTrash(original);
        ASSERT_TRUE(outcome.moved) << outcome.error;
        const std::string root = topdir + "/" + c.expectedRoot;
        EXPECT_EQ(outcome.newPath, root + "/files/na me.txt");
        EXPECT_EQ(inodeOf(outcome.newPath), inode) << "moved by rename, never copied";
        EXPECT_EQ(readFile(outcome.newPath), c.label);
        EXPECT_FALSE(exists(original));
        EXPECT_EQ(permissionsOf(root), 0700u);
        const InfoFile info = readInfo(root + "/info/na me.txt.trashinfo");
        EXPECT_EQ(info.pathValue(), "sub%20dir/na%20me.txt");
        EXPECT_TRUE(trash.isInsideTrash(outcome.newPath));
        // The home trash must never be created for an item on another mount.
        EXPECT_FALSE(exists(trashRoot()));
        if (c.shared == Shared::LinkToSticky) {
            // The link's sticky target must be left unused, with nothing created inside it.
            EXPECT_TRUE(namesIn(topdir + "/sticky").empty());
        }
    }
}

TEST_F(TWTrashTest, NoUsableTrashOnTheMountMeansNoMove) {
    enum class Setup { PrivateTrashIsFile, PrivateTrashIsLink, ReadOnly };
    struct Case {
        const char* label;
        Setup setup;
        int error;
    };
    // A file or a link where ".Trash-uid" should be, or a read-only mount, refuses the move with
    // that errno. There is no fallback to the home trash.
    const Case cases[] = {
        {".Trash-uid is a file", Setup::PrivateTrashIsFile, ENOTDIR},
        {".Trash-uid is a link", Setup::PrivateTrashIsLink, ELOOP},
        {"read-only mount", Setup::ReadOnly, EROFS},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "mount" + std::to_string(++number);
        TWScopedMount mount(tree.folder(name));
        if (!mount.mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here";
        const std::string original = tree.file(name + "/keep.txt", "keep");
        const std::string privateTrash = tree.path(name + "/.Trash-" + uidText());
        if (c.setup == Setup::PrivateTrashIsFile)
            tree.file(name + "/.Trash-" + uidText(), "not a folder");
        else if (c.setup == Setup::PrivateTrashIsLink)
            tree.symlink(name + "/.Trash-" + uidText(), tree.folder(name + "/elsewhere"));
        else {
            ASSERT_TRUE(mount.makeReadOnly());
        }

        const TWTrashOutcome outcome = trash.moveToTrash(original);
        EXPECT_FALSE(outcome.moved);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(readFile(original), "keep");
        EXPECT_FALSE(exists(trashRoot())) << "never carried over to the home trash";
    }
}

// A bind mount shares the home trash's device, yet a rename to the home trash would cross mounts.
// The item must go to the bind mount's own top-level trash.
TEST_F(TWTrashTest, BindMountOfHomeFileSystemUsesItsOwnTopLevelTrash) {
    tree.folder("source");
    // The bind mount takes the source folder's path, no type, MS_BIND and no options.
    TWScopedMount bind(tree.folder("bound"), tree.path("source").c_str(), nullptr, MS_BIND,
                       nullptr);
    if (!bind.mounted())
        GTEST_SKIP() << "cannot bind-mount here";
    const std::string original = tree.file("bound/photo.jpg", "photo");
    const ino_t inode = inodeOf(original);

    // Same device as the home trash, yet a rename there crosses mounts.
    const TWTrashOutcome outcome = trash.moveToTrash(original);
    ASSERT_TRUE(outcome.moved) << outcome.error;
    EXPECT_EQ(outcome.newPath,
              realPathOf(tree.path("bound")) + "/.Trash-" + uidText() + "/files/photo.jpg");
    EXPECT_EQ(inodeOf(outcome.newPath), inode);
    EXPECT_EQ(readInfo(infoFileFor(outcome.newPath)).pathValue(), "photo.jpg");
    // The home trash must keep no info file for the item, so info stays empty.
    EXPECT_TRUE(namesIn(infoFolder()).empty()) << "the home trash's reservation is taken back";
    EXPECT_TRUE(trash.isInsideTrash(outcome.newPath));
}

} // namespace
