// The search's decisions about single nodes: the filter that says whether a node is entered,
// recorded or skipped, and the match key.
#include "engine/TWMatchKey.h"
#include "engine/TWSearchFilter.h"
#include "engine/TWSimilarName.h"
#include "platform/TWFinderInfo.h"
#include "platform/TWFolderListing.h"
#include "support/TWFixtureTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using List = TWParamValue::List;

struct FilterCase {
    const char* relative;
    bool process;
    bool isDirectory = false; // checked only when the node is processed
};

// The filter and the key of one search's settings.
struct Search {
    explicit Search(const TWSearchParams& params) { settings.readParamDict(params); }
    TWSearchSettings settings;
    TWSearchFilter filter{settings};
    TWMatchKey matchKey{settings};
};

// An item as a start path gives it: by its absolute path.
struct PathItem {
    explicit PathItem(std::string absolutePath)
        : path(std::move(absolutePath)), name(path.substr(path.rfind('/') + 1)),
          stat(TWStatSnapshot::of(TWItemLocation::forPath(path))), item(path, name, stat) {}
    std::string path;
    std::string name;
    std::optional<TWStatSnapshot> stat;
    TWItemView item;
};

class SearchNodeTest : public ::testing::Test {
protected:
    std::shared_ptr<Search> controllerWith(const TWSearchParams& params) {
        return std::make_shared<Search>(params);
    }

    struct Decision {
        bool process;
        bool isDirectory;
    };
    Decision decide(Search& search, const std::string& relative) {
        PathItem at(tree.path(relative));
        bool isDirectory = false;
        bool process = search.filter.shouldProcessNode(at.item, isDirectory);
        return {process, isDirectory};
    }

    void expectDecisions(const std::shared_ptr<Search>& controller,
                         std::initializer_list<FilterCase> cases) {
        for (const FilterCase& c : cases) {
            SCOPED_TRACE(c.relative);
            Decision decision = decide(*controller, c.relative);
            EXPECT_EQ(decision.process, c.process);
            if (decision.process) {
                EXPECT_EQ(decision.isDirectory, c.isDirectory);
            }
        }
    }

    bool attributes() {
        if (!tree.supportsUserAttributes()) {
            ADD_FAILURE() << "this test needs user extended attributes";
            return false;
        }
        return true;
    }

    TWFixtureTree tree;
};

// Three kinds of entry are accepted here: a plain file, a folder (the only one reported as a
// directory) and a link, even one whose target does not exist. A path with nothing at it is
// rejected.
TEST_F(SearchNodeTest, UnreadableNodesFail) {
    tree.file("plain", "x");
    tree.symlink("dangling", "nowhere");
    tree.symlink("toPlain", "plain");
    tree.folder("folder");
    auto controller = controllerWith({});
    // A link is read for its text alone, which is there whether or not it leads anywhere.
    expectDecisions(controller, {{"plain", true},
                                 {"dangling", true},
                                 {"toPlain", true},
                                 {"missing", false},
                                 {"folder", true, true}});
    // A process running as root is not held back by permission bits, so a mode-0 file would still
    // be readable and the rejection could not be seen. The locked case therefore runs only for
    // other users.
    if (::geteuid() != 0) {
        std::string locked = tree.file("locked", "x");
        ::chmod(locked.c_str(), 0);
        expectDecisions(controller, {{"locked", false}});
    }
}

