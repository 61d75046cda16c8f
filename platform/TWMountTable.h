#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// This process's mounted file systems, read once from /proc/self/mountinfo: what the walk
// asks to skip pseudo file systems, what the Trash asks to find the top of a mount, and what
// the volume list chooses from. A snapshot: mounts made or removed later are not seen.
// Immutable once made, so one table may be shared by threads.
class TWMountTable {
public:
    // One line of mountinfo, with the kernel's octal escapes (\040 for a space, \011, \012,
    // \134) undone in every field. The optional propagation fields (shared:N, master:N, ...)
    // are read past and not kept.
    struct Entry {
        int mountId = 0;
        int parentId = 0;
        // The device number from the major:minor field. Some file systems (btrfs subvolumes)
        // report another st_dev for their files; callers that must match stat() compare
        // with what stat() says of the mount point.
        std::uint64_t device = 0;
        // The folder of the file system that appears at the mount point: "/" for an ordinary
        // mount, the bound folder for a bind mount of part of a file system.
        std::string root;
        std::string mountPoint; // always absolute; lines with another are dropped
        // Options of this mount alone (ro/rw, nosuid, noexec, relatime, ...): a bind mount
        // can be read-only over a writable file system.
        std::vector<std::string> mountOptions;
        std::string type;   // "ext4", "tmpfs", "fuse.sshfs", ...
        std::string source; // "/dev/sda1", "server:/export", "tmpfs", ...
        // Options of the file system, shared by all its mounts (ro/rw, errors=, size=, ...).
        std::vector<std::string> superOptions;

        // Read-only as a mount or as a file system: writes through this mount fail.
        bool isReadOnly() const;
    };

    // The table of this process; empty when /proc/self/mountinfo cannot be read.
    static TWMountTable read();
    // The table written in `mountinfo`'s text. Lines that do not have every field up to
    // the file-system type, or whose device or mount point is malformed, are skipped.
    static TWMountTable parse(std::string_view mountinfo);

    // The entries in the text's order: a mount listed later is mounted later, on top of an
    // earlier one at the same mount point.
    const std::vector<Entry>& entries() const& { return entries_; }
    // Refused on a temporary table, whose entries would be gone before they are used.
    const std::vector<Entry>& entries() const&& = delete;

    // Whether the folder open as `folderFd`, on device `device`, lies on a pseudo file system
    // (isPseudoFileSystemType). devtmpfs and tmpfs share a magic number, so the type listed
    // for the device is the better witness; the magic number of the open folder (fstatfs)
    // is the fallback for devices the table does not list. False when neither can tell.
    bool isOnPseudoFileSystem(int folderFd, std::uint64_t device) const;

    // Whether some entry is mounted at exactly `path` (absolute, normal: no "." or "..",
    // no trailing or doubled slash). Path text only; links are not followed.
    bool isMountPoint(std::string_view path) const;
    // The longest mount point that is `path` or a folder above it (same form as above);
    // empty when the table lists none, as when it could not be read.
    std::string mountPointHolding(std::string_view path) const;

private:
    std::vector<Entry> entries_;
    // The type of the latest mount of each device, for the walk's frequent question.
    std::unordered_map<std::uint64_t, std::string> typeByDevice_;
};
