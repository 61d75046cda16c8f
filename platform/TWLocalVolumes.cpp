#include "platform/TWLocalVolumes.h"

#include "platform/TWPseudoFileSystems.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Network file systems never count as local, even when mounted on the root.
constexpr std::string_view kNetworkTypes[] = {
    "nfs",
    "nfs4",
    "cifs",
    "smb3",
    "smbfs",
    "ncpfs",
    "afs",
    "ceph",
    "glusterfs",
    "9p",
    "coda",
    "davfs",
    "fuse.sshfs",
    "fuse.rclone",
    "fuse.s3fs",
    "fuse.gvfsd-fuse",
    "fuse.curlftpfs",
    "fuse.davfs2",
    "lustre",
    "gfs2",
    "ocfs2",
};

// File systems that are local without a block device behind them.
constexpr std::string_view kDevicelessLocalTypes[] = {"zfs", "bcachefs"};

bool isOneOf(std::string_view type, const auto& list) {
    return std::find(std::begin(list), std::end(list), type) != std::end(list);
}

// "host:/path" (NFS) and "//host/share" (SMB) name a remote source whatever the type says.
bool namesRemoteSource(std::string_view source) {
    if (source.starts_with("//"))
        return true;
    std::size_t colon = source.find(':');
    return colon != std::string_view::npos && !source.starts_with("/");
}

} // namespace

TWLocalVolumes::Probe TWLocalVolumes::Probe::system() {
    Probe probe;
    probe.isBlockDevice = [](const std::string& path) {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
    };
    probe.ownerOf = [](const std::string& path) -> std::optional<unsigned> {
        struct stat info;
        if (::stat(path.c_str(), &info) != 0)
            return std::nullopt;
        return static_cast<unsigned>(info.st_uid);
    };
    probe.userId = static_cast<unsigned>(::getuid());
    return probe;
}

bool TWLocalVolumes::isLocalVolume(const TWMountTable::Entry& mount, const Probe& probe) {
    if (isPseudoFileSystemType(mount.type) || isOneOf(mount.type, kNetworkTypes) ||
        namesRemoteSource(mount.source))
        return false;
    // Snap and similar packaging mount each application as a read-only squashfs image; those
    // hold installed software, not the user's files.
    if (mount.type == "squashfs" && mount.isReadOnly())
        return false;
    if (mount.mountPoint == "/")
        return true;
    if (mount.type == "tmpfs") {
        // The session's runtime folder is the system's, although it belongs to the user.
        if (probe.userId == 0 ||
            mount.mountPoint.starts_with("/run/user/" + std::to_string(probe.userId)))
            return false;
        std::optional<unsigned> owner =
            probe.ownerOf ? probe.ownerOf(mount.mountPoint) : std::nullopt;
        return owner && *owner == probe.userId;
    }
    if (isOneOf(mount.type, kDevicelessLocalTypes))
        return true;
    return mount.source.starts_with("/dev/") && probe.isBlockDevice &&
           probe.isBlockDevice(mount.source);
}

std::vector<std::string> TWLocalVolumes::localVolumePaths(const TWMountTable& mounts,
                                                          const Probe& probe) {
    std::vector<std::string> paths;
    for (const TWMountTable::Entry& mount : mounts.entries()) {
        if (!isLocalVolume(mount, probe))
            continue;
        if (std::find(paths.begin(), paths.end(), mount.mountPoint) == paths.end())
            paths.push_back(mount.mountPoint);
    }
    return paths;
}

std::vector<std::string> TWLocalVolumes::mountedLocalVolumePaths() {
    return localVolumePaths(TWMountTable::read(), Probe::system());
}
