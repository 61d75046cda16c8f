#include "platform/TWVolumeIds.h"
#include "support/TWFixtureTree.h"
#include "support/TWLoopImage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

// Only file systems whose statfs() id comes from their UUID are named by it; elsewhere the
// id is the device number and no lasting name. Where the fixture lies decides what can be
// seen here.
TEST(TWVolumeIdsTest, StatfsIdsOnlyOfFileSystemsThatMakeThemOfTheirUuid) {
    TWFixtureTree tree;
    struct stat info {};
    struct statfs system {};
    ASSERT_EQ(::stat(tree.root().c_str(), &info), 0);
    ASSERT_EQ(::statfs(tree.root().c_str(), &system), 0);
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    EXPECT_EQ(TWVolumeIds::statfsId("xfs", tree.root(), device), std::nullopt);
    EXPECT_EQ(TWVolumeIds::statfsId("tmpfs", tree.root(), device), std::nullopt);
    EXPECT_EQ(TWVolumeIds::statfsId("ext4", tree.root(), device + 1), std::nullopt);
    EXPECT_EQ(TWVolumeIds::statfsId("ext4", tree.path("missing"), device), std::nullopt);
    constexpr long kExtMagic = 0xEF53;
    if (system.f_type != kExtMagic)
        GTEST_SKIP() << "the fixture is not on ext2/3/4";
    const auto id = TWVolumeIds::statfsId("ext4", tree.root(), device);
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->starts_with("fsid:ext4:")) << *id;
    EXPECT_EQ(id->size(), 10u + 16u) << *id;
    EXPECT_EQ(TWVolumeIds::statfsId("ext4", tree.folder("sub"), device), id);
}

// A file system is named by its mount; FAT file systems and those in user space are not
// named, and neither are two mounted file systems that would share a name.
TEST(TWVolumeIdsTest, NamesAFileSystemByItsMountOnly) {
    const TWMountTable mounts = TWMountTable::parse(
        "20 1 8:1 / / rw,relatime - ext4 /dev/disk/by-uuid/1111-aaaa rw\n"
        "21 20 8:2 / /home rw,relatime - ext4 UUID=2222-bbbb rw\n"
        "22 20 8:3 / /data rw,relatime - xfs /dev/mapper/data rw\n"
        "23 20 8:4 / /pool rw,relatime - btrfs UUID=4444-dddd "
        "rw,space_cache,subvolid=256,subvol=/@\n"
        "24 20 0:44 / /net rw,relatime - nfs4 server:/export rw,vers=4.2\n"
        "25 20 0:25 / /tmp rw,relatime - tmpfs tmpfs rw\n"
        "26 20 8:5 / /odd rw,relatime - ext4 UUID=../escape rw\n"
        "27 20 8:6 / /media/disk rw,relatime - ext4 /dev/sdx1 rw\n"
        "28 27 8:6 / /media/disk rw,relatime - ext4 UUID=5555-eeee rw\n"
        // Inodes numbered anew at each mount, no change time of their own.
        "29 20 8:7 / /media/card rw,relatime - vfat UUID=6666-ffff rw\n"
        "30 20 8:8 / /media/stick rw,relatime - exfat UUID=7777-0000 rw\n"
        "31 20 0:50 / /media/ntfs rw,relatime - fuseblk /dev/sdy1 rw\n"
        // A clone and its original, both mounted: one UUID for two file systems.
        "32 20 8:9 / /srv/original rw,relatime - ext4 UUID=8888-1111 rw\n"
        "33 20 8:10 / /srv/clone rw,relatime - ext4 /dev/sdz1 rw\n"
        // The same file system mounted twice is one.
        "34 20 8:2 /photos /srv/photos rw,relatime - ext4 UUID=2222-bbbb rw\n");
    // /dev/disk/by-uuid as udev would list it, for the mapped device number.
    TWVolumeIds ids(mounts,
                    TWVolumeIds::ByUuidList{{makedev(8, 3), "3333-cccc"},
                                            {makedev(8, 10), "8888-1111"},
                                            {makedev(8, 11), "0b0b-0000"}},
                    false);
    struct Case {
        std::uint64_t device;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {makedev(8, 1), "1111-aaaa"},   {makedev(8, 2), "2222-bbbb"},
        {makedev(8, 3), "3333-cccc"},   {makedev(8, 4), "4444-dddd:256"},
        {makedev(0, 44), std::nullopt}, {makedev(0, 25), std::nullopt},
        {makedev(8, 5), std::nullopt},  {makedev(8, 6), "5555-eeee"},
        {makedev(9, 9), std::nullopt},  {makedev(8, 7), std::nullopt},
        {makedev(8, 8), std::nullopt},  {makedev(0, 50), std::nullopt},
        {makedev(8, 9), std::nullopt},  {makedev(8, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(ids.idOf(c.device), c.id);
        EXPECT_EQ(ids.idOf(c.device), c.id); // and the same when asked again
    }
}

// Two ext4 images made with one UUID and both mounted (as clones and snapshots are) get no
// name, from the mount table as it is; one with a UUID of its own keeps its name.
TEST(TWVolumeIdsTest, MountedFileSystemsSharingAUuidHaveNoName) {
    TWFixtureTree tree;
    const std::string shared = "0b1d0b1d-0000-4000-8000-000000000018";
    TWLoopImage first = TWLoopImage::make(tree.path("first.img"), tree.path("first"), shared);
    if (!first.mounted())
        GTEST_SKIP() << first.problem();
    TWLoopImage second = TWLoopImage::make(tree.path("second.img"), tree.path("second"), shared);
    TWLoopImage own = TWLoopImage::make(tree.path("own.img"), tree.path("own"),
                                        "0b1d0b1d-0000-4000-8000-000000000019");
    ASSERT_TRUE(second.mounted() && own.mounted()) << second.problem() << own.problem();
    auto deviceOf = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return static_cast<std::uint64_t>(info.st_dev);
    };
    TWVolumeIds ids;
    EXPECT_EQ(ids.idOf(deviceOf(first.folder())), std::nullopt);
    EXPECT_EQ(ids.idOf(deviceOf(second.folder())), std::nullopt);
    EXPECT_NE(ids.idOf(deviceOf(own.folder())), std::nullopt);

    // Once the clone is gone, the original is named again.
    second.unmount();
    EXPECT_NE(TWVolumeIds().idOf(deviceOf(first.folder())), std::nullopt);
}
