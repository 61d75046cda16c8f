#pragma once

#include "model/TWFolderRoute.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TWFileSystemPath;
class TWRecordedFolder;
class TWTrash;

// What a clean-up does with the files that do not stay.
enum class TWCleanupAction {
    trash,        // move them to the Trash
    hardLink,     // replace each with a hard link to its kept copy
    reflink,      // let each share its kept copy's blocks
    moveToFolder, // move them into a folder the user chose, on their own file system: nothing
                  // is lost, so no copy needs to stay and nothing is compared
};

// One member of a duplicate group as the clean-up sees it: a value, made on the thread that
// owns the nodes and then usable on any thread.
struct TWCleanupMember {
    std::string path;                   // absolute, as the search saw it (raw bytes)
    std::optional<TWStatSnapshot> seen; // what the search saw; nothing: never acted on or kept
    TWFolderRoute folder;               // the item's folder, reached again by identity
    // A whole folder of a whole-folder group: what the search recorded below it.
    std::shared_ptr<const TWRecordedFolder> recordedFolder;
    std::uint64_t size = 0;    // what acting on it frees (a whole folder's total)
    bool isReference = false;  // in a reference folder: never acted on
    const void* tag = nullptr; // the caller's (its node), handed back in outcomes

    // The last component of the path: the item's name in its folder.
    std::string name() const;
    // The member for a node of a search or of a results file, tagged with the node. On the
    // node's thread; the node (and the search's table behind it) must outlive the member.
    static TWCleanupMember of(TWFileSystemPath& node);
};

// One duplicate group to clean up: the members to act on and the copies that stay. Any member
// of `staying` that is still what the search saw and is the same now as a member of `acting`
// may serve as its kept copy; they are tried in order, so the copy the keep rules chose comes
// first.
struct TWCleanupGroup {
    std::vector<TWCleanupMember> acting;
    std::vector<TWCleanupMember> staying;
    // Trash only: the user chose to move every copy of this group (the results window asks
    // first), so there is nothing that stays to compare with.
    bool everyCopyConfirmed = false;
    // A group of similar pictures: no copies, so never linked, and moved to the Trash only
    // while a picture the user chose to keep stays (never every copy) and is still exactly the
    // version the search saw; its bytes are not compared, they differ.
    bool similarPictures = false;
};

// Why a member is not acted on. Front ends put these into words.
enum class TWCleanupSkip {
    none,
    listedTwice,     // the same file (by device and inode, or by folder and name) as an
                     // earlier member to act on
    isStayingCopy,   // the same file as a copy that stays
    insideTrash,     // it is inside a Trash already
    notRegular,      // links act only on regular files
    keptIsReference, // hard links: the only copy that stays is in a reference folder
    noCopyStays,     // no copy outside every Trash would stay
    notCopies,       // similar pictures: not copies, so never linked
    fileChanged,     // it is gone, or no longer the version the search saw
    folderChanged,   // its folder is gone, or no longer the folder the search saw
    keptChanged,     // no copy that stays is still the version the search saw
    different,       // its bytes differ from those of its kept copy now
    unreadable,      // it or its kept copy could not be read to the end
    crossDevice,     // a link cannot reach its kept copy's file system
    noBlockSharing,  // reflink: the file system cannot share blocks
    noExchange,      // hard link: the file system cannot exchange names atomically
    inDestination,   // move to folder: it is in that folder already
    stranded,        // something else was at its name when it moved, and could not be put back
    failed,          // the act failed (`error`)
    cancelled,
};

// The first stage of a clean-up: which members of a group may be acted on and which may
// serve as the kept copy. Members are distinct by identity (device and inode as the search saw
// them) and by place (folder identity and name): a member named twice, however spelt, or
// another name of a copy that stays, is never acted on. No copy inside a Trash (files/ or
// elsewhere in it, home or top-level) serves as a kept copy, and none is acted on. Links take
// only regular files, and a hard link never makes a reference file share its inode with a
// file outside the reference folder (a later edit through that name would change the
// reference file). When no copy may stay, nothing is acted on unless every copy was
// confirmed (trash only). May open the members' folders to learn their identity.
struct TWCleanupPlan {
    std::vector<std::size_t> acting;  // indexes into group.acting, in order
    std::vector<std::size_t> staying; // indexes into group.staying that may be kept, in order
    struct Skip {
        std::size_t acting; // index into group.acting
        TWCleanupSkip why;
    };
    std::vector<Skip> skipped;
};
TWCleanupPlan planCleanup(TWCleanupGroup& group, TWCleanupAction action, const TWTrash& trash);
