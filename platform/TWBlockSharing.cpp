#include "platform/TWBlockSharing.h"

#include "platform/TWFileDescriptor.h"
#include "platform/TWRegularFileOpen.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

using Status = TWBlockSharingOutcome::Status;

// Some file systems take at most 16 MiB a request and quietly do less when asked for more.
constexpr std::uint64_t kPieceSize = std::uint64_t{16} << 20;

TWBlockSharingOutcome outcome(Status status, int error = 0, std::uint64_t shared = 0) {
    return {status, error, shared};
}

Status statusForError(int error) {
    switch (error) {
    case EOPNOTSUPP:
    case ENOTTY:
    case EINVAL:
        return Status::unsupported;
    case EXDEV:
        return Status::crossDevice;
    default:
        return Status::failed;
    }
}

// The same inode opened for writing, for a kernel that wants a writable descriptor of the
// file whose blocks change (it does when the caller neither owns the file nor may write it).
TWFileDescriptor reopenForWriting(const TWFileDescriptor& fd) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd.get());
    return TWFileDescriptor(retryOnInterrupt(
        [&] { return ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
}

// One request for `length` bytes at `offset`; the kernel's status of it (0 for the same
// bytes, FILE_DEDUPE_RANGE_DIFFERS, or a negative errno), and what it deduplicated.
int requestSharing(int keptFd, int fileFd, std::uint64_t offset, std::uint64_t length,
                   std::uint64_t& deduplicated) {
    alignas(file_dedupe_range) unsigned char
        storage[sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info)] = {};
    auto* request = reinterpret_cast<file_dedupe_range*>(storage);
    request->src_offset = offset;
    request->src_length = length;
    request->dest_count = 1;
    request->info[0].dest_fd = fileFd;
    request->info[0].dest_offset = offset;
    if (retryOnInterrupt([&] { return ::ioctl(keptFd, FIDEDUPERANGE, request); }) != 0)
        return -errno;
    deduplicated = request->info[0].bytes_deduped;
    return request->info[0].status;
}

} // namespace

TWBlockSharingOutcome shareBlocks(TWItemLocation kept, const TWFileVersion& keptVersion,
                                  TWItemLocation file, const TWFileVersion& fileVersion) {
    TWFileDescriptor keptFd = openRegularFileVersion(kept, keptVersion);
    if (!keptFd)
        return outcome(Status::keptChanged);
    TWFileDescriptor fileFd = openRegularFileVersion(file, fileVersion);
    if (!fileFd)
        return outcome(Status::fileChanged);
    if (keptVersion.identity.device != fileVersion.identity.device)
        return outcome(Status::crossDevice, EXDEV);

    std::uint64_t shared = 0;
    bool reopened = false;
    for (std::uint64_t offset = 0; offset < fileVersion.size;) {
        const std::uint64_t length = std::min(kPieceSize, fileVersion.size - offset);
        std::uint64_t deduplicated = 0;
        const int status = requestSharing(keptFd.get(), fileFd.get(), offset, length, deduplicated);
        if (status == FILE_DEDUPE_RANGE_DIFFERS)
            return outcome(Status::different, 0, shared);
        if (status < 0) {
            const int error = -status;
            if ((error == EPERM || error == EBADF || error == EACCES) && !reopened) {
                reopened = true;
                if (TWFileDescriptor writable = reopenForWriting(fileFd)) {
                    fileFd = std::move(writable);
                    continue;
                }
            }
            return outcome(shared > 0 && statusForError(error) == Status::unsupported
                               ? Status::failed
                               : statusForError(error),
                           error, shared);
        }
        if (deduplicated == 0)
            return outcome(Status::failed, EIO, shared); // no progress: never loop for ever
        shared += deduplicated;
        offset += deduplicated;
    }
    return outcome(Status::shared, 0, shared);
}
