/*
 * Moves files into one flat files folder. A taken name gets a numeric suffix, each successful move
 * is counted in moves, and any path listed in refused fails with EACCES without being touched.
 * moveToTrash renames by path. moveToTrashAt renames relative to the item's folder descriptor,
 * optionally only if the entry is still as expected.
 */
#include "support/TWFolderTrash.h"

#include "platform/TWCheckedRename.h"
#include "platform/TWFileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

// The mkdir result is ignored, so an existing folder is reused.
TWFolderTrash::TWFolderTrash(std::string filesFolder) : filesFolder_(std::move(filesFolder)) {
    ::mkdir(filesFolder_.c_str(), 0700);
}

TWTrashOutcome TWFolderTrash::moveToTrash(const std::string& absolutePath) {
    TWTrashOutcome outcome;
    if (refused.contains(absolutePath)) {
        outcome.error = EACCES;
        return outcome;
    }
    std::string name = absolutePath.substr(absolutePath.rfind('/') + 1);
    std::string target = filesFolder_ + "/" + name;
    struct stat info {};
    // lstat treats even a dangling link as taken. If "a.txt" exists the target becomes "a.txt.2",
    // then "a.txt.3", and so on.
    for (int n = 2; ::lstat(target.c_str(), &info) == 0; ++n)
        target = filesFolder_ + "/" + name + "." + std::to_string(n);
    if (std::rename(absolutePath.c_str(), target.c_str()) != 0) {
        outcome.error = errno;
        return outcome;
    }
    ++moves;
    outcome.moved = true;
    outcome.newPath = target;
    return outcome;
}

TWTrashOutcome TWFolderTrash::moveToTrashAt(const TWTrashItem& item) {
    TWTrashOutcome outcome;
    if (refused.contains(item.absolutePath)) {
        outcome.error = EACCES;
        return outcome;
    }
    // An O_PATH descriptor, used only as the directory for the *at calls below.
    TWFileDescriptor files(::open(filesFolder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string name = item.name;
    struct stat info {};
    for (int n = 2; ::fstatat(files.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0; ++n)
        name = item.name + "." + std::to_string(n);
    if (item.expected) {
        using Status = TWCheckedRenameOutcome::Status;
        const TWCheckedRenameOutcome renamed =
            renameIfStill(item.folderFd, item.name.c_str(), files.get(), name.c_str(),
                          *item.expected, item.beforeMove);
        // The outcome is marked not-as-expected for every status except renamed and failed. A
        // stranded status also reports where the entry now lies in the files folder.
        if (renamed.status != Status::renamed) {
            outcome.error = renamed.error;
            outcome.notAsExpected = renamed.status != Status::failed;
            if (renamed.status == Status::stranded)
                outcome.strandedPath = filesFolder_ + "/" + name;
            return outcome;
        }
    } else {
        // Runs beforeMove just before the rename, as renameIfStill is also given it.
        if (item.beforeMove)
            item.beforeMove();
        if (int error = renameWithoutReplacing(item.folderFd, item.name.c_str(), files.get(),
                                               name.c_str())) {
            outcome.error = error;
            return outcome;
        }
    }
    ++moves;
    outcome.moved = true;
    outcome.newPath = filesFolder_ + "/" + name;
    return outcome;
}

// The prefix must be followed by '/'. So "/t/files/x" is inside "/t/files", while "/t/files2/x"
// and "/t/files" itself are not.
bool TWFolderTrash::isInsideTrash(const std::string& absolutePath) const {
    return absolutePath.size() > filesFolder_.size() &&
           absolutePath.compare(0, filesFolder_.size(), filesFolder_) == 0 &&
           absolutePath[filesFolder_.size()] == '/';
}
