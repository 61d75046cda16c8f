#pragma once

#include "engine/TWKeyMap.h"
#include "engine/TWMatchKey.h"
#include "engine/TWSearchFilter.h"
#include "engine/TWSkippedItem.h"
#include "model/TWFileSystemPath.h"
#include "model/TWFileTable.h"
#include "platform/TWDirectoryWalker.h"
#include "platform/TWMountTable.h"
#include "platform/TWUserAttributeSupport.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// The walk of a search: every start tree depth first, each item filtered, each folder to be
// entered added to the file table and entered, each file to be recorded keyed, added to the
// table and filed in the key map. A file is never met twice: folders, files with several
// links and bind-mounted files are remembered by device and inode, and a start file is known
// by its identity before the walk begins. An AppleDouble companion "._NAME" with NAME beside
// it is part of NAME (its Finder information and resource fork), never a file of its own.
// An excluded folder (TWSearchSettings::excludedFolders) is known by its identity, taken when
// the walk is made; it is never entered, wherever it is met, and a start path inside one
// yields nothing. Leaving it out is the user's choice, not a skipped item.
//
// Runs on the search's worker thread. Between visits it asks `periodicCheck` (the search's
// pacing and stop flag); once that says stop, every later visit returns at once and the walk
// unwinds. Files are filed in the key map a few at a time, in the order they were met; the
// check calls the `settle` it is handed before it reads the key map's figures, which files
// what waits.
class TWSearchWalk {
public:
    using PeriodicCheck = std::function<bool(const std::function<void()>& settle)>;
    // Told of each file as soon as it has a partner under its key (the head prefetch).
    using PartnerFound = std::function<void(TWFileIndex)>;

    TWSearchWalk(const TWSearchSettings& settings, TWFileTable& table, TWKeyMap& keyMap,
                 PeriodicCheck periodicCheck, PartnerFound partnerFound);

    // Told of each recorded folder of which the walk left something out (a filter, an item
    // met before, one that could not be examined or entered), for whole-folder groups.
    using IncompleteFolder = std::function<void(TWFolderIndex)>;
    void setIncompleteFolder(IncompleteFolder incompleteFolder) {
        incompleteFolder_ = std::move(incompleteFolder);
    }

    // Told of each item below a start folder that is left out because it cannot be read or
    // changed while the walk went on (TWSkippedItem).
    using SkippedItem = std::function<void(TWSkippedItem)>;
    void setSkippedItem(SkippedItem skippedItem) { skippedItem_ = std::move(skippedItem); }

    // Files the search writes itself (its index): never recorded.
    void setOwnFiles(const std::vector<TWFileIdentity>& files) {
        ownFiles_ = std::unordered_set<TWFileIdentity>(files.begin(), files.end());
    }

    // Called once with all start nodes before any is walked.
    void noteStartPaths(const std::vector<TWFileSystemPathRef>& startPaths);
    // Visits one start node: filter, then enter it or record it.
    void doSweepingFromPath(const TWFileSystemPath& node);
    bool wasStopped() const { return stopped_; }

private:
    TWWalkAction visitEntry(const TWWalkEntry& entry);
    TWWalkAction leftOut(TWFolderIndex folder);
    void noteSkipped(TWFolderIndex folder, std::string_view name, int error);
    // Keys the item, and records and files it when it has a key.
    void matchFSPath(const TWItemView& item, TWFolderIndex folder);
    // Files the recorded files whose filing waits, in the order they were recorded.
    void fileWaiting();
    bool keepGoing();
    // Whether the start path is an excluded folder or lies inside one (its folders checked
    // up to the root, once per start path).
    bool isInExcludedFolder(const std::string& path, bool isDirectory) const;

    const TWSearchSettings& settings_;
    TWSearchFilter filter_;
    TWMatchKey matchKey_;
    TWFileTable& table_;
    TWKeyMap& keyMap_;
    PeriodicCheck periodicCheck_;
    PartnerFound partnerFound_;
    std::function<void()> settle_; // handed to the periodic check: files what waits
    IncompleteFolder incompleteFolder_;
    SkippedItem skippedItem_;
    std::string key_; // reused for every file: no allocation per file
    // Files recorded and keyed but not filed yet: they are filed a few at a time, in the order
    // they were met, each key's slot in the key map fetched while the next files are examined.
    struct WaitingFiling {
        TWFileIndex file;
        std::uint64_t hash;
        std::uint32_t keyStart;
        std::uint32_t keyLength;
    };
    std::vector<WaitingFiling> waiting_;
    std::string waitingKeys_;
    bool stopped_ = false;
    std::unordered_set<TWFileIdentity> seenItems_;
    std::unordered_set<TWFileIdentity> startFiles_; // start paths that are no folders
    std::unordered_set<TWFileIdentity> ownFiles_;
    std::unordered_set<TWFileIdentity> excludedFolders_;
    TWMountTable mounts_;
    TWUserAttributeSupport attributeSupport_;
    TWFolderIndex rootFolder_ = kNoIndex; // the folder "/", when a walk starts there
};
