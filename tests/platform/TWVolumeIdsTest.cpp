#include "platform/TWVolumeIds.h"

#include "support/TWFixtureTree.h"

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

TEST(TWVolumeIdsTest, NamesAFileSystemByItsMountOnly) {
    const TWMountTable mounts = TWMountTable::parse(
        "20 1 8:1 / / rw,relatime - ext4 /dev/disk/by-uuid/1111-aaaa rw\n"
        "21 20 8:2 / /home rw,relatime - ext4 UUID=2222-bbbb rw\n"
        "22 20 8:3 / /data rw,relatime - xfs /dev/mapper/data rw\n"
        "23 20 8:4 / /pool rw,relatime - btrfs UUID=4444-dddd rw,space_cache,subvolid=256,subvol=/@\n"
        "24 20 0:44 / /net rw,relatime - nfs4 server:/export rw,vers=4.2\n"
        "25 20 0:25 / /tmp rw,relatime - tmpfs tmpfs rw\n"
        "26 20 8:5 / /odd rw,relatime - ext4 UUID=../escape rw\n"
        "27 20 8:6 / /media/stick rw,relatime - vfat /dev/sdx1 rw\n"
        "28 27 8:6 / /media/stick rw,relatime - vfat UUID=5555-eeee rw\n");
    // /dev/disk/by-uuid as udev would list it, for the mapped device number.
    TWVolumeIds ids(mounts, TWVolumeIds::ByUuidList{{makedev(8, 3), "3333-cccc"}}, false);
    struct Case {
        std::uint64_t device;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {makedev(8, 1), "1111-aaaa"},   {makedev(8, 2), "2222-bbbb"},
        {makedev(8, 3), "3333-cccc"},   {makedev(8, 4), "4444-dddd:256"},
        {makedev(0, 44), std::nullopt}, {makedev(0, 25), std::nullopt},
        {makedev(8, 5), std::nullopt},  {makedev(8, 6), "5555-eeee"},
        {makedev(9, 9), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(ids.idOf(c.device), c.id);
        EXPECT_EQ(ids.idOf(c.device), c.id); // and the same when asked again
    }
}
