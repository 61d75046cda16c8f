/*
 * Checks how Finder info and resource forks are read for one item, first from its user attributes
 * and otherwise from its AppleDouble companion, the "._"-prefixed file beside it. Each test runs
 * once per TWItemAttributeRoute, which SetUp sets globally and TearDown puts back. Each test also
 * reaches the item two ways: through the tree's root descriptor plus a name, and through an
 * absolute path. The helpers reduce results to what the checks compare: typeOf gives 0 when no
 * Finder info is found, and forkOf joins the fork's streamed pieces and records the largest one.
 */
#include "platform/TWFileDescriptor.h"
#include "platform/TWItemAttribute.h"
#include "platform/TWMacMetadata.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kText = 0x54455854; // 'TEXT'
constexpr std::uint32_t kPict = 0x50494354; // 'PICT'

// The same item seen as the walk sees it (folder descriptor and name) and as the rest of the
// program does (absolute path), so that every check covers both ways of reaching it; and each
// test once with the kernel's folder-relative attribute call and once as on a kernel without
// it (through /proc).
class TWMacMetadataTest : public ::testing::TestWithParam<TWItemAttributeRoute> {
protected:
    // The route is set through a free function with no object, so it is shared by every read in
    // the process; each test sets it before doing anything.
    void SetUp() override { setItemAttributeRouteForTesting(GetParam()); }
    // Puts the folder-relative call back, so a suite run later in the same process does not
    // inherit the /proc route.
    void TearDown() override {
        setItemAttributeRouteForTesting(TWItemAttributeRoute::relativeCall);
    }

    // One way of reaching the item, with a label that SCOPED_TRACE prints so a failure says which
    // way broke.
    struct Located {
        const char* how;
        TWItemLocation location;
    };

    // Reopens the root as the folder descriptor on every call; reset closes the one from the last
    // call. Name and path are kept as members, so the text the locations are built from outlives
    // this call. The next call replaces them, so each test uses a returned vector only within its
    // own loop.
    std::vector<Located> locations(const std::string& name) {
        folderFd_.reset(::open(tree_.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        EXPECT_TRUE(folderFd_);
        name_ = name;
        path_ = tree_.path(name);
        return {{"folder-relative", {folderFd_.get(), name_.c_str()}},
                {"absolute path", TWItemLocation::forPath(path_)}};
    }

    // Returns 0 for "no Finder info", so a check against 0 asserts that the item was found to have
    // none. The hint defaults to unknown, which leaves it to the reader whether to look for a
    // companion.
    static std::uint32_t typeOf(TWItemLocation item,
                                TWCompanionHint hint = TWCompanionHint::unknown) {
        std::optional<TWFinderInfo> info = TWMacMetadata::readFinderInfo(item, hint);
        return info ? info->typeCode : 0;
    }

    // The fork's bytes and the largest piece it came in; nothing when reading failed.
    static std::optional<std::string> forkOf(TWItemLocation item, std::size_t* largestPiece) {
        // Starts empty, so a successful read of an item with no fork gives an empty string rather
        // than nullopt; FileWithNeitherHasNothing and the malformed-companion cases compare
        // against exactly that.
        std::string fork;
        *largestPiece = 0;
        bool ok = TWMacMetadata::readResourceFork(
            item, TWCompanionHint::unknown, [&](std::span<const std::uint8_t> piece) {
                fork.append(piece.begin(), piece.end());
                *largestPiece = std::max(*largestPiece, piece.size());
            });
        if (!ok)
            return std::nullopt;
        return fork;
    }

    // Used by tests that must set user attributes themselves; the companion-only tests do not call
    // it and run on any file system.
    void requireAttributes() {
        if (!tree_.supportsUserAttributes())
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    }

    TWFixtureTree tree_;
    TWFileDescriptor folderFd_;
    std::string name_;
    std::string path_;
};

// The i/251 term shifts the pattern every 251 bytes: i=1 gives 7, and i=251 gives (1757+1)&0xff =
// 222. Without it the bytes would repeat every 256, and identical 64 KiB pieces would hide a
// misplaced or repeated piece.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

// With neither an attribute nor a companion: no Finder info, a fork size of 0, and a fork read
// that succeeds with no bytes.
TEST_P(TWMacMetadataTest, FileWithNeitherHasNothing) {
    tree_.file("plain.txt", "data");
    for (const Located& l : locations("plain.txt")) {
        SCOPED_TRACE(l.how);
        EXPECT_FALSE(TWMacMetadata::readFinderInfo(l.location));
        EXPECT_EQ(TWMacMetadata::resourceForkSize(l.location), 0u);
        std::size_t largest = 0;
        EXPECT_EQ(forkOf(l.location, &largest), std::string());
    }
}

// The attribute says TEXT and invisible while the companion says PICT; every field must come from
// the attribute.
TEST_P(TWMacMetadataTest, AttributeComesBeforeCompanion) {
    requireAttributes();
    tree_.file("both");
    ASSERT_TRUE(tree_.setFinderInfo("both", "TEXT", "ttxt", TWFinderInfo::kIsInvisible));
    tree_.appleDouble("both", "PICT", "8BIM", 0);
    for (const Located& l : locations("both")) {
        SCOPED_TRACE(l.how);
        std::optional<TWFinderInfo> info = TWMacMetadata::readFinderInfo(l.location);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->typeCode, kText);
        EXPECT_EQ(info->creatorCode, 0x74747874u);
        EXPECT_TRUE(info->isInvisible());
    }
}

// Needs no attribute support, because the companion is an ordinary file in a subfolder. The hint
// lets a caller that already knows skip the lookup: present still reads the companion, while
// absent yields nothing even though a companion exists.
TEST_P(TWMacMetadataTest, CompanionAloneGivesFinderInfoUnlessHintSaysAbsent) {
    tree_.file("sub/doc");
    tree_.appleDouble("sub/doc", "PICT", "8BIM", TWFinderInfo::kIsAlias);
    for (const Located& l : locations("sub/doc")) {
        SCOPED_TRACE(l.how);
        std::optional<TWFinderInfo> info = TWMacMetadata::readFinderInfo(l.location);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->typeCode, kPict);
        EXPECT_TRUE(info->isAlias());
        EXPECT_EQ(typeOf(l.location, TWCompanionHint::present), kPict);
        EXPECT_EQ(typeOf(l.location, TWCompanionHint::absent), 0u);
    }
}

