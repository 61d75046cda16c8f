/*
 * Wraps pread in a loop that resumes after short reads and interrupted calls, and readExactlyAt is
 * built on readAt's count.
 */
#include "platform/TWPositionalRead.h"

#include "platform/TWFileDescriptor.h"

#include <unistd.h>

ssize_t readAt(int fd, void* into, std::size_t length, std::uint64_t offset) {
    auto* bytes = static_cast<std::uint8_t*>(into);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = retryOnInterrupt([&] {
            return ::pread(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
        });
        if (got < 0)
            return -1;
        // Zero bytes means the end of the file: the shorter count so far is returned, not an
        // error.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

bool readExactlyAt(int fd, void* into, std::size_t length, std::uint64_t offset) {
    return readAt(fd, into, length, offset) == static_cast<ssize_t>(length);
}
