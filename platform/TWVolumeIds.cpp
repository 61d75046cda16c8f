/*
 * Finds a lasting name for a device number from the mount table, newest entry first, and caches
 * every answer, a missing one too, in known_. idOfEntry tries the source's UUID spelling, then the
 * by-uuid list (read once, on demand), then a statfs id. isShared maps every mount's name to the
 * device number its files carry, built on first use, and withholds a name that two device numbers
 * get. Nothing cached is refreshed, so an instance answers for the table it was given.
 */
#include "platform/TWVolumeIds.h"

#include "platform/TWFileDescriptor.h"
#include "platform/TWPathText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr std::string_view kUuidPrefix = "UUID=";
constexpr std::string_view kByUuidFolder = "/dev/disk/by-uuid/";

// stat follows a by-uuid symlink, and st_rdev is the number of the block device itself; anything
// that is not a block device gives nothing.
std::optional<std::uint64_t> blockDeviceAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_rdev);
}

// "subvolid=N" among a mount's options; empty when there is none.
std::string subvolumeOf(const TWMountTable::Entry& entry) {
    // Superblock options are searched first; "subvolid=" with nothing after it gives empty, which
    // counts as no subvolume.
    for (const auto* options : {&entry.superOptions, &entry.mountOptions})
        for (const std::string& option : *options)
            if (option.starts_with("subvolid="))
                return option.substr(9);
    return {};
}

// FAT file systems give their inodes numbers anew each time they are read in, and keep no
// change time that another system writing to them would move; of a file system in user space
// nothing is known.
bool hasLastingInodesAndChangeTimes(const std::string& type) {
    static constexpr std::string_view kWithout[] = {"vfat",   "msdos",   "fat", "exfat",
                                                    "umsdos", "fuseblk", "fuse"};
    return std::find(std::begin(kWithout), std::end(kWithout), type) == std::end(kWithout) &&
           !type.starts_with("fuse.");
}

// The device number the files of a mount carry: a btrfs subvolume's differ from the table's.
std::uint64_t deviceOfFiles(const TWMountTable::Entry& entry) {
    struct stat info {};
    // Only btrfs mount points are stat'ed; other types, or a failed stat, keep the table's number.
    if (entry.type == "btrfs" && ::stat(entry.mountPoint.c_str(), &info) == 0)
        return static_cast<std::uint64_t>(info.st_dev);
    return entry.device;
}

} // namespace

TWVolumeIds::TWVolumeIds() : mounts_(TWMountTable::read()) {}

TWVolumeIds::TWVolumeIds(TWMountTable mounts, std::optional<ByUuidList> byUuid, bool askStatfs)
    : mounts_(std::move(mounts)), byUuid_(std::move(byUuid)), askStatfs_(askStatfs) {}

// A missing folder yields an empty list, which is kept and not read again.
const TWVolumeIds::ByUuidList& TWVolumeIds::byUuid() {
    if (!byUuid_)
        byUuid_ = readByUuidFolder();
    return *byUuid_;
}

std::optional<std::string> TWVolumeIds::idOf(std::uint64_t device) {
    if (auto found = known_.find(device); found != known_.end())
        return found->second;
    const auto& entries = mounts_.entries();
    std::optional<std::string> id;
    // Searching backwards takes the device's last entry in the table.
    auto latest = std::find_if(entries.rbegin(), entries.rend(),
                               [device](const auto& entry) { return entry.device == device; });
    if (latest != entries.rend()) {
        id = idOfEntry(*latest, device);
    } else {
        // A btrfs subvolume's files carry a device number of their own, which the table
        // does not list; its mount point shows it. Only local file systems are examined:
        // examining a network mount point can hang.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            struct stat info {};
            if (entry->type == "btrfs" && ::stat(entry->mountPoint.c_str(), &info) == 0 &&
                static_cast<std::uint64_t>(info.st_dev) == device) {
                id = idOfEntry(*entry, device);
                break;
            }
        }
    }
    // A shared name is dropped after the lookup, and that empty answer is cached like any other.
    if (id && isShared(*id, device))
        id.reset();
    known_.emplace(device, id);
    return id;
}

