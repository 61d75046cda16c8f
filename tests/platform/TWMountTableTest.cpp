/*
 * Checks TWMountTable's parsing of mountinfo-format text and its lookups by path text.
 * ParsesEachLineOrSkipsIt places each case line between two good lines, then compares every field
 * of the middle entry or checks that the line was dropped. MountPointsByPathText asks a fixed
 * table whether a path is a mount point and which mount point holds it. The last test reads the
 * live table and checks that every mount point is absolute, every type non-empty, and that
 * "/proc/self" is held by some mount point.
 */
#include "platform/TWMountTable.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Options = std::vector<std::string>;

// One line to parse, with the entry it should give and whether that entry counts as read-only.
struct ParseCase {
    const char* label;
    const char* line;
    std::optional<TWMountTable::Entry> expected; // nothing when the line is skipped
    // The cases set this when either option list holds "ro": a read-only mount over a writable
    // file system, or a writable mount over a read-only one.
    bool readOnly = false;
};

// A line holds mount id, parent id, major:minor, root, mount point and mount options, then any
// optional fields up to a lone "-", then type, source and super options. Octal escapes such as
// \040 for a space are undone only after options are split at commas, so "label=a\054b" stays one
// option, "label=a,b".
TEST(TWMountTableTest, ParsesEachLineOrSkipsIt) {
    const ParseCase cases[] = {
        {"propagation fields between the mount options and the separator",
         "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 shared:5 - ext3 /dev/root rw,errors=continue",
         TWMountTable::Entry{.mountId = 36,
                             .parentId = 35,
                             .device = makedev(98, 0),
                             .root = "/mnt1",
                             .mountPoint = "/mnt2",
                             .mountOptions = {"rw", "noatime"},
                             .type = "ext3",
                             .source = "/dev/root",
                             .superOptions = {"rw", "errors=continue"}}},
        {"no propagation fields", "25 1 0:45 / /run rw,nosuid - tmpfs tmpfs rw,size=4m",
         TWMountTable::Entry{.mountId = 25,
                             .parentId = 1,
                             .device = makedev(0, 45),
                             .root = "/",
                             .mountPoint = "/run",
                             .mountOptions = {"rw", "nosuid"},
                             .type = "tmpfs",
                             .source = "tmpfs",
                             .superOptions = {"rw", "size=4m"}}},
        {"escapes undone in every field, options split at commas before",
         "40 29 8:17 /a\\040b /media/USB\\040Stick rw,nosuid - vfat "
         "/dev/disk/by-label/My\\040Disk rw,label=a\\054b",
         TWMountTable::Entry{.mountId = 40,
                             .parentId = 29,
                             .device = makedev(8, 17),
                             .root = "/a b",
                             .mountPoint = "/media/USB Stick",
                             .mountOptions = {"rw", "nosuid"},
                             .type = "vfat",
                             .source = "/dev/disk/by-label/My Disk",
                             .superOptions = {"rw", "label=a,b"}}},
        {"tab, newline and backslash escaped in the mount point",
         "36 1 8:1 / /mnt/tab\\011new\\012line\\134back rw,noatime - ext4 /dev/sda1 rw",
         TWMountTable::Entry{.mountId = 36,
                             .parentId = 1,
                             .device = makedev(8, 1),
                             .root = "/",
                             .mountPoint = "/mnt/tab\tnew\nline\\back",
                             .mountOptions = {"rw", "noatime"},
                             .type = "ext4",
                             .source = "/dev/sda1",
                             .superOptions = {"rw"}}},
        {"an escape cut short at the end of a field stays as written",
         "38 1 8:3 / /mnt/end\\04 ro - ext4 /dev/sda3 ro",
         TWMountTable::Entry{.mountId = 38,
                             .parentId = 1,
                             .device = makedev(8, 3),
                             .root = "/",
                             .mountPoint = "/mnt/end\\04",
                             .mountOptions = {"ro"},
                             .type = "ext4",
                             .source = "/dev/sda3",
                             .superOptions = {"ro"}},
         true},
        {"a read-only bind mount of a folder of a writable file system",
         "50 29 259:2 /home/ann/shared /srv/shared ro,relatime shared:1 - ext4 /dev/nvme0n1p2 "
         "rw,errors=remount-ro",
         TWMountTable::Entry{.mountId = 50,
                             .parentId = 29,
                             .device = makedev(259, 2),
                             .root = "/home/ann/shared",
                             .mountPoint = "/srv/shared",
                             .mountOptions = {"ro", "relatime"},
                             .type = "ext4",
                             .source = "/dev/nvme0n1p2",
                             .superOptions = {"rw", "errors=remount-ro"}},
         true},
        {"a file system read-only under a writable mount",
         "60 1 7:0 / /snap/app/1 rw,nodev - squashfs /dev/loop0 ro,errors=continue",
         TWMountTable::Entry{.mountId = 60,
                             .parentId = 1,
                             .device = makedev(7, 0),
                             .root = "/",
                             .mountPoint = "/snap/app/1",
                             .mountOptions = {"rw", "nodev"},
                             .type = "squashfs",
                             .source = "/dev/loop0",
                             .superOptions = {"ro", "errors=continue"}},
         true},
        {"an empty source keeps its place", "70 29 0:60 / /mnt/empty rw,relatime - tmpfs  rw",
         TWMountTable::Entry{.mountId = 70,
                             .parentId = 29,
                             .device = makedev(0, 60),
                             .root = "/",
                             .mountPoint = "/mnt/empty",
                             .mountOptions = {"rw", "relatime"},
                             .type = "tmpfs",
                             .source = "",
                             .superOptions = {"rw"}}},
        {"a mount point holding an escaped \" - \" is not the separator",
         "71 29 0:61 / /a\\040-\\040b rw - tmpfs tmpfs rw",
         TWMountTable::Entry{.mountId = 71,
                             .parentId = 29,
                             .device = makedev(0, 61),
                             .root = "/",
                             .mountPoint = "/a - b",
                             .mountOptions = {"rw"},
                             .type = "tmpfs",
                             .source = "tmpfs",
                             .superOptions = {"rw"}}},
        {"empty line", "", std::nullopt},
        {"too few fields", "short line", std::nullopt},
        {"relative mount point", "37 1 8:2 / relative rw - ext4 /dev/sda2 rw", std::nullopt},
        {"device without a colon", "37 1 8-2 / /mnt rw - ext4 /dev/sda2 rw", std::nullopt},
        {"device with text after the minor", "37 1 8:2x / /mnt rw - ext4 /dev/sda2 rw",
         std::nullopt},
        {"mount id not a number", "x 1 8:2 / /mnt rw - ext4 /dev/sda2 rw", std::nullopt},
        {"no separator", "37 1 8:2 / /mnt rw shared:1 ext4 /dev/sda2 rw", std::nullopt},
        {"nothing after the separator", "37 1 8:2 / /mnt rw shared:1 -", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each line between two good ones, so that a skipped line is seen not to disturb
        // its neighbours.
        const std::string text = std::string("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n") + c.line +
                                 "\n2 1 0:5 / /dev rw - devtmpfs udev rw\n";
        // The two good lines keep their place whatever the middle line does, which the first and
        // last checks rely on.
        const TWMountTable table = TWMountTable::parse(text);
        const std::vector<TWMountTable::Entry>& entries = table.entries();
        // A parsed middle line makes three entries; a skipped one leaves only the two good lines.
        ASSERT_EQ(entries.size(), c.expected ? 3u : 2u);
        EXPECT_EQ(entries.front().mountPoint, "/");
        EXPECT_EQ(entries.back().mountPoint, "/dev");
        if (!c.expected)
            continue;
        const TWMountTable::Entry& entry = entries[1];
        const TWMountTable::Entry& expected = *c.expected;
        EXPECT_EQ(entry.mountId, expected.mountId);
        EXPECT_EQ(entry.parentId, expected.parentId);
        EXPECT_EQ(entry.device, expected.device);
        EXPECT_EQ(entry.root, expected.root);
        EXPECT_EQ(entry.mountPoint, expected.mountPoint);
        EXPECT_EQ(entry.mountOptions, expected.mountOptions);
        EXPECT_EQ(entry.type, expected.type);
        EXPECT_EQ(entry.source, expected.source);
        EXPECT_EQ(entry.superOptions, expected.superOptions);
        // Read-only follows from either option list, as the three cases marked true show.
        EXPECT_EQ(entry.isReadOnly(), c.readOnly);
    }
}

// "/home" is mounted twice, with a tmpfs stacked over the first mount. The third line binds a
// folder of that file system at a deeper point, and the fourth has an escaped space in its mount
// point.
TEST(TWMountTableTest, MountPointsByPathText) {
    const TWMountTable table =
        TWMountTable::parse("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                            "2 1 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                            "3 2 8:2 /ann/films /home/ann/media rw - ext4 /dev/sda2 rw\n"
                            "4 1 8:17 / /media/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
                            "5 2 0:40 / /home rw - tmpfs tmpfs rw\n");
    struct Case {
        const char* path;
        bool isMountPoint;
        const char* holding;
    };
    const Case cases[] = {
        {"/", true, "/"},
        {"/etc", false, "/"},
        {"/home", true, "/home"},
        {"/home/ann", false, "/home"},
        {"/home/ann/media", true, "/home/ann/media"},
        {"/home/ann/media/a/b", false, "/home/ann/media"},
        {"/home/ann/mediathek", false, "/home"},
        {"/home2/x", false, "/"},
        {"/media/USB Stick/photo.jpg", false, "/media/USB Stick"},
        {"/media/USB", false, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(table.isMountPoint(c.path), c.isMountPoint);
        // The holding mount point is the deepest one the path lies at or below, compared at name
        // boundaries. So "/home/ann/mediathek" falls to "/home", and "/media/USB" does not match
        // the unescaped "/media/USB Stick".
        EXPECT_EQ(table.mountPointHolding(c.path), c.holding);
    }

    // With no entries, no path is a mount point and nothing holds a path; the result is an empty
    // string, not "/".
    const TWMountTable empty = TWMountTable::parse("");
    EXPECT_FALSE(empty.isMountPoint("/"));
    EXPECT_EQ(empty.mountPointHolding("/home"), "");
}

// Only properties true of any real table are checked, since the live mounts differ from machine to
// machine.
TEST(TWMountTableTest, LiveTableHasAbsoluteMountPointsAndHoldsEveryPath) {
    const TWMountTable table = TWMountTable::read();
    if (table.entries().empty())
        GTEST_SKIP() << "no readable /proc/self/mountinfo";
    for (const TWMountTable::Entry& entry : table.entries()) {
        SCOPED_TRACE(entry.mountPoint);
        // Relative mount points are rejected by the parser, so every kept entry starts with '/'.
        EXPECT_EQ(entry.mountPoint.front(), '/');
        EXPECT_FALSE(entry.type.empty());
    }
    // Every absolute path lies below "/", which is always mounted, so something must hold
    // "/proc/self".
    EXPECT_FALSE(table.mountPointHolding("/proc/self").empty());
}

} // namespace
