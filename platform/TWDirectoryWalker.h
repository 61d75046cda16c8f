#pragma once

#include "platform/TWFolderListing.h"
#include "platform/TWMountTable.h"
#include "platform/TWStatSnapshot.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

// One entry met by a walk, valid only during its visit.
struct TWWalkEntry {
    const TWFolderListing& folder; // the folder that holds the entry, with the tag it was given
    std::string_view name;         // followed by a NUL
    const TWStatSnapshot& stat;
    std::size_t depth; // 1 for the entries of the start folder
    // A visit that enters a folder may set the tag that the folder's listing will carry.
    std::uint32_t& tagIfEntered;
};

// What a visit asks of the walk: pass the entry over, take it (as a file), descend into it (a
// folder), or end the whole walk.
enum class TWWalkAction { skip, take, enter, stop };

struct TWWalkOptions {
    // Read each folder's ".hidden" list for TWFolderListing::isListedHidden.
    bool readHiddenLists = false;
    // Items already met: folders, files with more than one link, and files something is
    // mounted on (a bind-mounted file). An item in this set is not visited again; every
    // folder entered and every such file taken is added. Shared by the walks of one search,
    // so that hard links, bind mounts, cycles and repeated start paths are met once. Nothing
    // when every item is to be visited.
    std::unordered_set<TWFileIdentity>* seenItems = nullptr;
    // The walk never enters a folder on a kernel pseudo file system.
    const TWMountTable* mounts = nullptr;
    // Descriptors of the deepest folders kept open; shallower ones are closed and opened
    // again through ".." on the way back up, so depth is bounded by memory alone.
    std::size_t maxOpenFolders = 48;
    // Examine entries ahead of the visits on a second thread (a search's walk); a short walk,
    // such as a folder's size total, is better off without one.
    bool prefetchAttributes = false;
    // Told, by its listing's tag, of a folder of which the walk could not visit everything:
    // an entry that could not be examined or had been met before, a folder whose visit said
    // enter and that could not be entered or listed, a folder abandoned on the way back up.
    std::function<void(std::uint32_t tag)> missedEntry;
    // Told of each entry left out because it could not be examined, entered or listed, or was
    // replaced since it was examined: the tag of the folder that holds it, its name, and the
    // errno (0 for a replaced entry); with an empty name, of a folder abandoned on the way
    // back up because it moved. Not told of entries gone before they were examined, met
    // before, or on pseudo file systems, nor of the start folder itself.
    std::function<void(std::uint32_t folderTag, std::string_view name, int error)> unreadableEntry;
};

// Walks the tree below a folder depth first, pre-order, entries in listing order, without a
// recursion of its own: a tree 100,000 folders deep is walked to its bottom. The folder
// itself is not visited. Symbolic links are never followed. Returns false when a visit asked
// to stop.
// The start folder's listing carries `rootTag`.
bool walkFolder(const std::string& absolutePath, std::uint32_t rootTag,
                const TWWalkOptions& options,
                const std::function<TWWalkAction(const TWWalkEntry&)>& visit);

// The same for a folder already open (the descriptor stays the caller's).
bool walkOpenFolder(int folderFd, std::uint32_t rootTag, const TWWalkOptions& options,
                    const std::function<TWWalkAction(const TWWalkEntry&)>& visit);

// Whether the walk remembers the item by its identity (TWWalkOptions::seenItems).
bool isRememberedByIdentity(const TWStatSnapshot& stat);

// The size of everything below the folder open as `folderFd`: every item once, links with
// their own size, nothing followed, pseudo file systems left out.
std::uint64_t totalSizeBelow(int folderFd, const TWFileIdentity& folderIdentity);

// Opens a folder for walking or listing: no final link followed, close-on-exec.
int openFolderAt(int directoryFd, const char* name);
