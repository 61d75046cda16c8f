#include "support/TWFolderTrash.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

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

bool TWFolderTrash::isInsideTrash(const std::string& absolutePath) const {
    return absolutePath.size() > filesFolder_.size() &&
           absolutePath.compare(0, filesFolder_.size(), filesFolder_) == 0 &&
           absolutePath[filesFolder_.size()] == '/';
}