bool TWVolumeIds::isShared(const std::string& id, std::uint64_t device) {
    if (!mountedNames_) {
        mountedNames_.emplace();
        for (const TWMountTable::Entry& entry : mounts_.entries()) {
            const std::uint64_t files = deviceOfFiles(entry);
            if (auto name = idOfEntry(entry, files))
                mountedNames_->emplace(std::move(*name), files);
        }
    }
    const auto [first, last] = mountedNames_->equal_range(id);
    // Example: a clone and its source are both named u, under devices 8 and 9; asking for 8 meets
    // (u, 9), so the name is shared. Repeated mounts of one device carry the same number and do
    // not count.
    return std::any_of(first, last, [device](const auto& named) { return named.second != device; });
}

std::optional<std::string> TWVolumeIds::idOfEntry(const TWMountTable::Entry& entry,
                                                  std::uint64_t device) {
    if (!hasLastingInodesAndChangeTimes(entry.type))
        return std::nullopt;
    std::optional<std::string> uuid;
    const std::string& source = entry.source;
    if (source.starts_with(kUuidPrefix) && source.size() > kUuidPrefix.size()) {
        uuid = source.substr(kUuidPrefix.size());
    } else if (source.starts_with(kByUuidFolder) && source.size() > kByUuidFolder.size()) {
        uuid = source.substr(kByUuidFolder.size());
    } else {
        std::optional<std::uint64_t> block;
        if (source.starts_with("/dev/"))
            block = blockDeviceAt(source);
        // The source's own block device is tried first, then the table's number; without a /dev
        // block-device source, both tries use the table's number.
        for (std::uint64_t number : {block.value_or(entry.device), entry.device}) {
            if (auto listed = byUuid().find(number); listed != byUuid().end()) {
                uuid = listed->second;
                break;
            }
        }
    }
    // An empty name, or one holding a slash, falls through to statfs; subvolid=5 of UUID u gives
    // "u:5".
    if (uuid && !uuid->empty() && uuid->find('/') == std::string::npos) {
        if (std::string subvolume = subvolumeOf(entry); !subvolume.empty())
            *uuid += ":" + subvolume;
        return uuid;
    }
    if (askStatfs_)
        return statfsId(entry.type, entry.mountPoint, device);
    return std::nullopt;
}

TWVolumeIds::ByUuidList TWVolumeIds::readByUuidFolder(const char* folder) {
    ByUuidList list;
    DIR* listing = ::opendir(folder);
    if (!listing)
        return list;
    // Only links that resolve to block devices are listed; of two links to one device, emplace
    // keeps the first one read.
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (auto block = blockDeviceAt(TWPathText::join(folder, name)))
            list.emplace(*block, std::move(name));
    }
    ::closedir(listing);
    return list;
}

std::optional<std::string> TWVolumeIds::statfsId(const std::string& type, const std::string& path,
                                                 std::uint64_t device) {
    // ext4_statfs and btrfs_statfs fold the superblock's UUID into the id (btrfs with the
    // subvolume); the others that fill it at all use the device number.
    static constexpr const char* kFromUuid[] = {"ext2", "ext3", "ext4", "btrfs"};
    if (std::find(std::begin(kFromUuid), std::end(kFromUuid), type) == std::end(kFromUuid))
        return std::nullopt;
    // One open directory serves both fstat and fstatfs, so both answers are about the same file
    // system.
    TWFileDescriptor folder(retryOnInterrupt(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); }));
    struct stat info {};
    struct statfs system {};
    // A mount point whose files carry another device number, as when something is mounted over it,
    // gives nothing.
    if (!folder || ::fstat(folder.get(), &info) != 0 ||
        static_cast<std::uint64_t>(info.st_dev) != device || ::fstatfs(folder.get(), &system) != 0)
        return std::nullopt;
    std::uint32_t halves[2];
    static_assert(sizeof(halves) == sizeof(system.f_fsid));
    std::memcpy(halves, &system.f_fsid, sizeof(halves));
    if (halves[0] == 0 && halves[1] == 0)
        return std::nullopt;
    char text[32];
    // For ext4, halves 1 and 0xab give "fsid:ext4:00000001000000ab"; all-zero halves gave nothing
    // above.
    std::snprintf(text, sizeof text, "%08x%08x", halves[0], halves[1]);
    return "fsid:" + type + ":" + text;
}
