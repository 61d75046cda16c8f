/*
 * A node names one file system item in one of two forms: an index into a shared file table, whose
 * path, name, size and stat the table supplies, or, once byPath_ is set, an absolute path of its
 * own. A node gets that path when it is built from a path or a recorded folder, or after it is
 * moved. Every path query branches on byPath_. locate() turns either form into a folder descriptor
 * and name pair, opening the parent folder when the path is too long, and most metadata reads go
 * through it. TWNodeStore hands out table nodes kept in its own deque, each reference sharing
 * ownership of the store.
 */
#include "model/TWFileSystemPath.h"

#include "model/TWFolderOpener.h"
#include "model/TWFolderTree.h"
#include "model/TWSizeText.h"
#include "platform/TWDirectoryWalker.h"
#include "platform/TWDisplayText.h"
#include "platform/TWFinderInfo.h"
#include "platform/TWHiddenFileList.h"
#include "platform/TWMacMetadata.h"
#include "platform/TWPathText.h"
#include "platform/TWReadAccess.h"
#include "platform/TWTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <deque>

namespace {

using TWPathText::lastName;
using TWPathText::parentOf;

// The position of the period that starts the extension; npos when there is none. A leading
// period makes a hidden name, not an extension.
std::size_t extensionPeriod(std::string_view name) {
    // "archive.tar.gz" gives 11, so the extension is "gz" and the name "archive.tar". ".profile"
    // gives 0, turned into npos, so the whole name is the file name. "a." gives an empty extension
    // and the name "a".
    std::size_t period = name.rfind('.');
    return period == 0 ? std::string_view::npos : period;
}

} // namespace

TWItemLocation TWNodeLocation::get() const {
    // Short paths go whole, relative to AT_FDCWD. Long ones use the opened folder with the last
    // name; -1 stands in when that folder could not be opened, so the following *at call fails.
    if (!path_.empty())
        return {AT_FDCWD, path_.c_str()};
    return {folder_.isValid() ? folder_.get() : -1, name_.c_str()};
}

std::shared_ptr<TWFileSystemPath> TWFileSystemPath::initWithAbsolutePath(std::string absolutePath) {
    std::shared_ptr<TWFileSystemPath> node(new TWFileSystemPath());
    node->byPath_ = std::make_unique<ByPath>();
    node->byPath_->absolutePath = std::move(absolutePath);
    // The stat is taken once, at creation, and kept as the seen state. A missing item leaves seen
    // empty and counts as neither folder nor link, with size 0.
    auto stat = TWStatSnapshot::of(node->locate().get());
    node->byPath_->seen = stat;
    node->isDir_ = stat && stat->isDirectory();
    node->isLink_ = stat && stat->isSymbolicLink();
    node->fileSize_ = stat ? stat->size : 0;
    return node;
}

std::shared_ptr<TWFileSystemPath>
TWFileSystemPath::initWithRecordedFolder(std::shared_ptr<const TWRecordedFolder> folder,
                                         std::uint64_t totalSize) {
    std::shared_ptr<TWFileSystemPath> node = initWithAbsolutePath(folder->path());
    // A folder that is no longer the one recorded is seen as missing: nothing acts on it.
    if (!node->byPath_->seen || node->byPath_->seen->identity != folder->identity())
        node->byPath_->seen.reset();
    // The recorded total replaces the stat size, and haveSize_ keeps fileSize() from walking the
    // folder.
    node->byPath_->recordedFolder = std::move(folder);
    node->fileSize_ = totalSize;
    node->haveSize_ = true;
    return node;
}

std::shared_ptr<const TWRecordedFolder> TWFileSystemPath::recordedFolder() const {
    return byPath_ ? byPath_->recordedFolder : nullptr;
}

TWFileSystemPath::TWFileSystemPath(const TWFileTable& table, TWFileIndex index)
    : table_(&table), index_(index) {
    const TWFileRecord& record = table.file(index);
    // Only a package counts as a folder here, so resourceForkSize() returns 0 for it. The table's
    // item size is final, since haveSize_ is set.
    isDir_ = record.kind == TWItemKind::package;
    isLink_ = record.kind == TWItemKind::symbolicLink;
    fileSize_ = table.itemSize(index);
    haveSize_ = true;
}

TWFileSystemPath::~TWFileSystemPath() = default;

std::string TWFileSystemPath::absolutePath() const {
    return byPath_ ? byPath_->absolutePath : table_->filePath(index_);
}

void TWFileSystemPath::appendAbsolutePath(std::string& path) const {
    if (byPath_)
        path += byPath_->absolutePath;
    else
        table_->appendFilePath(index_, path);
}

std::size_t TWFileSystemPath::absolutePathLength() const {
    return byPath_ ? byPath_->absolutePath.size() : table_->filePathLength(index_);
}

