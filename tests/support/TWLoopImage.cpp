/*
 * Builds and mounts ext4 images for tests by running truncate, mkfs.ext4 and mount through the
 * shell, and only as root. Each factory returns an object whose problem() says why it is not
 * mounted. The destructor unmounts, and the move constructor hands the mount over so that just one
 * object unmounts it. replaceBytesInFile patches an unmounted image in place.
 */
#include "support/TWLoopImage.h"

#include "support/TWTestFiles.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Wraps a path in single quotes so that spaces in it reach the shell as one word.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

} // namespace

TWLoopImage TWLoopImage::make(const std::string& image, const std::string& folder,
                              const std::string& uuid, int megabytes) {
    TWLoopImage result;
    result.folder_ = folder;
    if (::geteuid() != 0 || ::access("/usr/sbin/mkfs.ext4", X_OK) != 0) {
        result.problem_ = "needs root and mkfs.ext4";
        return result;
    }
    // With 16 megabytes this runs "truncate -s 16M '<image>' && mkfs.ext4 -q -F -U <uuid>
    // '<image>'"; -F lets mkfs.ext4 work on a plain file.
    const std::string command = "truncate -s " + std::to_string(megabytes) + "M " + quoted(image) +
                                " && mkfs.ext4 -q -F -U " + uuid + " " + quoted(image) +
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        result.problem_ = "mkfs.ext4 failed";
        return result;
    }
    return mount(image, folder);
}

TWLoopImage TWLoopImage::mount(const std::string& image, const std::string& folder) {
    TWLoopImage result;
    result.folder_ = folder;
    ::mkdir(folder.c_str(), 0755);
    const std::string command =
        "mount -o loop " + quoted(image) + " " + quoted(folder) + " >/dev/null 2>&1";
    if (::geteuid() != 0 || std::system(command.c_str()) != 0) {
        result.problem_ = "the image could not be mounted (no loop devices, or no mounting here)";
        return result;
    }
    result.mounted_ = true;
    return result;
}

TWLoopImage::TWLoopImage(TWLoopImage&& other) noexcept
    : folder_(std::move(other.folder_)), mounted_(other.mounted_),
      problem_(std::move(other.problem_)) {
    other.mounted_ = false;
}

TWLoopImage::~TWLoopImage() {
    unmount();
}

void TWLoopImage::unmount() {
    // A busy mount is detached lazily instead; mounted_ is cleared either way, so a second call,
    // or the destructor after unmount(), does nothing.
    if (mounted_ && ::umount(folder_.c_str()) != 0)
        ::umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
}

bool replaceBytesInFile(const std::string& path, const std::string& bytes,
                        const std::string& replacement) {
    const std::string contents = readFile(path);
    const std::size_t at = contents.find(bytes);
    // Equal lengths keep every other byte at its offset and the file's size unchanged.
    if (at == std::string::npos || replacement.size() != bytes.size())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written =
        ::pwrite(fd, replacement.data(), replacement.size(), static_cast<off_t>(at)) ==
        static_cast<ssize_t>(replacement.size());
    ::close(fd);
    return written;
}
