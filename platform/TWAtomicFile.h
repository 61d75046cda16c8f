#pragma once

#include <cstdio>
#include <functional>
#include <string>

// A file written under a temporary name beside its destination (".NAME.XXXXXX" in the same
// folder, so the rename stays on one file system) and given the destination's name only once
// it is complete and on disk: nobody ever sees half of it, and a write that fails or is given
// up leaves the earlier file as it was. The new file has the mode of the file it replaces, or
// the mode the umask allows for a new one.
class TWAtomicFile {
public:
    explicit TWAtomicFile(std::string path);
    TWAtomicFile(const TWAtomicFile&) = delete;
    TWAtomicFile& operator=(const TWAtomicFile&) = delete;
    // Removes the temporary file unless commit() has given it its name.
    ~TWAtomicFile();

    // Makes the temporary file; 0, or the errno that kept it from being made.
    int open();
    // Where to write, after a successful open().
    std::FILE* stream() const { return out_; }
    const std::string& temporaryPath() const { return temporary_; }

    // Flushes, syncs and closes the temporary file and renames it to the destination; 0, or
    // the errno of the step that failed (the temporary file is then removed).
    int commit();
    // Closes and removes the temporary file; the destination stays as it was.
    void discard();

private:
    std::string path_;
    std::string temporary_;
    std::FILE* out_ = nullptr;
};

// Writes a whole file at `path` with `write` (false: writing failed, errno says why): a
// regular file, or a new one, through a TWAtomicFile, so whatever was there is replaced whole
// or not at all; something other than a regular file (a FIFO, /dev/stdout) is written straight
// into. 0, or the errno of the failure.
int writeFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& write);
