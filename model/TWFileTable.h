#pragma once

#include "model/TWChunkedArray.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using TWFolderIndex = std::uint32_t;
using TWFileIndex = std::uint32_t;
inline constexpr std::uint32_t kNoIndex = 0xffffffffu;

// What a recorded item was when the walk met it.
enum class TWItemKind : std::uint8_t {
    regularFile,
    symbolicLink,
    package, // a folder taken as one file
    special, // FIFO, socket or device: recorded, never opened
};

// A folder of the table: its name and the folder that holds it, or, for a start folder, its
// whole absolute path and no parent; and the length of its whole path, so that a path is put
// together in one pass. The identity (device as an index into the table's devices, inode)
// tells, when the folder is opened again by name, that it is still the folder the walk listed.
struct TWFolderRecord {
    const char* name = nullptr; // in the table's name arena, followed by a NUL
    TWFolderIndex parent = kNoIndex;
    std::uint32_t nameLength = 0;
    std::uint32_t pathLength = 0;
    std::uint32_t device = 0;
    std::uint64_t inode = 0;
};
static_assert(sizeof(TWFolderRecord) == 32);

// A recorded file in 64 bytes: where it is (folder and name), its version (TWFileVersion,
// with the device as an index into the table's devices) and its mode.
struct TWFileRecord {
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t changedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::uint32_t changedNanoseconds = 0;
    const char* name = nullptr; // in the table's name arena, followed by a NUL
    TWFolderIndex folder = kNoIndex;
    std::uint32_t device = 0;
    std::uint32_t spare = 0; // unused: the record stays at 64 bytes
    std::uint16_t mode = 0;
    std::uint8_t nameLength = 0;
    TWItemKind kind = TWItemKind::regularFile;
};
static_assert(sizeof(TWFileRecord) == 64);

// The folders and files a search has recorded, in flat arrays with the names in one arena of
// bytes: a million files cost about 64 bytes each and their names, with no object, string or
// reference count per file. Whole paths are put together only when asked for.
//
// Threads: one owner appends; other threads may read any record or name appended before the
// owner handed its index over to them through some synchronisation (TWChunkedArray), and
// nothing is ever moved or removed while the table lives.
class TWFileTable {
public:
    TWFileTable();
    TWFileTable(const TWFileTable&) = delete;
    TWFileTable& operator=(const TWFileTable&) = delete;

    // A start folder (or the folder of a start file), by its whole absolute path.
    TWFolderIndex addRootFolder(std::string_view absolutePath, const TWFileIdentity& identity);
    TWFolderIndex addFolder(TWFolderIndex parent, std::string_view name,
                            const TWFileIdentity& identity);
    // `name` is the item's own name (at most 255 bytes, as every Linux file name is).
    TWFileIndex addFile(TWFolderIndex folder, std::string_view name, const TWStatSnapshot& stat,
                        TWItemKind kind);
    // Whether another file (folder) still fits: the table holds up to 2^32 - 1 of each.
    bool canAddFile() const { return files_.size() < kNoIndex && !files_.isFull(); }
    bool canAddFolder() const { return folders_.size() < kNoIndex && !folders_.isFull(); }

    std::size_t fileCount() const { return files_.size(); }
    std::size_t folderCount() const { return folders_.size(); }
    const TWFileRecord& file(TWFileIndex index) const { return files_[index]; }
    TWFileRecord& file(TWFileIndex index) { return files_[index]; }
    const TWFolderRecord& folder(TWFolderIndex index) const { return folders_[index]; }

    // Asks the processor to fetch the file's record (and, with `andName`, its name, which
    // needs the record in hand) ahead of its use: loops over files in group order, which are
    // scattered over the table, hide the memory's latency with it.
    void prefetchFile(TWFileIndex index, bool andName = false) const {
        const TWFileRecord& record = files_[index];
        __builtin_prefetch(&record);
        if (andName)
            __builtin_prefetch(record.name);
    }

    // Followed by a NUL: data() is a C string.
    std::string_view fileName(TWFileIndex index) const;
    std::string_view folderName(TWFolderIndex index) const;
    std::string folderPath(TWFolderIndex index) const;
    std::string filePath(TWFileIndex index) const;
    // Appends the file's whole path to `path`: printing many paths through one buffer
    // allocates nothing per path.
    void appendFilePath(TWFileIndex index, std::string& path) const;
    // The length filePath() would have, without making it.
    std::size_t filePathLength(TWFileIndex index) const;
    // Writes the file's whole path at `at` (filePathLength() bytes, no NUL); returns its end.
    // Lets a printer put paths straight into its output buffer.
    char* writeFilePath(TWFileIndex index, char* at) const;

    // A package (a folder taken as one file) counts with everything below it; the record keeps
    // the folder's own size, which its version compares.
    void setPackageTotal(TWFileIndex index, std::uint64_t total) { packageTotals_[index] = total; }
    // The size a file is keyed and shown with: the record's, or a package's total.
    std::uint64_t itemSize(TWFileIndex index) const;

    std::uint64_t device(const TWFileRecord& record) const { return devices_[record.device]; }
    TWFileIdentity identity(TWFileIndex index) const;
    TWFileIdentity folderIdentity(TWFolderIndex index) const;
    TWFileVersion version(TWFileIndex index) const;
    // What the walk saw, as far as the record keeps it (no owner, link count or birth time).
    TWStatSnapshot seenStat(TWFileIndex index) const;

private:
    const char* storeName(std::string_view name);
    // Writes the folder's whole path so that it ends at `end`; returns where it starts.
    char* fillFolderPath(char* end, TWFolderIndex index) const;
    std::uint32_t deviceIndex(std::uint64_t device);

    // Names never straddle two blocks of the arena, and none is longer than a block (a name
    // is at most 255 bytes; a start folder's path is one argument of a process, at most
    // 128 KiB on Linux). Records point at their names, and blocks never move.
    static constexpr std::size_t kNameBlock = std::size_t{1} << 20;

    TWChunkedArray<TWFileRecord, 16> files_;
    TWChunkedArray<TWFolderRecord, 12, 20> folders_;
    std::vector<std::unique_ptr<char[]>> nameBlocks_; // never read by other threads
    std::size_t nameBlockUsed_ = kNameBlock;
    TWChunkedArray<std::uint64_t, 8, 8> devices_;
    std::unordered_map<TWFileIndex, std::uint64_t> packageTotals_;
    // The paths of some folders, kept as they are first put together, so that a path deep
    // in a tree is not put together from its start folder every time (fillFolderPath).
    mutable std::mutex waypointMutex_;
    mutable std::unordered_map<TWFolderIndex, std::string> waypointPaths_;
    std::uint64_t lastDevice_ = 0;
    std::uint32_t lastDeviceIndex_ = kNoIndex;
};
