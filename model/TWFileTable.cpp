/*
 * Records a search's folders and files as fixed-size records in chunked arrays, with each name
 * copied once into an arena of 1 MiB blocks and each device number replaced by a small index. A
 * folder points at its parent, so a whole path is rebuilt on demand: the parents are walked upward
 * and their names are written backwards from the path's end, whose length pathLength gives in
 * advance. Some folder paths met on the way are cached under a mutex so that later walks stop
 * early. Only the owner thread appends; readers use the const methods.
 */
#include "model/TWFileTable.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace {

// The start folder "/": its entries' paths need no separator of their own.
bool isFileSystemRoot(const TWFolderRecord& record) {
    // A child of this folder is written "/etc", not "//etc", so path lengths and writers leave out
    // its separator.
    return record.parent == kNoIndex && record.nameLength == 1 && record.name[0] == '/';
}

} // namespace

TWFileTable::TWFileTable() = default;

const char* TWFileTable::storeName(std::string_view name) {
    const std::size_t needed = name.size() + 1;
    if (needed > kNameBlock)
        throw std::length_error("name longer than a block of the name arena");
    // nameBlockUsed_ starts at kNameBlock, so the first call allocates. A name that does not fit
    // in the rest of a block starts a new one and leaves that tail unused: no name straddles
    // blocks, and earlier names never move.
    if (nameBlockUsed_ + needed > kNameBlock) {
        nameBlocks_.emplace_back(new char[kNameBlock]);
        nameBlockUsed_ = 0;
    }
    char* at = nameBlocks_.back().get() + nameBlockUsed_;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    nameBlockUsed_ += needed;
    return at;
}

std::uint32_t TWFileTable::deviceIndex(std::uint64_t device) {
    // One-entry cache for runs of records from one device. Testing lastDeviceIndex_ first keeps
    // device 0 from matching before anything is cached.
    if (lastDeviceIndex_ != kNoIndex && device == lastDevice_)
        return lastDeviceIndex_;
    std::uint32_t index = 0;
    // Stops at the first match, or at size() for a new device, which is then appended at exactly
    // that index.
    while (index < devices_.size() && devices_[index] != device)
        ++index;
    if (index == devices_.size()) {
        if (devices_.isFull())
            throw std::length_error("too many devices");
        devices_.emplaceBack(device);
    }
    lastDevice_ = device;
    lastDeviceIndex_ = index;
    return index;
}

TWFolderIndex TWFileTable::addRootFolder(std::string_view absolutePath,
                                         const TWFileIdentity& identity) {
    TWFolderRecord record;
    record.name = storeName(absolutePath);
    record.nameLength = static_cast<std::uint32_t>(absolutePath.size());
    record.pathLength = record.nameLength;
    record.device = deviceIndex(identity.device);
    record.inode = identity.inode;
    folders_.emplaceBack(record);
    return static_cast<TWFolderIndex>(folders_.size() - 1);
}

TWFolderIndex TWFileTable::addFolder(TWFolderIndex parent, std::string_view name,
                                     const TWFileIdentity& identity) {
    const TWFolderRecord& above = folders_[parent];
    // Summed in 64 bits before the check. Parent "/usr" (4) with "lib" gives 4 + 1 + 3 = 8 for
    // "/usr/lib"; parent "/" (1) with "usr" gives 1 + 0 + 3 = 4.
    const std::uint64_t pathLength =
        std::uint64_t{above.pathLength} + (isFileSystemRoot(above) ? 0 : 1) + name.size();
    if (pathLength > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("folder path longer than 4 GiB");
    TWFolderRecord record;
    record.name = storeName(name);
    record.parent = parent;
    record.nameLength = static_cast<std::uint32_t>(name.size());
    record.pathLength = static_cast<std::uint32_t>(pathLength);
    record.device = deviceIndex(identity.device);
    record.inode = identity.inode;
    folders_.emplaceBack(record);
    return static_cast<TWFolderIndex>(folders_.size() - 1);
}

TWFileIndex TWFileTable::addFile(TWFolderIndex folder, std::string_view name,
                                 const TWStatSnapshot& stat, TWItemKind kind) {
    TWFileRecord record;
    record.inode = stat.identity.inode;
    record.size = stat.size;
    record.modifiedSeconds = stat.modified.seconds;
    record.modifiedNanoseconds = stat.modified.nanoseconds;
    record.changedSeconds = stat.changed.seconds;
    record.changedNanoseconds = stat.changed.nanoseconds;
    record.name = storeName(name);
    record.nameLength = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255));
    record.folder = folder;
    record.device = deviceIndex(stat.identity.device);
    record.mode = static_cast<std::uint16_t>(stat.mode);
    record.kind = kind;
    files_.emplaceBack(record);
    return static_cast<TWFileIndex>(files_.size() - 1);
}

std::string_view TWFileTable::fileName(TWFileIndex index) const {
    const TWFileRecord& record = files_[index];
    return {record.name, record.nameLength};
}

std::string_view TWFileTable::folderName(TWFolderIndex index) const {
    const TWFolderRecord& record = folders_[index];
    return {record.name, record.nameLength};
}