char* TWFileSystemPath::writeAbsolutePath(char* at) const {
    if (!byPath_)
        return table_->writeFilePath(index_, at);
    const std::string& path = byPath_->absolutePath;
    std::memcpy(at, path.data(), path.size());
    return at + path.size();
}

void TWFileSystemPath::prefetchAbsolutePath(bool nameToo) const {
    if (!byPath_)
        table_->prefetchFile(index_, nameToo);
}

bool TWFileSystemPath::hasAbsolutePath(std::string_view path) const {
    if (byPath_)
        return byPath_->absolutePath == path;
    // The name and the length first, so that comparing many nodes makes few whole paths.
    const std::string_view name = table_->fileName(index_);
    if (!path.ends_with(name) || table_->filePathLength(index_) != path.size())
        return false;
    return absolutePath() == path;
}

std::string TWFileSystemPath::lastPathComponent() const {
    return byPath_ ? lastName(byPath_->absolutePath) : std::string(table_->fileName(index_));
}

std::string TWFileSystemPath::fileName() const {
    const std::string name = lastPathComponent();
    std::size_t period = extensionPeriod(name);
    return period == std::string::npos ? name : name.substr(0, period);
}

std::string TWFileSystemPath::pathExtension() const {
    const std::string name = lastPathComponent();
    std::size_t period = extensionPeriod(name);
    return period == std::string::npos ? std::string() : name.substr(period + 1);
}

std::string TWFileSystemPath::parentPath() const {
    if (!byPath_)
        return table_->folderPath(table_->file(index_).folder);
    return parentOf(byPath_->absolutePath);
}

TWNodeLocation TWFileSystemPath::locate() const {
    TWNodeLocation location;
    std::string path = absolutePath();
    // PATH_MAX includes the terminating null, so PATH_MAX - 1 bytes is the longest path passed in
    // one piece.
    if (path.size() < PATH_MAX) {
        location.path_ = std::move(path);
        return location;
    }
    // Too long for one call: through the folder, opened by name from the start folder down.
    if (!byPath_) {
        TWFolderOpener opener(*table_, 2);
        const int folder = opener.open(table_->file(index_).folder);
        if (folder >= 0)
            location.folder_.reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
        // On a failed open, folder_ stays invalid and get() yields -1 with this name.
        location.name_ = std::string(table_->fileName(index_));
    } else {
        location.folder_ = openFolderByPath(parentOf(path));
        location.name_ = lastName(path);
    }
    return location;
}

TWFolderRoute TWFileSystemPath::folderRoute() const {
    if (!byPath_)
        return TWFolderRoute(*table_, table_->file(index_).folder);
    return TWFolderRoute(parentOf(byPath_->absolutePath));
}

bool TWFileSystemPath::isReadable() const {
    return isReadableItem(locate().get(), nullptr);
}

bool TWFileSystemPath::isVisible() const {
    const std::string name = lastPathComponent();
    // Three checks in turn: a leading period, the parent folder's hidden-file list, and the Finder
    // info's invisible flag. "/" has no parent, so its list is not read.
    if (!name.empty() && name[0] == '.')
        return false;
    const std::string path = absolutePath();
    if (path != "/") {
        TWFileDescriptor folder(openFolderAt(AT_FDCWD, parentPath().c_str()));
        if (folder && TWHiddenFileList::readFromFolder(folder.get()).contains(name))
            return false;
    }
    auto info = TWMacMetadata::readFinderInfo(locate().get());
    return !(info && info->isInvisible());
}

std::string TWFileSystemPath::displayName() const {
    return displayTextForBytes(lastPathComponent());
}

std::uint64_t TWFileSystemPath::fileSize() {
    if (haveSize_)
        return fileSize_;
    // Set before the walk, so a failed open or a missing stat leaves the size at the stat value
    // and is not retried.
    haveSize_ = true;
    if (!isDir_)
        return fileSize_;
    const TWNodeLocation where = locate();
    const TWItemLocation item = where.get();
    TWFileDescriptor folder(openFolderAt(item.directoryFd, item.name));
    auto seen = seenStat();
    // Both the opened folder and a seen stat are needed for the walk; otherwise the size stays as
    // recorded at creation.
    if (folder && seen)
        fileSize_ += totalSizeBelow(folder.get(), seen->identity);
    return fileSize_;
}

bool TWFileSystemPath::exists() const {
    struct stat info;
    const TWNodeLocation where = locate();
    const TWItemLocation item = where.get();
    // Flags 0 follows a symbolic link, so a link whose target is gone reports false.
    return ::fstatat(item.directoryFd, item.name, &info, 0) == 0;
}

std::optional<TWTimestamp> TWFileSystemPath::created() const {
    auto stat = TWStatSnapshot::of(locate().get());
    return stat ? stat->created : std::nullopt;
}

