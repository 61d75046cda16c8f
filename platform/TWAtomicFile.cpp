/*
 * Writes a file under a temporary sibling made by mkostemp, which commit flushes, syncs, closes
 * and renames over the destination, while discard and the destructor close and remove it. open
 * must come before stream and commit, and calling open again first discards any temporary file
 * still open. writeFileWhole wraps this, but writes straight into an existing path that is not a
 * regular file, since a rename would replace such an item instead of writing into it.
 */
#include "platform/TWAtomicFile.h"

#include "platform/TWPathText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

TWAtomicFile::TWAtomicFile(std::string path) : path_(std::move(path)) {}

TWAtomicFile::~TWAtomicFile() {
    discard();
}

int TWAtomicFile::open() {
    discard();
    const TWPathText::Split split = TWPathText::splitPath(path_);
    std::string temporary = TWPathText::join(split.folder, "." + split.name + ".XXXXXX");
    // mkostemp replaces the X's in temporary and opens it exclusively; O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    // A replaced file keeps its own mode; a new one gets what the umask allows.
    struct stat existing {};
    mode_t mode = 0666;
    if (::stat(path_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
    out_ = ::fdopen(fd, "w");
    if (!out_) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    }
    temporary_ = std::move(temporary);
    return 0;
}

int TWAtomicFile::commit() {
    if (!out_)
        return EBADF;
    // errno is cleared so a failure that sets none is reported as EIO.
    errno = 0;
    int error = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_) || ::fsync(::fileno(out_)) != 0)
        error = errno ? errno : EIO;
    if (std::fclose(out_) != 0 && error == 0)
        error = errno ? errno : EIO;
    out_ = nullptr;
    if (error == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary_.c_str()); // the half-written new file, never the old one
    temporary_.clear();
    return error;
}

void TWAtomicFile::discard() {
    if (!out_)
        return;
    std::fclose(out_);
    out_ = nullptr;
    ::unlink(temporary_.c_str());
    temporary_.clear();
}

int writeFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (!out)
            return errno;
        errno = 0;
        const bool written = write(out);
        const int error = written ? 0 : (errno ? errno : EIO);
        // A failed close counts only when the write itself succeeded; otherwise the write's error
        // is returned.
        return std::fclose(out) != 0 && written ? errno : error;
    }
    TWAtomicFile file(path);
    if (const int error = file.open())
        return error;
    errno = 0;
    if (!write(file.stream()))
        return errno ? errno : EIO; // the temporary file goes with `file`
    return file.commit();
}
