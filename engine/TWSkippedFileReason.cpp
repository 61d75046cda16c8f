#include "engine/TWSkippedFileReason.h"

#include "platform/TWRegularFileOpen.h"
#include "platform/TWStatSnapshot.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

TWSkippedItem withError(TWSkippedItem item, int error) {
    if (error == ENOENT || error == ENOTDIR) {
        item.reason = TWSkippedItem::Reason::removed;
    } else if (error == 0) {
        item.reason = TWSkippedItem::Reason::changed;
    } else {
        item.reason = TWSkippedItem::Reason::unreadable;
        item.error = error;
    }
    return item;
}

} // namespace

TWSkippedItem skippedItemOfRecordedFile(const TWFileTable& table, TWFolderOpener& folders,
                                        TWFileIndex file, bool fork) {
    TWSkippedItem item;
    item.path = table.filePath(file);
    const TWItemLocation at = folders.locate(file);
    std::optional<TWStatSnapshot> now;
    if (at.directoryFd >= 0) {
        now = TWStatSnapshot::of(at);
    } else {
        // Its folder could not be reached as the one listed: by its path, to tell why.
        now = TWStatSnapshot::of(TWItemLocation::forPath(item.path));
        if (now)
            return withError(std::move(item), 0); // a folder above it moved or was replaced
    }
    if (!now)
        return withError(std::move(item), errno);
    const TWFileRecord& record = table.file(file);
    if (now->identity != table.identity(file))
        return withError(std::move(item), 0);
    if (fork) {
        item.reason = TWSkippedItem::Reason::unreadableFork;
        return item;
    }
    switch (record.kind) {
    case TWItemKind::regularFile: {
        if (!now->isStillRegularFile(table.version(file)))
            return withError(std::move(item), 0);
        errno = 0;
        if (!openRegularFileVersion(at, table.version(file)))
            return withError(std::move(item), errno);
        return withError(std::move(item), EIO);
    }
    case TWItemKind::symbolicLink: {
        // What it leads to could not be told: a folder on the way that may not be searched.
        struct stat end;
        if (::fstatat(at.directoryFd, at.name, &end, 0) != 0 && errno != ENOENT &&
            errno != ENOTDIR && errno != ELOOP)
            return withError(std::move(item), errno);
        return withError(std::move(item), 0);
    }
    case TWItemKind::package:
        item.reason = TWSkippedItem::Reason::unreadableInside;
        return item;
    case TWItemKind::special:
        break;
    }
    return withError(std::move(item), 0);
}