// "/Network" and "/Volumes" are never entered, but only as those exact folder paths. The
// items here are entries as a walk meets them, in a folder that stands for "/" or for another
// folder, while the folder through which they are examined is a fixture folder.
TEST_F(SearchNodeTest, NetworkAndVolumesOnlyAsExactFolderPaths) {
    // The path stands for the folder the walk pretends to be listing. It reaches the item only as
    // the root flag built below.
    struct ExcludedCase {
        const char* folderPath; // the path the walk folder stands for
        const char* name;
        bool isFolder;
        bool process;
    };
    // Only a folder named exactly Network or Volumes, met while the walk folder stands for "/", is
    // rejected. A file with either name, a name differing in case or length, and the same names
    // under "/Volumes" or "/home" all pass.
    const ExcludedCase cases[] = {
        {"/", "Network", true, false},    {"/", "Volumes", true, false},
        {"/", "Network", false, true},    {"/", "Volumes", false, true},
        {"/", "network", true, true},     {"/", "Networks", true, true},
        {"/", "work", true, true},        {"/Volumes", "Disk", true, true},
        {"/home", "Network", true, true}, {"/Volumes", "Volumes", true, true},
    };
    auto controller = controllerWith({});
    int index = 0;
    for (const ExcludedCase& c : cases) {
        SCOPED_TRACE(std::string(c.folderPath) + " + " + c.name);
        // Each case gets its own holder folder, "case0", "case1" and so on, so the listing of that
        // folder has exactly one entry and entry 0 is the case's item.
        std::string holder = "case" + std::to_string(index++);
        std::string relative = holder + "/" + c.name;
        if (c.isFolder)
            tree.folder(relative);
        else
            tree.file(relative, "x");
        int fd = ::open(tree.path(holder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        auto listing = TWFolderListing::read(fd, 0, false);
        ASSERT_TRUE(listing);
        // Exactly one entry is required, so that nameAt(0) and locationOf(0) are sure to refer to
        // the item just created.
        ASSERT_EQ(listing->size(), 1u);
        auto stat = TWStatSnapshot::of(listing->locationOf(std::size_t{0}));
        ASSERT_TRUE(stat);
        // The last argument is true only for "/", so "/Volumes" + "Volumes" is built exactly like
        // "/home" + "Network": not at the root, and therefore entered.
        TWItemView walked(*listing, listing->nameAt(0), *stat, std::string(c.folderPath) == "/");
        bool isDirectory = false;
        EXPECT_EQ(controller->filter.shouldProcessNode(walked, isDirectory), c.process);
        if (c.process) {
            EXPECT_EQ(isDirectory, c.isFolder);
        }
        ::close(fd);
    }
}

// Four ways make an item invisible: a leading period, a name listed in the folder's .hidden file,
// the invisible flag in extended Finder info, and the same flag in an AppleDouble companion file.
TEST_F(SearchNodeTest, InvisiblesByPeriodHiddenListAndFinderFlag) {
    tree.file("d/shown", "x");
    tree.file("d/.dotted", "x");
    tree.folder("d/.dottedFolder");
    tree.file("d/listed", "x");
    // The .hidden file lists "listed", which hides d/listed only while invisibles are being
    // ignored.
    tree.file("d/.hidden", "listed\n");
    tree.file("d/flagged", "x");
    // The two flagged items need user extended attributes, so the test stops here on file systems
    // without them, after the plain items are made.
    if (!attributes())
        return;
    ASSERT_TRUE(tree.setFinderInfo("d/flagged", "TEXT", "ttxt", TWFinderInfo::kIsInvisible));
    tree.file("d/companionFlagged", "x");
    tree.appleDouble("d/companionFlagged", "TEXT", "ttxt", TWFinderInfo::kIsInvisible);

    // The key alone switches the filter on; its empty value is not looked at in any of these
    // cases.
    auto ignoring = controllerWith({{"TWInvisiblesFilter", ""}});
    expectDecisions(ignoring, {{"d/shown", true},
                               {"d/.dotted", false},
                               {"d/.dottedFolder", false},
                               {"d/listed", false},
                               {"d/flagged", false},
                               {"d/companionFlagged", false}});
    // With no filter every one of them is processed, and the dotted folder is still entered as a
    // folder.
    auto keeping = controllerWith({});
    expectDecisions(keeping, {{"d/.dotted", true},
                              {"d/.dottedFolder", true, true},
                              {"d/listed", true},
                              {"d/flagged", true},
                              {"d/companionFlagged", true}});
}

TEST_F(SearchNodeTest, LinksAndAliases) {
    tree.file("plain", "x");
    tree.folder("folder");
    tree.symlink("toPlain", "plain");
    tree.symlink("toFolder", "folder");
    tree.file("alias", "x");
    if (!attributes())
        return;
    // An item counts as an alias only through the alias flag in its Finder info, so this plain
    // one-byte file is enough.
    ASSERT_TRUE(tree.setFinderInfo("alias", "fdrp", "MACS", TWFinderInfo::kIsAlias));

    // Filtering drops both links, the one to a file and the one to a folder, as well as the alias,
    // while the plain file and the folder pass.
    auto filtering = controllerWith({{"TWSymLinkAliasFilter", ""}});
    expectDecisions(filtering, {{"plain", true},
                                {"folder", true, true},
                                {"toPlain", false},
                                {"toFolder", false},
                                {"alias", false}});
    auto keeping = controllerWith({});
    // A link to a folder is no folder: it is recorded like a file, never entered.
    expectDecisions(keeping, {{"toPlain", true}, {"toFolder", true, false}, {"alias", true}});
}

TEST_F(SearchNodeTest, PackagesAsFilesWithTheirFolderSize) {
    tree.fileOfSize("Thing.app/Contents/payload", 10000);
    tree.fileOfSize("Plain/payload", 10000);
    tree.fileOfSize("Bundle/Contents/Info.plist", 10);
    tree.fileOfSize("small", 5000);

    // TWLessThan works as a lower bound: 9000 rejects anything smaller. With package contents
    // filtered, Thing.app is sized and recorded as a file holding 10000 bytes, so it passes.
    // "small" at 5000 bytes is rejected, and the plain folder is entered whatever its size.
    auto atLeast = controllerWith(
        {{"TWPackageContentsFilter", ""}, {"TWSizeFilter", List{"TWLessThan", 9000}}});
    expectDecisions(atLeast, {{"Thing.app", true, false},
                              {"Bundle", false}, // its total is below the bound
                              {"Plain", true, true},
                              {"small", false}});
    // TWGreaterThan works as an upper bound: 5000 rejects Thing.app's 10000 bytes and passes
    // "small" at exactly 5000, since equal sizes pass.
    auto atMost = controllerWith(
        {{"TWPackageContentsFilter", ""}, {"TWSizeFilter", List{"TWGreaterThan", 5000}}});
    expectDecisions(atMost, {{"Thing.app", false},
                             {"Bundle", false}, // 10 bytes inside, two folders around them
                             {"Plain", true, true},
                             {"small", true}});
    // Without the package filter, Thing.app and Bundle are ordinary folders. They are entered and
    // are not held to the size bound.
    auto entering = controllerWith({{"TWSizeFilter", List{"TWGreaterThan", 5000}}});
    expectDecisions(entering, {{"Thing.app", true, true}, {"Bundle", true, true}});
}

TEST_F(SearchNodeTest, SizeBoundsLetEqualSizesPass) {
    tree.fileOfSize("s99", 99);
    tree.fileOfSize("s100", 100);
    tree.fileOfSize("s101", 101);
    auto minimum = controllerWith({{"TWSizeFilter", List{"TWLessThan", 100}}});
    expectDecisions(minimum, {{"s99", false}, {"s100", true}, {"s101", true}});
    auto maximum = controllerWith({{"TWSizeFilter", List{"TWGreaterThan", 100}}});
    expectDecisions(maximum, {{"s99", true}, {"s100", true}, {"s101", false}});
    // With both bounds set to 100, only a size of exactly 100 passes, because each bound lets its
    // equal size through.
    auto both = controllerWith({{"TWSizeFilter", List{"TWLessThan", 100, "TWGreaterThan", 100}}});
    expectDecisions(both, {{"s99", false}, {"s100", true}, {"s101", false}});

    // 5 << 30 is 5368709120, above any 32-bit value, so these cases show the bound is compared at
    // full width. truncate gives the files that length without writing their contents.
    constexpr std::uint64_t kFiveGiB = 5ull << 30;
    ASSERT_EQ(::truncate(tree.file("exactly5g").c_str(), kFiveGiB), 0);
    ASSERT_EQ(::truncate(tree.file("over5g").c_str(), kFiveGiB + 1), 0);
    auto large = controllerWith({{"TWSizeFilter", List{"TWGreaterThan", kFiveGiB}}});
    // The exact 5 GiB file passes, one byte more is rejected, and a small file is untouched by the
    // upper bound.
    expectDecisions(large, {{"exactly5g", true}, {"over5g", false}, {"s101", true}});
}

TEST_F(SearchNodeTest, ExtensionListComparesExactly) {
    for (const char* name : {"photo.jpg", "PHOTO.JPG", "photo.png", "noext", "x..jpg"})
        tree.file(name, "x");
    // The comparison is case-sensitive: "JPG" accepts only PHOTO.JPG, and a name with no extension
    // never matches an include list.
    auto capitals = controllerWith({{"TWExtensionFilter", List{"TWInclude", List{"JPG"}}}});
    expectDecisions(capitals, {{"photo.jpg", false}, {"PHOTO.JPG", true}, {"noext", false}});
    auto lower = controllerWith({{"TWExtensionFilter", List{"TWInclude", List{"jpg"}}}});
    // For "x..jpg" the extension is the text after the last period, "jpg", so the double period
    // makes no difference.
    expectDecisions(lower, {{"photo.jpg", true},
                            {"PHOTO.JPG", false},
                            {"photo.png", false},
                            {"noext", false},
                            {"x..jpg", true}});
    auto dotted = controllerWith({{"TWExtensionFilter", List{"TWInclude", List{".jpg"}}}});
    // Typed with its dot, as many users do.
    expectDecisions(
        dotted, {{"photo.jpg", true}, {"PHOTO.JPG", false}, {"x..jpg", true}, {"noext", false}});
    // An exclude list passes names with no extension, the opposite of an include list.
    auto excluding = controllerWith({{"TWExtensionFilter", List{"TWExclude", List{"jpg"}}}});
    expectDecisions(excluding, {{"photo.jpg", false}, {"photo.png", true}, {"noext", true}});
    // Folders are never subject to the list.
    tree.folder("pictures");
    // The same "lower" filter is reused for a folder created after it was built, so the filter
    // looks at the item each time it decides. The folder is entered even though it has no "jpg"
    // extension.
    expectDecisions(lower, {{"pictures", true, true}});
}

TEST_F(SearchNodeTest, TypeAndCreatorLists) {
    tree.file("text", "x");
    tree.file("pict", "x");
    tree.file("none", "x");
    if (!attributes())
        return;
    // "text" carries its codes in extended Finder info, while "pict" carries them in an
    // AppleDouble companion file. Both sources are read.
    ASSERT_TRUE(tree.setFinderInfo("text", "TEXT", "ttxt"));
    tree.appleDouble("pict", "PICT", "8BIM", 0);

    auto types = controllerWith({{"TWHFSTypeFilter", List{"TWInclude", List{"TEXT"}}}});
    expectDecisions(types, {{"text", true}, {"pict", false}, {"none", false}});
    // A code written in quotes, 'TEXT', is taken as the same code as TEXT.
    auto notTypes = controllerWith({{"TWHFSTypeFilter", List{"TWExclude", List{"'TEXT'"}}}});
    expectDecisions(notTypes, {{"text", false}, {"pict", true}, {"none", true}});
    auto creators = controllerWith({{"TWHFSCreatorFilter", List{"TWInclude", List{"8BIM"}}}});
    expectDecisions(creators, {{"text", false}, {"pict", true}, {"none", false}});
    // Excluding two creators rejects both coded files, while "none", which has no codes, passes
    // every exclude list.
    auto notCreators =
        controllerWith({{"TWHFSCreatorFilter", List{"TWExclude", List{"ttxt", "8BIM"}}}});
    expectDecisions(notCreators, {{"text", false}, {"pict", false}, {"none", true}});
}

// ---- Match keys ----

class MatchKeyTest : public SearchNodeTest {
protected:
    // A fresh Search is built for every key, so no settings or state carry over from one call to
    // the next.
    std::string keyOf(const TWSearchParams& params, const std::string& relative) {
        PathItem at(tree.path(relative));
        return Search(params).matchKey.allocedKeyForPath(at.item);
    }

    // Sets both the access time and the modification time to the same instant. A flags value of 0
    // means a link is followed to its target.
    void setModifiedExactly(const std::string& relative, std::int64_t seconds, long nanoseconds) {
        struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(relative).c_str(), times, 0), 0);
    }
};

