/*
 * Tests TWLocalVolumes. It picks local volume mount points from a TWMountTable parsed from
 * mountinfo-format lines. A Probe answers whether a source is a block device and who owns a mount
 * point, and carries the current user id. fakeProbe gives fixed answers so the desktop table's
 * result is predictable. The tests cover a mixed desktop table, a superuser, root file systems of
 * several types judged one entry at a time, and a sanity pass over the real machine's mounts.
 */
#include "platform/TWLocalVolumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A desktop's mount table with one mount of every kind worth telling apart.
constexpr const char* kDesktopMounts =
    "24 29 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "25 29 0:23 / /proc rw,nosuid,nodev,noexec,relatime shared:13 - proc proc rw\n"
    "26 29 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8000000k,mode=755\n"
    "29 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "30 26 0:25 / /dev/shm rw,nosuid,nodev shared:3 - tmpfs tmpfs rw\n"
    "31 29 0:26 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs "
    "rw,size=1600000k,mode=755\n"
    "32 24 0:27 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw\n"
    "40 29 259:1 / /boot/efi rw,relatime shared:30 - vfat /dev/nvme0n1p1 "
    "rw,fmask=0077,dmask=0077\n"
    "41 29 0:35 /home /home rw,relatime shared:31 - btrfs /dev/mapper/vg-home "
    "rw,space_cache=v2,subvol=/home\n"
    "42 29 7:3 / /snap/core22/1380 ro,nodev,relatime shared:32 - squashfs /dev/loop3 "
    "ro,errors=continue\n"
    "50 31 0:48 / /run/user/1000 rw,nosuid,nodev,relatime shared:40 - tmpfs tmpfs "
    "rw,size=1600000k,mode=700,uid=1000\n"
    "51 50 0:49 / /run/user/1000/doc rw,nosuid,nodev,relatime shared:41 - fuse.portal portal "
    "rw,user_id=1000\n"
    "60 29 0:50 / /mnt/nfs rw,relatime shared:50 - nfs4 server:/export rw,vers=4.2\n"
    "61 29 0:51 / /mnt/music rw,relatime shared:51 - cifs //nas/music rw,vers=3.1.1\n"
    "62 41 0:52 / /home/ann/remote rw,nosuid,nodev,relatime shared:52 - fuse.sshfs "
    "user@host:/srv rw\n"
    "63 29 8:17 / /media/ann/USB\\040Stick rw,nosuid,nodev,relatime shared:53 - vfat /dev/sdb1 "
    "rw,uid=1000\n"
    "64 29 8:33 / /media/ann/Windows rw,nosuid,nodev,relatime shared:54 - fuseblk /dev/sdc1 "
    "rw,user_id=0\n"
    "65 29 11:0 / /media/ann/CD ro,nosuid,nodev,relatime shared:55 - iso9660 /dev/sr0 ro\n"
    "66 41 0:53 / /home/ann/scratch rw,relatime shared:56 - tmpfs tmpfs rw,size=1g,uid=1000\n"
    "67 29 0:54 / /tmp rw,nosuid,nodev shared:57 - tmpfs tmpfs rw\n"
    "68 29 0:55 / /data rw shared:58 - zfs rpool/data rw,xattr,noacl\n"
    "69 29 8:49 / /mnt/odd rw - ext4 /dev/not-a-device rw\n"
    "70 29 0:61 / /home rw,relatime shared:59 - btrfs /dev/nvme0n1p2 rw\n";

// Fixed answers stand in for the machine, so the result depends only on the table and userId.
TWLocalVolumes::Probe fakeProbe(unsigned userId) {
    TWLocalVolumes::Probe probe;
    // Every source counts as a block device except /dev/not-a-device, the source of /mnt/odd,
    // which is left out of the expected list.
    probe.isBlockDevice = [](const std::string& path) { return path != "/dev/not-a-device"; };
    // Owners are known only for the listed tmpfs mount points. Any other path gives nullopt.
    probe.ownerOf = [](const std::string& path) -> std::optional<unsigned> {
        static const std::map<std::string, unsigned> owners = {
            {"/dev/shm", 0}, {"/run", 0}, {"/run/user/1000", 1000}, {"/home/ann/scratch", 1000},
            {"/tmp", 0},
        };
        auto found = owners.find(path);
        if (found == owners.end())
            return std::nullopt;
        return found->second;
    };
    probe.userId = userId;
    return probe;
}

TEST(TWLocalVolumesTest, DesktopTableKeepsLocalVolumesOnlyInTableOrderEachOnce) {
    // The list keeps table order. /home appears once though two lines mount it. The USB mount
    // point's \040 reads as a space. Pseudo, network, portal, squashfs, /mnt/odd and most tmpfs
    // mounts are left out.
    const std::vector<std::string> expected = {
        "/",
        "/boot/efi",
        "/home",
        "/media/ann/USB Stick",
        "/media/ann/Windows",
        "/media/ann/CD",
        "/home/ann/scratch",
        "/data",
    };
    EXPECT_EQ(
        TWLocalVolumes::localVolumePaths(TWMountTable::parse(kDesktopMounts), fakeProbe(1000)),
        expected);
}

// With user id 0, the scratch tmpfs owned by uid 1000 is dropped, while / is still listed exactly
// once.
TEST(TWLocalVolumesTest, SuperuserGetsNoTmpfs) {
    std::vector<std::string> paths =
        TWLocalVolumes::localVolumePaths(TWMountTable::parse(kDesktopMounts), fakeProbe(0));
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/home/ann/scratch"), 0);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/"), 1);
}

TEST(TWLocalVolumesTest, RootFileSystemCountsUnlessItIsANetworkOne) {
    struct Case {
        const char* line;
        bool local;
    };
    // Only overlay and ext4 count. The nfs, nfs4 and 9p roots are network ones, and squashfs is
    // out whether the mount options say ro or rw.
    const Case cases[] = {
        {"1 0 0:30 / / rw,relatime - overlay overlay rw,lowerdir=/a,upperdir=/b,workdir=/c", true},
        {"1 0 254:0 / / rw - ext4 /dev/root rw", true},
        {"1 0 0:40 / / rw - nfs server:/root rw", false},
        {"1 0 0:40 / / rw - nfs4 10.0.0.1:/root rw", false},
        {"1 0 0:40 / / rw - 9p rootfs rw,trans=virtio", false},
        {"1 0 7:0 / / ro - squashfs /dev/loop0 ro", false},
        // Read-only as a file system is enough, whatever the mount says.
        {"1 0 7:0 / / rw - squashfs /dev/loop0 ro", false},
    };
    TWLocalVolumes::Probe probe = fakeProbe(1000);
    // Every source reports as not a block device, so each root's result rests on its file system
    // type, and overlay still counts.
    probe.isBlockDevice = [](const std::string&) { return false; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TWMountTable table = TWMountTable::parse(c.line);
        const std::vector<TWMountTable::Entry>& mounts = table.entries();
        ASSERT_EQ(mounts.size(), 1u);
        EXPECT_EQ(TWLocalVolumes::isLocalVolume(mounts[0], probe), c.local);
    }
}

// On the real machine only the shape of the result can be checked: absolute paths, each listed
// once.
TEST(TWLocalVolumesTest, ThisMachineListsOnlyAbsolutePathsEachOnce) {
    std::vector<std::string> paths = TWLocalVolumes::mountedLocalVolumePaths();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(path.front(), '/');
        EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1);
    }
}

} // namespace