namespace {

// A folder whose path is kept once it has been put together: one whose path crosses the next
// multiple of kWaypointSpacing bytes. Every path then ends at most about that many bytes
// below a kept one, whatever the depth, and the kept paths add up to a small share of the
// folders' names.
constexpr std::uint32_t kWaypointSpacing = 512;

bool isWaypoint(const TWFolderRecord& record, const TWFolderRecord* parent) {
    // A start folder is never a waypoint. Parent 500 and child 520 give 500 / 512 = 0 and 520 /
    // 512 = 1, so the child is one; a child of 530 under a parent of 520 is not.
    return parent && parent->pathLength / kWaypointSpacing != record.pathLength / kWaypointSpacing;
}

} // namespace

// The caller must leave pathLength bytes before `end`.
char* TWFileTable::fillFolderPath(char* end, TWFolderIndex index) const {
    TWFolderIndex uncachedWaypoint = kNoIndex;
    for (TWFolderIndex at = index;;) {
        const TWFolderRecord& record = folders_[at];
        const TWFolderRecord* parent =
            record.parent == kNoIndex ? nullptr : &folders_[record.parent];
        if (isWaypoint(record, parent)) {
            // The lock guards only the cache; records and names are read unlocked, since nothing
            // moves once appended.
            std::lock_guard<std::mutex> guard(waypointMutex_);
            if (auto known = waypointPaths_.find(at); known != waypointPaths_.end()) {
                end -= known->second.size();
                std::memcpy(end, known->second.data(), known->second.size());
                break;
            }
            // Only the deepest uncached waypoint is stored by this walk; shallower ones wait for a
            // later walk that meets them first.
            if (uncachedWaypoint == kNoIndex)
                uncachedWaypoint = at;
        }
        end -= record.nameLength;
        std::memcpy(end, record.name, record.nameLength);
        if (!parent)
            break;
        at = record.parent;
        // No separator after "/" itself, matching the length addFolder computed.
        if (!isFileSystemRoot(*parent))
            *--end = '/';
    }
    if (uncachedWaypoint != kNoIndex) {
        // The path now starts at `end`; the waypoint's own path is its first pathLength bytes.
        const std::uint32_t length = folders_[uncachedWaypoint].pathLength;
        std::lock_guard<std::mutex> guard(waypointMutex_);
        // try_emplace keeps any entry another thread stored meanwhile for this folder; both hold
        // the same bytes.
        waypointPaths_.try_emplace(uncachedWaypoint, end, length);
    }
    return end;
}

std::string TWFileTable::folderPath(TWFolderIndex index) const {
    // Because pathLength is exact, filling backward from the string's end finishes at data().
    std::string path(folders_[index].pathLength, '\0');
    fillFolderPath(path.data() + path.size(), index);
    return path;
}

std::string TWFileTable::filePath(TWFileIndex index) const {
    std::string path;
    appendFilePath(index, path);
    return path;
}

void TWFileTable::appendFilePath(TWFileIndex index, std::string& path) const {
    const std::size_t start = path.size();
    // One resize to the exact length, then an in-place write; earlier contents of `path` are kept.
    path.resize(start + filePathLength(index));
    writeFilePath(index, path.data() + start);
}

char* TWFileTable::writeFilePath(TWFileIndex index, char* at) const {
    const TWFileRecord& record = files_[index];
    const TWFolderRecord& folder = folders_[record.folder];
    const std::size_t separator = isFileSystemRoot(folder) ? 0 : 1;
    // The name goes after the folder's bytes and the separator, then the folder path is filled
    // backward to end there. Folder "/usr" (4) and "ls": "/usr" in bytes 0 to 3, '/' at 4, "ls" at
    // 5 and 6, returning at + 7. Under "/", "etc" starts at byte 1 and the end is at + 4.
    std::memcpy(at + folder.pathLength + separator, record.name, record.nameLength);
    if (separator)
        at[folder.pathLength] = '/';
    fillFolderPath(at + folder.pathLength, record.folder);
    return at + folder.pathLength + separator + record.nameLength;
}

std::size_t TWFileTable::filePathLength(TWFileIndex index) const {
    const TWFileRecord& record = files_[index];
    const TWFolderRecord& folder = folders_[record.folder];
    // The same sum as writeFilePath's end, so the two agree.
    return folder.pathLength + (isFileSystemRoot(folder) ? 0 : 1) + record.nameLength;
}

TWFileIdentity TWFileTable::identity(TWFileIndex index) const {
    const TWFileRecord& record = files_[index];
    return {device(record), record.inode};
}

TWFileIdentity TWFileTable::folderIdentity(TWFolderIndex index) const {
    const TWFolderRecord& record = folders_[index];
    return {devices_[record.device], record.inode};
}

TWFileVersion TWFileTable::version(TWFileIndex index) const {
    const TWFileRecord& record = files_[index];
    return {{device(record), record.inode},
            record.size,
            {record.modifiedSeconds, record.modifiedNanoseconds},
            {record.changedSeconds, record.changedNanoseconds}};
}

TWStatSnapshot TWFileTable::seenStat(TWFileIndex index) const {
    const TWFileRecord& record = files_[index];
    TWStatSnapshot stat;
    stat.mode = record.mode;
    stat.size = record.size;
    stat.identity = {device(record), record.inode};
    stat.modified = {record.modifiedSeconds, record.modifiedNanoseconds};
    stat.changed = {record.changedSeconds, record.changedNanoseconds};
    return stat;
}

std::uint64_t TWFileTable::itemSize(TWFileIndex index) const {
    const TWFileRecord& record = files_[index];
    // A package with no total set, like every other kind, gives the record's own size.
    if (record.kind == TWItemKind::package)
        if (auto total = packageTotals_.find(index); total != packageTotals_.end())
            return total->second;
    return record.size;
}
