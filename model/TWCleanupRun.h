#pragma once

#include "model/TWCleanupGroup.h"
#include "platform/TWHardLinkReplacement.h"

#include <cstdint>
#include <functional>
#include <string>

class TWTrash;

// What happened to one member of a group.
struct TWCleanupOutcome {
    enum class Kind {
        kept,    // `member` is the copy the group's files were checked against
        done,    // `member` was acted on (in a dry run: would be)
        skipped, // `member` was left as it was, for `why`
    };
    Kind kind = Kind::skipped;
    const TWCleanupMember* member = nullptr;
    const TWCleanupMember* kept = nullptr; // the kept copy it was checked against, when one was
    TWCleanupSkip why = TWCleanupSkip::none;
    int error = 0;                // errno, where a call failed
    std::string newPath;          // trash: where the item is now
    std::string companionNewPath; // trash: where its AppleDouble companion went
    std::string strandedPath;     // a name left behind that the user should know of: an item
                                  // that moved and could not be put back, or a temporary link
    std::uint64_t bytes = 0;      // done: the member's size
    bool lastLink = false;        // hard link: its inode had no other name, so its space is freed
};

// The one place where clean-up actions act on files, for the command line and the results
// window alike. For each group: plan (planCleanup), then for each member to act on:
//
// 1. its folder is opened again by identity (TWFolderRoute) and held;
// 2. it must still be the version the search saw (a whole folder: hold exactly what was
//    recorded), and a kept copy, held the same way, must still be the version expected and
//    hold the same bytes now (compareItemsAsSeen; for reflink the kernel compares); the kept
//    copy's expected version follows this run's own links to it, so a refused file does not
//    make it look changed to the next; in a group of similar pictures the kept picture must
//    only be still the version the search saw, and links are refused;
// 3. a dry run stops here, after asking whether the folder would let the item move
//    (renameAccessError);
// 4. the act, relative to the held folder: the Trash through moveToTrashAt, hard links through
//    replaceWithHardLink (exchange, check, exchange back), reflinks through shareBlocks, a move
//    to a folder through renameIfStill into the destination folder held by the caller (under
//    the item's name, or "NAME (2).EXT" and so on when that is taken; never across file
//    systems); each checks what it moved and puts it back when it was not the version checked.
//
// A failure is that member's alone: the rest go on. Every outcome goes to `report` as soon as
// it is known, in the group's order. Nothing is ever deleted but what a hard link replaces.
// One thread at a time; the members' routes must stay valid while a group runs.
class TWCleanupRun {
public:
    using Report = std::function<void(const TWCleanupOutcome&)>;
    // Asked between pieces with the bytes compared so far in this run; false cancels.
    using KeepGoing = std::function<bool(std::uint64_t bytesCompared)>;

    struct Hooks {
        // For tests: called with each member just before the act, after its last check.
        std::function<void(const TWCleanupMember&)> beforeAct;
        // For tests: between the two steps of each member's hard link (replaceWithHardLink);
        // an errno fails that link.
        std::function<int(const TWCleanupMember&)> hardLinkBetweenSteps;
    };

    TWCleanupRun(TWCleanupAction action, bool dryRun, TWTrash& trash);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Move to folder: the folder, held open by the caller for the whole run, and its path.
    void setDestination(int folderFd, std::string folderPath) {
        destinationFd_ = folderFd;
        destinationPath_ = std::move(folderPath);
    }

    void run(TWCleanupGroup& group, const Report& report, const KeepGoing& keepGoing = {});

    // The bytes run() compares for these groups at most, for a progress bar.
    static std::uint64_t bytesToCompare(const std::vector<TWCleanupGroup>& groups);

private:
    struct Kept;
    TWCleanupOutcome actOn(TWCleanupMember& member, Kept& kept, const KeepGoing& keepGoing);
    TWCleanupOutcome act(TWCleanupMember& member, int folderFd, const std::string& name,
                         Kept* kept);

    TWCleanupAction action_;
    bool dryRun_;
    TWTrash& trash_;
    Hooks hooks_;
    std::uint64_t bytesCompared_ = 0;
    bool cancelled_ = false;
    bool similarPictures_ = false; // the group being run
    int destinationFd_ = -1;
    std::string destinationPath_;
};
