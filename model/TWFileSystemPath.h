#pragma once

#include "model/TWFileTable.h"
#include "model/TWFolderRoute.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TWRecordedFolder;
class TWTrash;

// Where a node's item is, for system calls: its absolute path when that fits in one call,
// else its folder, opened by name from the start folder down, and its name.
class TWNodeLocation {
public:
    TWItemLocation get() const;
    // Whether the item could be located at all (its folder may be gone).
    bool isValid() const { return !path_.empty() || folder_.isValid(); }

private:
    friend class TWFileSystemPath;
    std::string path_;
    TWFileDescriptor folder_;
    std::string name_;
};

// One file or folder met by a search, identified by its absolute path (raw bytes).
//
// A node is either one of a search's recorded files, kept as an index into the search's file
// table (TWNodeStore makes these: a few dozen bytes each), or made from a whole path with one
// statx that does not follow a final link. Either way it knows what the search saw (device,
// inode, size, times), which later tells whether the file has changed, its directory and link
// flags and its size (a folder's grows to the total below it on the first fileSize() call).
// Every other attribute is asked of the file system when asked.
//
// A node is used by one thread at a time and carries no lock. Nodes compare by identity: two
// nodes for one path are two nodes.
class TWFileSystemPath {
public:
    // A node for `absolutePath`; the item need not exist.
    static std::shared_ptr<TWFileSystemPath> initWithAbsolutePath(std::string absolutePath);
    // A node for file `index` of `table`, which must outlive it (TWNodeStore sees to that).
    TWFileSystemPath(const TWFileTable& table, TWFileIndex index);
    // A node for a folder of a whole-folder group: its size is `totalSize`, the total of
    // everything the search recorded below it, and it is unchanged only while the folder
    // holds exactly what the search recorded there (TWRecordedFolder::isUnchanged).
    static std::shared_ptr<TWFileSystemPath>
    initWithRecordedFolder(std::shared_ptr<const TWRecordedFolder> folder, std::uint64_t totalSize);
    ~TWFileSystemPath();

    TWFileSystemPath(const TWFileSystemPath&) = delete;
    TWFileSystemPath& operator=(const TWFileSystemPath&) = delete;

    // Path methods.
    std::string absolutePath() const;
    // Appends the absolute path to `path`, for printing many through one buffer.
    void appendAbsolutePath(std::string& path) const;
    // The absolute path's length, and the path written at `at` (that many bytes, no NUL;
    // returns the end): for a printer that puts paths straight into its output buffer.
    std::size_t absolutePathLength() const;
    char* writeAbsolutePath(char* at) const;
    // Asks the processor to fetch what the path is made of ahead of its use (a recorded file's
    // record; with `nameToo`, its name, which needs the record fetched before): printing many
    // groups' files, which lie scattered over the table, then waits far less for memory.
    void prefetchAbsolutePath(bool nameToo) const;
    bool hasAbsolutePath(std::string_view path) const;
    std::string lastPathComponent() const;
    std::string fileName() const;      // the last component without its extension
    std::string pathExtension() const; // after the final period; "" when none
    std::string parentPath() const;
    bool isReadable() const;
    bool isVisible() const;
    std::string displayName() const; // the name as UTF-8 text, for people

    // Attribute methods.
    std::uint64_t fileSize();
    bool isDirectory() const { return isDir_; }
    bool isLink() const { return isLink_; }
    bool exists() const; // follows a final link: a dangling link does not exist
    std::optional<TWTimestamp> created() const;
    std::optional<TWTimestamp> modified() const;
    std::string fileHFSTypeCode() const; // "'TEXT'", or "" when the file has none
    std::string fileHFSCreatorCode() const;
    std::uint64_t resourceForkSize() const; // 0 for folders, and when there is none
    std::string sizeString();
    // -1 when this node is larger, 1 when smaller, 0 when equal: ascending order puts the
    // largest first.
    int sizeCompare(TWFileSystemPath& other);

    // What the search saw when it made the node; empty for an item that was missing.
    std::optional<TWStatSnapshot> seenStat() const;
    // Whether the item at the path is still the version the search saw (TWFileVersion) and of
    // the same type and mode; for a whole-folder group's folder, everything below it too.
    bool isUnchangedSinceSeen() const;
    // What the search recorded below a whole-folder group's folder; nothing for other nodes.
    std::shared_ptr<const TWRecordedFolder> recordedFolder() const;

    // Trash methods.
    // Moves the item to the trash unless it is in one already; true when it is there
    // afterwards, and then the node follows it to its new path.
    bool movedToTrash(TWTrash& trash);
    // The item was moved to the trash by someone else (the clean-up core): the node follows it
    // to `newPath`, and stays where it was when that is empty.
    void didMoveToTrash(const std::string& newPath);
    // The item was moved to `newPath` outside any trash (the clean-up core's move to a
    // folder): the node follows it there.
    void didMoveTo(const std::string& newPath);
    bool hasMovedToTrash() const { return movedToTrash_; }
    bool isInTrash(const TWTrash& trash) const;
    // "Trash" for an item in the trash, else the name of the enclosing folder.
    std::string parentPathComponent(const TWTrash& trash) const;

    TWNodeLocation locate() const;
    // How to reach the item's folder again, checked to be the one the search saw: down the
    // search's chain of folders for a recorded file, else by the folder's path.
    TWFolderRoute folderRoute() const;

    // Whether the file lies in one of the search's reference folders: it is grouped like any
    // other, but no keep rule selects it and no action moves or links it. Set by whoever
    // knows the reference folders (the search as it finishes, a loaded results file).
    bool isReference() const { return isReference_; }
    void setReference(bool reference) { isReference_ = reference; }

private:
    TWFileSystemPath() = default;
    struct ByPath {
        std::string absolutePath;
        std::optional<TWStatSnapshot> seen;
        std::shared_ptr<const TWRecordedFolder> recordedFolder;
    };

    const TWFileTable* table_ = nullptr; // a recorded file, until it moves
    TWFileIndex index_ = kNoIndex;
    std::unique_ptr<ByPath> byPath_; // a node made from a path, or one that has moved
    std::uint64_t fileSize_ = 0;
    bool isDir_ = false;
    bool isLink_ = false;
    bool haveSize_ = false;
    bool movedToTrash_ = false;
    bool isReference_ = false;
};

using TWFileSystemPathRef = std::shared_ptr<TWFileSystemPath>;

// The nodes of a search's grouped files, made in one block beside the table they index: each
// node costs its few dozen bytes and no allocation of its own, and every reference to a node
// keeps the block and the table alive.
class TWNodeStore : public std::enable_shared_from_this<TWNodeStore> {
public:
    static std::shared_ptr<TWNodeStore> make(std::shared_ptr<const TWFileTable> table);
    explicit TWNodeStore(std::shared_ptr<const TWFileTable> table);
    ~TWNodeStore();
    TWNodeStore(const TWNodeStore&) = delete;
    TWNodeStore& operator=(const TWNodeStore&) = delete;

    // A new node for file `index` of the table.
    TWFileSystemPathRef nodeFor(TWFileIndex index);

private:
    struct Block;
    std::shared_ptr<const TWFileTable> table_;
    std::unique_ptr<Block> block_;
};
