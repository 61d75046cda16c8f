#pragma once

#include "platform/TWMountTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// A lasting name for the file system a device number stands for. A device number says which
// file system a file is on only until the next reboot (removable and network file systems get
// whatever number is free when they are mounted); the UUID a file system keeps in its own
// superblock does not change. Anything that outlives the process, such as the digest cache,
// keys a file system by this name, and a file system without one is not kept at all.
//
// Where the name comes from, for the mount of the device (its latest mount in the table):
//   - a source written "UUID=..." or "/dev/disk/by-uuid/...";
//   - a block device that a link in /dev/disk/by-uuid leads to (udev's list);
//   - for ext2/3/4 and btrfs, which make the file system id that statfs() reports of the
//     UUID in their superblock, that id ("fsid:ext4:0123456789abcdef"): machines without
//     udev, such as containers, have no /dev/disk/by-uuid. Other file systems (XFS among
//     them) make that id of the device number, which is no lasting name.
// Network file systems, tmpfs, overlays and the like have no such name. A btrfs subvolume is
// a file system of its own here ("UUID:N" for one mounted with "subvolid=N"; btrfs folds the
// subvolume into its statfs id): inode numbers repeat from one subvolume to the next.
//
// A name stands for one file system only while no other mounted file system has it: clones
// and LVM snapshots keep their UUID, and files of two such are told apart by the device number
// alone. When two mounted file systems (two device numbers) would get one name, neither has
// a name. Nor do FAT file systems (vfat, msdos, exfat) and file systems in user space (fuse,
// fuseblk): the first number their inodes anew at every mount, and keep no change time of
// their own that another system writing to them would move; of the second nothing is known.
//
// Not thread-safe: answers are worked out when first asked for and kept.
class TWVolumeIds {
public:
    // Block device numbers and the UUIDs /dev/disk/by-uuid lists for them.
    using ByUuidList = std::unordered_map<std::uint64_t, std::string>;

    // This process's mount table, /dev/disk/by-uuid (read when first needed) and statfs().
    TWVolumeIds();
    TWVolumeIds(TWMountTable mounts, std::optional<ByUuidList> byUuid, bool askStatfs);

    // The name of the file system whose files have `device` as their st_dev; nothing when
    // it has none or the table does not list the device.
    std::optional<std::string> idOf(std::uint64_t device);

    // The list in a by-uuid folder: every link that leads to a block device.
    static ByUuidList readByUuidFolder(const char* folder = "/dev/disk/by-uuid");
    // The id statfs() reports for the folder at `path`, as a name, when the folder is on
    // `device` and the file system's type is one that makes that id of its UUID (ext2,
    // ext3, ext4, btrfs); nothing otherwise.
    static std::optional<std::string> statfsId(const std::string& type, const std::string& path,
                                               std::uint64_t device);

private:
    std::optional<std::string> idOfEntry(const TWMountTable::Entry& entry, std::uint64_t device);
    // Whether some other mounted file system than the one of `device` gets the name `id`.
    bool isShared(const std::string& id, std::uint64_t device);
    const ByUuidList& byUuid();

    TWMountTable mounts_;
    std::optional<ByUuidList> byUuid_;
    bool askStatfs_ = true;
    std::unordered_map<std::uint64_t, std::optional<std::string>> known_;
    // Every mounted file system's name and the device numbers of its mounts, made when first
    // needed.
    std::optional<std::unordered_multimap<std::string, std::uint64_t>> mountedNames_;
};
