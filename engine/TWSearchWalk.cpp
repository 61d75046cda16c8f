#include "engine/TWSearchWalk.h"

#include "engine/TWStartPaths.h"
#include "platform/TWPathText.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// How many files wait for their filing at most: enough for the memory to answer meanwhile.
constexpr std::size_t kFilingBatch = 16;

TWItemKind kindOf(const TWStatSnapshot& stat) {
    if (stat.isRegularFile())
        return TWItemKind::regularFile;
    if (stat.isSymbolicLink())
        return TWItemKind::symbolicLink;
    if (stat.isDirectory())
        return TWItemKind::package;
    return TWItemKind::special;
}

using TWPathText::parentOf;

// A start path "._NAME" with NAME beside it is NAME's AppleDouble companion, as in a walk.
bool isCompanionOfItemBeside(const std::string& path, std::string_view name,
                             const TWStatSnapshot& stat) {
    if (!stat.isRegularFile() || name.size() <= 2 || !name.starts_with("._"))
        return false;
    const std::string folder = parentOf(path);
    if (folder.empty())
        return false;
    const std::string partner = TWPathText::join(folder, name.substr(2));
    struct stat partnerStat;
    return ::lstat(partner.c_str(), &partnerStat) == 0;
}

} // namespace

TWSearchWalk::TWSearchWalk(const TWSearchSettings& settings, TWFileTable& table, TWKeyMap& keyMap,
                           PeriodicCheck periodicCheck, PartnerFound partnerFound)
    : settings_(settings), filter_(settings), matchKey_(settings), table_(table), keyMap_(keyMap),
      periodicCheck_(std::move(periodicCheck)), partnerFound_(std::move(partnerFound)),
      settle_([this] { fileWaiting(); }), mounts_(TWMountTable::read()) {
    // An excluded folder that does not exist (or is no folder) leaves nothing out.
    for (const std::string& given : settings_.excludedFolders) {
        const std::string folder = standardizeStartPath(given);
        struct stat info;
        if (!folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            excludedFolders_.insert(
                {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    }
}

bool TWSearchWalk::isInExcludedFolder(const std::string& path, bool isDirectory) const {
    if (excludedFolders_.empty())
        return false;
    std::string folder = isDirectory ? path : parentOf(path);
    while (!folder.empty()) {
        struct stat info;
        if (::stat(folder.c_str(), &info) == 0 &&
            excludedFolders_.contains(
                {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}))
            return true;
        if (folder == "/")
            break;
        folder = parentOf(folder);
    }
    return false;
}

void TWSearchWalk::noteStartPaths(const std::vector<TWFileSystemPathRef>& startPaths) {
    // A file given as a start path by way of a linked folder differs by path from the one
    // the walk of that folder meets, and a file with one link is not among the walk's
    // identities: the start files that will be recorded are known by identity from the
    // outset.
    startFiles_.clear();
    for (const TWFileSystemPathRef& start : startPaths) {
        const std::string path = start->absolutePath();
        const std::string name = start->lastPathComponent();
        const auto seen = start->seenStat();
        TWItemView item(path, name, seen);
        bool isDirectory = false;
        if (seen && !seen->isDirectory() && filter_.shouldProcessNode(item, isDirectory) &&
            !isInExcludedFolder(path, false))
            startFiles_.insert(seen->identity);
    }
}

bool TWSearchWalk::keepGoing() {
    if (stopped_)
        return false;
    if (!periodicCheck_(settle_))
        stopped_ = true;
    return !stopped_;
}

void TWSearchWalk::doSweepingFromPath(const TWFileSystemPath& node) {
    if (!keepGoing())
        return;
    const std::string path = node.absolutePath();
    const std::string name = node.lastPathComponent();
    const auto seen = node.seenStat();
    TWItemView item(path, name, seen);
    bool isDirectory = false;
    if (!filter_.shouldProcessNode(item, isDirectory))
        return;
    if (isInExcludedFolder(path, seen && seen->isDirectory()))
        return;
    if (!isDirectory) {
        if (seen && isCompanionOfItemBeside(path, name, *seen))
            return; // part of its file, not a file of its own
        if (seen && ownFiles_.contains(seen->identity))
            return;
        if (seen && !seenItems_.insert(seen->identity).second)
            return; // the same file given twice
        // The file's folder is a start folder of its own in the table, so that the file can
        // be opened again by name from it.
        const std::string parent = parentOf(path);
        struct stat parentStat;
        if (::stat(parent.c_str(), &parentStat) != 0 || !table_.canAddFolder())
            return;
        const TWFileIdentity parentIdentity{static_cast<std::uint64_t>(parentStat.st_dev),
                                            static_cast<std::uint64_t>(parentStat.st_ino)};
        const TWFolderIndex folder = table_.addRootFolder(parent, parentIdentity);
        leftOut(folder); // its other items are not walked
        matchFSPath(item, folder);
        fileWaiting();
        return;
    }
    if (!seen || !seenItems_.insert(seen->identity).second)
        return;
    if (!table_.canAddFolder())
        return;
    const TWFolderIndex root = table_.addRootFolder(path, seen->identity);
    rootFolder_ = path == "/" ? root : kNoIndex;
    TWWalkOptions options;
    options.readHiddenLists = settings_.willIgnoreInvisibles;
    options.seenItems = &seenItems_;
    options.mounts = &mounts_;
    options.prefetchAttributes = true;
    if (incompleteFolder_)
        options.missedEntry = [this](std::uint32_t folder) { incompleteFolder_(folder); };
    if (skippedItem_)
        options.unreadableEntry = [this](std::uint32_t folder, std::string_view name, int error) {
            // Not examined, so only its name tells whether invisibles would leave it out.
            if (!(settings_.willIgnoreInvisibles && name.starts_with('.')))
                noteSkipped(folder, name, error);
        };
    walkFolder(path, root, options, [this](const TWWalkEntry& entry) { return visitEntry(entry); });
    fileWaiting();
}

TWWalkAction TWSearchWalk::visitEntry(const TWWalkEntry& entry) {
    if (!keepGoing())
        return TWWalkAction::stop;
    const TWFolderIndex folder = entry.folder.tag();
    if (!startFiles_.empty() && !entry.stat.isDirectory() &&
        startFiles_.contains(entry.stat.identity))
        return leftOut(folder); // visited as a start path of its own
    if (!ownFiles_.empty() && ownFiles_.contains(entry.stat.identity))
        return leftOut(folder);
    // Checked by folder only: a file costs one test of an empty set or of its kind.
    if (!excludedFolders_.empty() && entry.stat.isDirectory() &&
        excludedFolders_.contains(entry.stat.identity))
        return leftOut(folder);
    // An AppleDouble companion is its file's Finder information and resource fork: it is
    // read as part of that file, never recorded, keyed or shown as a file of its own.
    if (entry.stat.isRegularFile() && entry.folder.isCompanionOfListedEntry(entry.name))
        return TWWalkAction::skip;
    TWItemView item(entry.folder, entry.name, entry.stat, folder == rootFolder_,
                    &attributeSupport_);
    bool isDirectory = false;
    if (!filter_.shouldProcessNode(item, isDirectory)) {
        // Told only of what it would have taken: not of what a filter leaves out anyway.
        if (skippedItem_ && !item.isReadable()) {
            const int error = errno;
            if (filter_.passesAllButReadability(item))
                noteSkipped(folder, entry.name, error);
        }
        return leftOut(folder);
    }
    if (isDirectory) {
        if (!table_.canAddFolder())
            return leftOut(folder);
        entry.tagIfEntered = table_.addFolder(folder, entry.name, entry.stat.identity);
        return TWWalkAction::enter;
    }
    matchFSPath(item, folder);
    return TWWalkAction::take;
}

TWWalkAction TWSearchWalk::leftOut(TWFolderIndex folder) {
    if (incompleteFolder_)
        incompleteFolder_(folder);
    return TWWalkAction::skip;
}

void TWSearchWalk::noteSkipped(TWFolderIndex folder, std::string_view name, int error) {
    if (!skippedItem_)
        return;
    TWSkippedItem item;
    item.path = TWPathText::join(table_.folderPath(folder), name);
    if (error == 0)
        item.reason = TWSkippedItem::Reason::changed;
    else if (error == ENOENT)
        item.reason = TWSkippedItem::Reason::removed; // examined, then gone before it was entered
    else
        item.error = error;
    skippedItem_(std::move(item));
}

void TWSearchWalk::matchFSPath(const TWItemView& item, TWFolderIndex folder) {
    matchKey_.allocedKeyForPath(item, key_);
    if (key_.empty() || !table_.canAddFile()) {
        leftOut(folder);
        return;
    }
    const TWStatSnapshot& stat = *item.stat();
    const TWItemKind kind = kindOf(stat);
    const TWFileIndex file = table_.addFile(folder, item.name(), stat, kind);
    if (kind == TWItemKind::package)
        table_.setPackageTotal(file, item.fileSize());
    const std::uint64_t hash = TWKeyMap::hashOf(key_);
    keyMap_.prefetchSlot(hash);
    waiting_.push_back({file, hash, static_cast<std::uint32_t>(waitingKeys_.size()),
                        static_cast<std::uint32_t>(key_.size())});
    waitingKeys_ += key_;
    if (waiting_.size() >= kFilingBatch)
        fileWaiting();
}

void TWSearchWalk::fileWaiting() {
    for (const WaitingFiling& waiting : waiting_) {
        const std::string_view key(waitingKeys_.data() + waiting.keyStart, waiting.keyLength);
        const TWKeyMap::Filing filing = keyMap_.file(key, waiting.hash, waiting.file, table_);
        if (!partnerFound_ || filing.outcome == TWKeyMap::Filing::Outcome::first)
            continue;
        if (filing.outcome == TWKeyMap::Filing::Outcome::madeGroup)
            partnerFound_(filing.partner);
        partnerFound_(waiting.file);
    }
    waiting_.clear();
    waitingKeys_.clear();
}
