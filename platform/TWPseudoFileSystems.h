#pragma once

#include <string_view>

// Kernel pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...) hold no user files and can
// hang or mislead a walk; the walk never enters them. TWMountTable::isOnPseudoFileSystem
// puts the two tests below together.

// Whether a file-system type name, as the mount table gives it, is a pseudo file system's.
bool isPseudoFileSystemType(std::string_view type);

// Whether the file open as `fd` lies on a pseudo file system by its magic number (fstatfs),
// for when the mount table does not name its device. Never true for devtmpfs, which reports
// the tmpfs magic; false when fstatfs fails.
bool hasPseudoFileSystemMagic(int fd);
