/*
 * Checks the platform's open and read calls on items made in a TWFixtureTree.
 * openRegularFileForReading and openRegularFileVersion must open only a regular file, and the
 * latter only when its identity, size and times match a TWFileVersion taken from a stat snapshot.
 * readLinkText reads a link's text, optionally checked against an identity. The device probes must
 * answer, or give no answer, without failing.
 */
#include "platform/TWContentsReader.h"
#include "platform/TWRegularFileOpen.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

// Takes the version from a stat snapshot of `path`; if the snapshot fails, the test records a
// failure and a default TWFileVersion is returned.
TWFileVersion versionOf(const std::string& path) {
    auto stat = TWStatSnapshot::of(TWItemLocation::forPath(path));
    EXPECT_TRUE(stat.has_value()) << path;
    return stat ? stat->version() : TWFileVersion{};
}

// Only a regular file is ever opened for reading; a FIFO in its place must not block the
// open, and a link is not followed.
TEST(TWContentsReaderTest, OpensOnlyRegularFiles) {
    TWFixtureTree tree;
    const std::string file = tree.file("file", "contents");
    struct Case {
        const char* name;
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {"regular file", file, true},
        {"link to the file", tree.symlink("link", "file"), false},
        {"folder", tree.folder("folder"), false},
        {"FIFO", tree.fifo("fifo"), false},
        {"missing", tree.path("missing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openRegularFileForReading(TWItemLocation::forPath(c.path)).isValid(), c.opens);
        // Every case is given the regular file's own version, so only the kind of item can make
        // this open fail.
        EXPECT_EQ(
            openRegularFileVersion(TWItemLocation::forPath(c.path), versionOf(file)).isValid(),
            c.opens);
    }
}

TEST(TWContentsReaderTest, OpenChecksTheFileIsTheVersionExpected) {
    TWFixtureTree tree;
    const std::string path = tree.file("file", "contents");
    const TWFileVersion expected = versionOf(path);
    EXPECT_TRUE(openRegularFileVersion(TWItemLocation::forPath(path), expected));

    // Each entry differs from the file's real version in one field: size + 1, inode + 1,
    // modification nanoseconds + 1, or change seconds - 1. Any one of these must make the open
    // fail.
    const TWFileVersion changes[] = {
        {expected.identity, expected.size + 1, expected.modified, expected.changed},
        {{expected.identity.device, expected.identity.inode + 1},
         expected.size,
         expected.modified,
         expected.changed},
        {expected.identity,
         expected.size,
         {expected.modified.seconds, expected.modified.nanoseconds + 1},
         expected.changed},
        {expected.identity,
         expected.size,
         expected.modified,
         {expected.changed.seconds - 1, expected.changed.nanoseconds}},
    };
    for (const TWFileVersion& other : changes)
        EXPECT_FALSE(openRegularFileVersion(TWItemLocation::forPath(path), other));
}

TEST(TWContentsReaderTest, LinkTextIsReadWithoutFollowing) {
    TWFixtureTree tree;
    const std::string link = tree.symlink("link", "nowhere/at all");
    // With no identity given, the text is read as it is; the target need not exist, since nothing
    // is followed.
    EXPECT_EQ(TWContentsReader::readLinkText(TWItemLocation::forPath(link), nullptr),
              "nowhere/at all");
    TWFileIdentity identity = versionOf(link).identity;
    EXPECT_TRUE(TWContentsReader::readLinkText(TWItemLocation::forPath(link), &identity));
    // Changing the inode alone makes the identity check fail.
    identity.inode += 1;
    EXPECT_FALSE(TWContentsReader::readLinkText(TWItemLocation::forPath(link), &identity));
    EXPECT_FALSE(
        TWContentsReader::readLinkText(TWItemLocation::forPath(tree.file("file")), nullptr));
}

TEST(TWContentsReaderTest, DeviceProbesAnswerWithoutFailing) {
    TWFixtureTree tree;
    const std::string path = tree.fileOfSize("file", 100000);
    TWFileDescriptor fd = openRegularFileForReading(TWItemLocation::forPath(path));
    ASSERT_TRUE(fd);
    // Where the file system maps extents, a written file has a first one.
    auto offset = TWContentsReader::physicalOffset(fd.get());
    // physicalOffset may give no answer; only when it does must the first extent of the
    // 100000-byte file lie past offset 0.
    if (offset) {
        EXPECT_GT(*offset, 0u);
    }
    TWFileDescriptor empty = openRegularFileForReading(TWItemLocation::forPath(tree.file("empty")));
    // An empty file has no extent, so no offset is given.
    EXPECT_EQ(TWContentsReader::physicalOffset(empty.get()), std::nullopt);

    struct stat info {};
    ASSERT_EQ(::stat("/proc", &info), 0);
    // A pseudo file system has no block device behind it.
    EXPECT_EQ(isRotationalDevice(info.st_dev), std::nullopt);
    EXPECT_FALSE(isVirtualBlockDevice(info.st_dev));
}

} // namespace
