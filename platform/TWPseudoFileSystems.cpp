#include "platform/TWPseudoFileSystems.h"

#include "platform/TWFileDescriptor.h"

#include <linux/magic.h>
#include <sys/statfs.h>

namespace {

constexpr std::string_view kPseudoTypes[] = {
    "proc",    "sysfs",   "devtmpfs",   "devpts",      "cgroup",   "cgroup2",
    "debugfs", "tracefs", "securityfs", "pstore",      "bpf",      "configfs",
    "fusectl", "mqueue",  "hugetlbfs",  "binfmt_misc", "efivarfs", "autofs",
};

// Magic numbers of the same file systems, for devices the mount table does not name.
// devtmpfs is missing on purpose: it reports the tmpfs magic.
constexpr unsigned long kPseudoMagics[] = {
    PROC_SUPER_MAGIC,
    SYSFS_MAGIC,
    DEVPTS_SUPER_MAGIC,
    CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,
    TRACEFS_MAGIC,
    SECURITYFS_MAGIC,
    PSTOREFS_MAGIC,
    BPF_FS_MAGIC,
    0x62656570 /* configfs */,
    0x65735543 /* fusectl */,
    0x19800202 /* mqueue */,
    HUGETLBFS_MAGIC,
    BINFMTFS_MAGIC,
    EFIVARFS_MAGIC,
    AUTOFS_SUPER_MAGIC,
};

} // namespace

bool isPseudoFileSystemType(std::string_view type) {
    for (std::string_view pseudo : kPseudoTypes)
        if (type == pseudo)
            return true;
    return false;
}

bool hasPseudoFileSystemMagic(int fd) {
    struct statfs info;
    if (retryOnInterrupt([&] { return ::fstatfs(fd, &info); }) != 0)
        return false;
    for (unsigned long magic : kPseudoMagics)
        if (static_cast<unsigned long>(info.f_type) == magic)
            return true;
    return false;
}