// The attribute's value is only nine bytes, too short for a Finder info record, so it is set aside
// and the companion's PICT is used instead.
TEST_P(TWMacMetadataTest, MalformedAttributeFallsBackToCompanion) {
    requireAttributes();
    tree_.file("f");
    ASSERT_TRUE(tree_.setAttribute("f", TWMacMetadata::kFinderInfoAttribute, "TEXTshort"));
    tree_.appleDouble("f", "PICT", "8BIM", 0);
    for (const Located& l : locations("f")) {
        SCOPED_TRACE(l.how);
        EXPECT_EQ(typeOf(l.location), kPict);
    }
}

// Each case damages one part of an otherwise good companion, and each must read as no companion at
// all: no Finder info, a fork size of 0, and an empty fork.
TEST_P(TWMacMetadataTest, MalformedCompanionCountsAsAbsent) {
    const std::string good =
        TWFixtureTree::appleDoubleBytes(TWFixtureTree::finderInfoBytes("PICT", "8BIM", 0), "fork");
    std::string wrongMagic = good;
    // Changes the last byte of the magic number.
    wrongMagic[3] = '\x00';
    std::string wrongVersion = good;
    // Changes one byte of the version field.
    wrongVersion[5] = '\x01';
    std::string hugeCount = good;
    // Offsets 24 and 25 hold the AppleDouble entry count, which is set here to its largest value,
    // far more entries than the file can hold.
    hugeCount[24] = '\xff';
    hugeCount[25] = '\xff';
    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", good.substr(0, 20)},
        {"wrong magic", wrongMagic},
        {"wrong version", wrongVersion},
        {"huge entry count", hugeCount},
        {"fork past end", good.substr(0, good.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are rewritten on every case, so no case sees the previous case's companion.
        tree_.file("f");
        tree_.file("._f", c.contents);
        for (const Located& l : locations("f")) {
            SCOPED_TRACE(l.how);
            EXPECT_FALSE(TWMacMetadata::readFinderInfo(l.location));
            EXPECT_EQ(TWMacMetadata::resourceForkSize(l.location), 0u);
            std::size_t largest = 0;
            EXPECT_EQ(forkOf(l.location, &largest), std::string());
        }
    }
}

// Each name's "._" entry is something other than a regular file: a link to a valid companion, a
// folder, or a FIFO. None of them is read.
TEST_P(TWMacMetadataTest, CompanionMustBeARegularFileNotALink) {
    tree_.file("real");
    tree_.appleDouble("real", "PICT", "8BIM", 0);
    tree_.file("linked");
    tree_.symlink("._linked", "._real");
    tree_.file("folder");
    tree_.folder("._folder");
    tree_.file("piped");
    tree_.fifo("._piped"); // opening it without O_NONBLOCK would hang the test
    for (const char* name : {"linked", "folder", "piped"}) {
        for (const Located& l : locations(name)) {
            SCOPED_TRACE(std::string(name) + ", " + l.how);
            EXPECT_EQ(typeOf(l.location), 0u);
        }
    }
}

// "._x" is itself a companion name, so no "._._x" is looked for, even though that file holds valid
// Finder info.
TEST_P(TWMacMetadataTest, CompanionOfACompanionIsNeverRead) {
    tree_.file("._x");
    tree_.file("._._x", TWFixtureTree::appleDoubleBytes(
                            TWFixtureTree::finderInfoBytes("PICT", "8BIM", 0), {}));
    for (const Located& l : locations("._x")) {
        SCOPED_TRACE(l.how);
        EXPECT_EQ(typeOf(l.location), 0u);
    }
}

// The Finder info belongs to the link's target; reading the link itself must find none.
TEST_P(TWMacMetadataTest, AttributesOfALinkTargetAreNotFollowed) {
    requireAttributes();
    tree_.file("target");
    ASSERT_TRUE(tree_.setFinderInfo("target", "TEXT", "ttxt"));
    tree_.symlink("link", "target");
    for (const Located& l : locations("link")) {
        SCOPED_TRACE(l.how);
        EXPECT_EQ(typeOf(l.location), 0u);
    }
}

// Both names hold bytes that are not valid UTF-8. One is reached through its companion, the other
// through an attribute.
TEST_P(TWMacMetadataTest, NameThatIsNotUtf8) {
    const std::string name = "caf\xe9 \xff\xfe.doc";
    tree_.file(name);
    tree_.appleDouble(name, "PICT", "8BIM", 0, "fork");
    const std::string other = "r\xe9sum\xe9";
    tree_.file(other);
    const bool attributes = tree_.setFinderInfo(other, "TEXT", "ttxt");
    for (const Located& l : locations(name)) {
        SCOPED_TRACE(l.how);
        EXPECT_EQ(typeOf(l.location), kPict);
        // The companion's fork is the four bytes "fork".
        EXPECT_EQ(TWMacMetadata::resourceForkSize(l.location), 4u);
    }
    // Without attribute support only the attribute half is dropped, rather than skipping the whole
    // test, so the companion checks above still count.
    if (!attributes)
        return;
    for (const Located& l : locations(other)) {
        SCOPED_TRACE(l.how);
        EXPECT_EQ(typeOf(l.location), kText);
    }
}

// The attribute's 3000-byte fork must win over the companion's fork, in both the size and the
// bytes read.
TEST_P(TWMacMetadataTest, ResourceForkFromAttribute) {
    requireAttributes();
    const std::string fork = patterned(3000);
    tree_.file("f");
    ASSERT_TRUE(tree_.setAttribute("f", TWMacMetadata::kResourceForkAttribute, fork));
    tree_.appleDouble("f", {}, {}, 0, "companion fork");
    for (const Located& l : locations("f")) {
        SCOPED_TRACE(l.how);
        EXPECT_EQ(TWMacMetadata::resourceForkSize(l.location), fork.size());
        std::size_t largest = 0;
        EXPECT_EQ(forkOf(l.location, &largest), fork);
    }
}

TEST_P(TWMacMetadataTest, ResourceForkFromCompanionComesInBoundedPieces) {
    // 200 KiB plus 17 bytes is 204817 bytes; with pieces of at most 64 KiB that takes at least
    // four pieces, the last one partial.
    const std::string fork = patterned(200 * 1024 + 17);
    tree_.file("f");
    tree_.appleDouble("f", "TEXT", "ttxt", 0, fork);
    for (const Located& l : locations("f")) {
        SCOPED_TRACE(l.how);
        EXPECT_EQ(TWMacMetadata::resourceForkSize(l.location), fork.size());
        // Hint absent stops the reader from opening the companion, so no fork is found.
        EXPECT_EQ(TWMacMetadata::resourceForkSize(l.location, TWCompanionHint::absent), 0u);
        std::size_t largest = 0;
        std::optional<std::string> read = forkOf(l.location, &largest);
        ASSERT_TRUE(read);
        // Compared with == so that a failure reports only the sizes instead of printing two
        // strings of 200 KiB.
        EXPECT_TRUE(*read == fork) << "fork of " << read->size() << " bytes differs";
        EXPECT_LE(largest, 64u * 1024);
        EXPECT_EQ(typeOf(l.location), kText);
    }
}

// The TWUserAttributeSupport object remembers, per device, which file systems keep no user
// attributes, so later reads on that device can skip asking.
TEST_P(TWMacMetadataTest, FileSystemWithoutUserAttributesIsAskedOnce) {
    // procfs keeps no user attributes: the first read there teaches the walk's memory.
    TWFileDescriptor proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat procStat {};
    if (!proc || ::fstat(proc.get(), &procStat) != 0)
        GTEST_SKIP() << "no /proc";
    TWUserAttributeSupport support;
    const TWItemLocation version{proc.get(), "version"};
    // The third argument pairs the memory with the device being read; /proc holds no Finder info,
    // and the failed attribute read is recorded against its device.
    EXPECT_FALSE(TWMacMetadata::readFinderInfo(version, TWCompanionHint::absent,
                                               {&support, procStat.st_dev}));
    // After one read, the memory holds that /proc's device may not keep attributes.
    EXPECT_FALSE(support.mayKeep(procStat.st_dev));

    // On a device the memory holds as keeping none, attributes are not asked for, while the
    // companion still is.
    requireAttributes();
    tree_.file("f");
    ASSERT_TRUE(tree_.setFinderInfo("f", "TEXT", "ttxt"));
    tree_.file("g");
    ASSERT_TRUE(tree_.setFinderInfo("g", "TEXT", "ttxt"));
    tree_.appleDouble("g", "PICT", "8BIM", 0);
    struct stat treeStat {};
    ASSERT_EQ(::stat(tree_.root().c_str(), &treeStat), 0);
    // Marks the tree's own device as keeping none, although it does keep them, to show that the
    // memory alone decides whether attributes are asked for.
    support.noteKeepsNone(treeStat.st_dev);
    const TWAttributeFileSystem none{&support, treeStat.st_dev};
    for (const Located& l : locations("f")) {
        SCOPED_TRACE(l.how);
        // "f" has only an attribute, so with the memory saying none, nothing is found.
        EXPECT_FALSE(TWMacMetadata::readFinderInfo(l.location, TWCompanionHint::unknown, none));
        EXPECT_EQ(typeOf(l.location), kText); // without the memory: read
    }
    // "g" has a TEXT attribute and a PICT companion. Because the attribute is not asked for, the
    // companion's PICT is returned instead of TEXT.
    for (const Located& l : locations("g")) {
        SCOPED_TRACE(l.how);
        std::optional<TWFinderInfo> info =
            TWMacMetadata::readFinderInfo(l.location, TWCompanionHint::unknown, none);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->typeCode, kPict);
    }
}

// Runs every test of the fixture once per route.
INSTANTIATE_TEST_SUITE_P(Routes, TWMacMetadataTest,
                         ::testing::Values(TWItemAttributeRoute::relativeCall,
                                           TWItemAttributeRoute::procPath),
                         [](const auto& info) {
                             // Gives each instantiation a readable suffix in the test name instead
                             // of a bare index.
                             return info.param == TWItemAttributeRoute::relativeCall
                                        ? "RelativeCall"
                                        : "ProcPath";
                         });

} // namespace