std::optional<TWTimestamp> TWFileSystemPath::modified() const {
    auto stat = TWStatSnapshot::of(locate().get());
    if (!stat)
        return std::nullopt;
    return stat->modified;
}

std::string TWFileSystemPath::fileHFSTypeCode() const {
    auto info = TWMacMetadata::readFinderInfo(locate().get());
    return info ? fourCharCodeText(info->typeCode) : std::string();
}

std::string TWFileSystemPath::fileHFSCreatorCode() const {
    auto info = TWMacMetadata::readFinderInfo(locate().get());
    return info ? fourCharCodeText(info->creatorCode) : std::string();
}

std::uint64_t TWFileSystemPath::resourceForkSize() const {
    if (isDir_)
        return 0;
    return TWMacMetadata::resourceForkSize(locate().get());
}

std::string TWFileSystemPath::sizeString() {
    return stringForFileSize(fileSize());
}

int TWFileSystemPath::sizeCompare(TWFileSystemPath& other) {
    std::uint64_t mine = fileSize();
    std::uint64_t theirs = other.fileSize();
    if (mine > theirs)
        return -1;
    return mine < theirs ? 1 : 0;
}

std::optional<TWStatSnapshot> TWFileSystemPath::seenStat() const {
    if (byPath_)
        return byPath_->seen;
    return table_->seenStat(index_);
}

bool TWFileSystemPath::isUnchangedSinceSeen() const {
    auto seen = seenStat();
    if (!seen)
        return false;
    // A recorded folder must also be unchanged below its path. After a move to the trash, only the
    // stat comparison below is made.
    if (byPath_ && byPath_->recordedFolder && !movedToTrash_ &&
        !byPath_->recordedFolder->isUnchanged(byPath_->absolutePath))
        return false;
    auto now = TWStatSnapshot::of(locate().get());
    return now && now->isStillAsSeen(*seen);
}

bool TWFileSystemPath::movedToTrash(TWTrash& trash) {
    // An item already in a trash is only marked as moved; nothing is moved.
    if (isInTrash(trash)) {
        movedToTrash_ = true;
        return true;
    }
    TWTrashOutcome outcome = trash.moveToTrash(absolutePath());
    // On a failed move, the node keeps its location and is not marked.
    if (outcome.moved)
        didMoveToTrash(outcome.newPath);
    return outcome.moved;
}

void TWFileSystemPath::didMoveToTrash(const std::string& newPath) {
    movedToTrash_ = true;
    // An empty new path leaves the node at its former location, although it is marked as moved.
    if (!newPath.empty())
        didMoveTo(newPath);
}

void TWFileSystemPath::didMoveTo(const std::string& newPath) {
    auto moved = std::make_unique<ByPath>();
    moved->absolutePath = newPath;
    // The seen stat and the recorded folder carry over, so later checks compare against the state
    // seen before the move. For a table node, the table's stat is copied into the node.
    moved->seen = seenStat();
    moved->recordedFolder = recordedFolder();
    byPath_ = std::move(moved);
}

bool TWFileSystemPath::isInTrash(const TWTrash& trash) const {
    if (movedToTrash_)
        return true;
    // A ".Trash" folder anywhere above the item counts, as does a freedesktop trash.
    const std::string parent = parentPath();
    // Any ".Trash" component of the parent path counts, at any depth.
    for (std::string_view component : TWPathText::componentsOf(parent))
        if (component == ".Trash")
            return true;
    return trash.isInsideTrash(absolutePath());
}

std::string TWFileSystemPath::parentPathComponent(const TWTrash& trash) const {
    // "Trash" replaces the folder's own name for any item found in a trash.
    if (isInTrash(trash))
        return "Trash";
    return lastName(parentPath());
}

// ---- The store of a search's nodes ----

struct TWNodeStore::Block {
    // A deque keeps its elements' addresses when adding at the back, so node pointers handed out
    // earlier stay valid as the store grows.
    std::deque<TWFileSystemPath> nodes;
};

std::shared_ptr<TWNodeStore> TWNodeStore::make(std::shared_ptr<const TWFileTable> table) {
    return std::make_shared<TWNodeStore>(std::move(table));
}

TWNodeStore::TWNodeStore(std::shared_ptr<const TWFileTable> table)
    : table_(std::move(table)), block_(std::make_unique<Block>()) {}

TWNodeStore::~TWNodeStore() = default;

TWFileSystemPathRef TWNodeStore::nodeFor(TWFileIndex index) {
    TWFileSystemPath& node = block_->nodes.emplace_back(*table_, index);
    // The aliasing constructor points at the node but shares ownership of the store, so the store,
    // its table and every node live as long as any node reference does. This needs the store to be
    // owned by a shared_ptr, which make() provides.
    return TWFileSystemPathRef(shared_from_this(), &node);
}