TEST_F(MatchKeyTest, ComponentsPerCriterion) {
    tree.fileOfSize("photo.JPG", 5);
    tree.setModified("photo.JPG", 1'000'000'000);
    tree.fileOfSize("123 456.txt", 3);
    tree.fileOfSize("plain", 2);
    tree.file("coded.txt", "x");
    if (!attributes())
        return;
    ASSERT_TRUE(tree.setFinderInfo("coded.txt", "TEXT", "ttxt"));
    // The empty type and creator leave the codes set just above in place; this companion adds only
    // a 3-byte resource fork.
    tree.appleDouble("coded.txt", "", "", 0, "abc"); // a resource fork of 3 bytes
    tree.setModified("coded.txt", 1'234'567'890);

    struct KeyCase {
        const char* label;
        TWSearchParams params;
        const char* relative;
        std::string key;
    };
    // Components follow a fixed order: name followed by "/", "s=" size, "rs=" resource-fork size,
    // "m=" modified, "t=" type, "k=" creator, then the lower-cased extension with its period. A
    // component the item cannot supply (a type or creator code) leaves the whole key empty. An
    // empty similar form falls back to the plain name when it is the only criterion, and is
    // dropped when a size also stands in the key. Resource forks add nothing unless sizes are
    // matched too.
    const KeyCase cases[] = {
        {"exact name", {{"TWNamesMatch", "TWExact"}}, "photo.JPG", "photo/"},
        {"similar name",
         {{"TWNamesMatch", "TWSimilar"}},
         "photo.JPG",
         similarNameForName("photo") + "/"},
        {"similar form empty: plain name",
         {{"TWNamesMatch", "TWSimilar"}},
         "123 456.txt",
         "123 456"},
        {"similar form empty with a size",
         {{"TWNamesMatch", "TWSimilar"}, {"TWSizesMatch", ""}},
         "123 456.txt",
         "s=3"},
        {"size", {{"TWSizesMatch", ""}}, "photo.JPG", "s=5"},
        {"contents gives the size", {{"TWContentsMatch", ""}}, "photo.JPG", "s=5"},
        {"empty resource fork",
         {{"TWSizesMatch", ""}, {"TWExamineResourceForks", ""}},
         "photo.JPG",
         "s=5rs=0"},
        {"resource fork from companion",
         {{"TWSizesMatch", ""}, {"TWExamineResourceForks", ""}},
         "coded.txt",
         "s=1rs=3"},
        {"resource fork needs the size", {{"TWExamineResourceForks", ""}}, "coded.txt", ""},
        {"modified to the second", {{"TWModifiedMatch", ""}}, "photo.JPG", "m=1000000000"},
        {"type code", {{"TWHFSTypeMatch", ""}}, "coded.txt", "t='TEXT'"},
        {"creator code", {{"TWHFSCreatorMatch", ""}}, "coded.txt", "k='ttxt'"},
        {"no type code: no key", {{"TWHFSTypeMatch", ""}}, "photo.JPG", ""},
        {"no codes: no key", {{"TWHFSTypeMatch", ""}, {"TWHFSCreatorMatch", ""}}, "plain", ""},
        {"extension lower-cased", {{"TWExtensionMatch", ""}}, "photo.JPG", ".jpg"},
        {"no extension", {{"TWExtensionMatch", ""}}, "plain", "."},
        {"all in order",
         {{"TWNamesMatch", "TWExact"},
          {"TWSizesMatch", ""},
          {"TWExamineResourceForks", ""},
          {"TWModifiedMatch", ""},
          {"TWHFSTypeMatch", ""},
          {"TWHFSCreatorMatch", ""},
          {"TWExtensionMatch", ""}},
         "coded.txt",
         "coded/s=1rs=3m=1234567890t='TEXT'k='ttxt'.txt"},
        {"nothing asked", {}, "photo.JPG", ""},
    };
    // The label in each trace names the failing case, since the table has no other index.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(keyOf(c.params, c.relative), c.key);
    }
}

// A file whose file system reports no birth time has no creation date to agree on: it is
// left out of a search by creation dates rather than grouped with every other such file.
TEST_F(MatchKeyTest, CreationDateOrNoKey) {
    tree.file("f", "x");
    struct statx sx;
    // statx reports a birth time only where the file system keeps one. The expected key follows
    // that: "b=" plus whole seconds, or empty when STATX_BTIME is missing from the returned mask.
    ASSERT_EQ(::statx(AT_FDCWD, tree.path("f").c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx), 0);
    std::string expected =
        (sx.stx_mask & STATX_BTIME) ? "b=" + std::to_string(sx.stx_btime.tv_sec) : std::string();
    EXPECT_EQ(keyOf({{"TWCreatedMatch", ""}}, "f"), expected);

    TWSearchSettings byCreation;
    byCreation.readParamDict({{"TWCreatedMatch", ""}, {"TWSizesMatch", ""}});
    // A real snapshot with its creation time removed stands in for a file system without birth
    // times. Even with sizes also asked for, the key stays empty.
    TWStatSnapshot withoutBirth = *TWStatSnapshot::of(TWItemLocation::forPath(tree.path("f")));
    withoutBirth.created.reset();
    const std::string name = "f";
    const std::string path = tree.path("f");
    std::optional<TWStatSnapshot> stat = withoutBirth;
    EXPECT_EQ(TWMatchKey(byCreation).allocedKeyForPath(TWItemView(path, name, stat)), "");
    // A missing item has no attributes, so no key either.
    EXPECT_EQ(keyOf({{"TWCreatedMatch", ""}, {"TWModifiedMatch", ""}}, "missing"), "");
}

TEST_F(MatchKeyTest, DatesCompareByWholeSeconds) {
    for (const char* name : {"early", "late", "nextSecond"})
        tree.file(name, "x");
    setModifiedExactly("early", 1'500'000'000, 1);
    setModifiedExactly("late", 1'500'000'000, 999'999'999);
    setModifiedExactly("nextSecond", 1'500'000'001, 0);
    TWSearchParams modified = {{"TWModifiedMatch", ""}};
    // 1500000000 s plus 1 ns and plus 999999999 ns share a second, so their keys are equal. One
    // more second gives a different key.
    EXPECT_EQ(keyOf(modified, "early"), keyOf(modified, "late"));
    EXPECT_NE(keyOf(modified, "late"), keyOf(modified, "nextSecond"));
    // -1 s plus 500000000 ns is half a second before 1970. The key uses the seconds field, -1, so
    // it is not rounded toward zero to 0.
    setModifiedExactly("early", -1, 500'000'000); // before 1970: still its own second
    EXPECT_EQ(keyOf(modified, "early"), "m=-1");
}

TEST_F(MatchKeyTest, ComponentsNeverRunIntoEachOther) {
    for (const char* name : {"typeOnly", "creatorOnly", "ab", "a"})
        tree.file(name, "x");
    if (!attributes())
        return;
    ASSERT_TRUE(tree.setFinderInfo("typeOnly", "ABCD", ""));
    ASSERT_TRUE(tree.setFinderInfo("creatorOnly", "", "ABCD"));
    TWSearchParams codes = {{"TWHFSTypeMatch", ""}, {"TWHFSCreatorMatch", ""}};
    // The "t=" and "k=" prefixes keep the same four letters apart when they appear as a type in
    // one item and as a creator in the other.
    EXPECT_NE(keyOf(codes, "typeOnly"), keyOf(codes, "creatorOnly"));
    EXPECT_EQ(keyOf(codes, "typeOnly"), "t='ABCD'");
    EXPECT_EQ(keyOf(codes, "creatorOnly"), "k='ABCD'");

    // A name followed by a size: "a" of 11 bytes and "a1" of 1 byte must differ.
    tree.fileOfSize("x/a", 11);
    tree.fileOfSize("y/a1", 1);
    TWSearchParams nameAndSize = {{"TWNamesMatch", "TWExact"}, {"TWSizesMatch", ""}};
    // Following the key layout, these become "a/s=11" and "a1/s=1"; the slash after the name keeps
    // its digits from merging with the size.
    EXPECT_NE(keyOf(nameAndSize, "x/a"), keyOf(nameAndSize, "y/a1"));
}

TEST_F(MatchKeyTest, ExactNamesAreCaseSensitiveAndIgnoreTheExtension) {
    for (const char* name : {"Photo.jpg", "Photo.png", "photo.jpg"})
        tree.file(name, "x");
    TWSearchParams names = {{"TWNamesMatch", "TWExact"}};
    // Exact names drop the extension, so Photo.jpg and Photo.png share a key, but case still
    // counts against photo.jpg.
    EXPECT_EQ(keyOf(names, "Photo.jpg"), keyOf(names, "Photo.png"));
    EXPECT_NE(keyOf(names, "Photo.jpg"), keyOf(names, "photo.jpg"));
    TWSearchParams withExtension = {{"TWNamesMatch", "TWExact"}, {"TWExtensionMatch", ""}};
    // Asking for the extension as well separates them again, ".jpg" against ".png".
    EXPECT_NE(keyOf(withExtension, "Photo.jpg"), keyOf(withExtension, "Photo.png"));
}

} // namespace
