/*
 * Reads an item's extended attribute without following a final link, by one of three routes:
 * lgetxattr on the name itself, the getxattrat system call from the folder's descriptor, or
 * lgetxattr on a /proc path once the kernel has been seen to lack getxattrat. A process-wide flag
 * remembers that lack.
 */
#include "platform/TWItemAttribute.h"

#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#ifndef SYS_getxattrat
#define SYS_getxattrat 464 // the same number on every architecture
#endif

namespace {

// The kernel's struct xattr_args: where the value goes and how large it may be.
struct AttributeArguments {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};
static_assert(sizeof(AttributeArguments) == 16);

// Cleared for good once the kernel answers that it has no getxattrat.
std::atomic<bool> relativeCallAvailable{true};

std::string procPathOf(TWItemLocation item) {
    std::string path = "/proc/self/fd/" + std::to_string(item.directoryFd) + "/";
    path += item.name;
    return path;
}

} // namespace

ssize_t readItemAttribute(TWItemLocation item, const char* attribute, void* value,
                          std::size_t size) {
    // Relative to the current folder or absolute, the name already works as a plain path.
    if (item.directoryFd == AT_FDCWD || item.name[0] == '/')
        return ::lgetxattr(item.name, attribute, value, size);
    if (relativeCallAvailable.load(std::memory_order_relaxed)) {
        AttributeArguments arguments{
            reinterpret_cast<std::uintptr_t>(value),
            static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX)), 0};
        const long n = ::syscall(SYS_getxattrat, item.directoryFd, item.name, AT_SYMLINK_NOFOLLOW,
                                 attribute, &arguments, sizeof arguments);
        // Only ENOSYS means the call is missing; any other failure is this item's answer and is
        // returned with its errno.
        if (n >= 0 || errno != ENOSYS)
            return static_cast<ssize_t>(n);
        relativeCallAvailable.store(false, std::memory_order_relaxed);
    }
    return ::lgetxattr(procPathOf(item).c_str(), attribute, value, size);
}

void setItemAttributeRouteForTesting(TWItemAttributeRoute route) {
    relativeCallAvailable.store(route == TWItemAttributeRoute::relativeCall,
                                std::memory_order_relaxed);
}
