/*
 * Carries out one clean-up action on the acting members of each group, one member at a time, and
 * reports each outcome as soon as it is decided. run() turns planCleanup's result into a skip
 * reason for each member. For each remaining member, actOn reopens the member's folder, checks the
 * item against the search's snapshot and, where the plan keeps copies, against a kept copy. That
 * kept copy is tracked by Kept, which walks the plan's staying candidates and moves to the next
 * one when a copy changes. act then trashes, links, reflinks or moves the item relative to the
 * held folder. bytesCompared_ and cancelled_ live as long as the TWCleanupRun, so progress and
 * cancellation carry across groups, while similarPictures_ is reset at the start of each run().
 */
#include "model/TWCleanupRun.h"

#include "model/TWFolderTree.h"
#include "model/TWItemComparison.h"
#include "platform/TWBlockSharing.h"
#include "platform/TWCheckedRename.h"
#include "platform/TWPathText.h"
#include "platform/TWRenameAccess.h"
#include "platform/TWTrash.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace {

using Kind = TWCleanupOutcome::Kind;
using Skip = TWCleanupSkip;

// The outcome stores the member's address, so the member must outlive whatever keeps the report;
// an error of 0 means no errno applies.
TWCleanupOutcome skipped(const TWCleanupMember& member, Skip why, int error = 0) {
    TWCleanupOutcome outcome;
    outcome.kind = Kind::skipped;
    outcome.member = &member;
    outcome.why = why;
    outcome.error = error;
    return outcome;
}

// Still the item the search saw, looked at through its held folder now.
bool isStillAt(TWItemLocation where, const TWCleanupMember& member,
               const TWStatSnapshot& expected) {
    // False when the item can no longer be stat'ed through the held folder, when it differs from
    // the expected snapshot, or, for a member with a recorded folder, when that folder's recorded
    // state no longer holds.
    auto now = TWStatSnapshot::of(where);
    return now && now->isStillAsSeen(expected) &&
           (!member.recordedFolder || member.recordedFolder->isUnchangedAt(where));
}

// "NAME (N).EXT" for the name "NAME.EXT" (a leading dot starts no extension).
std::string numberedName(const std::string& name, int number) {
    const std::size_t dot = name.rfind('.');
    // Examples: "photo.jpg" with 2 gives "photo (2).jpg"; "a.tar.gz" splits at the last dot,
    // giving "a.tar (2).gz"; ".profile" and "README" have no extension and give ".profile (2)" and
    // "README (2)".
    const std::size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + " (" + std::to_string(number) + ")" + name.substr(split);
}

// Free names tried in the destination folder before giving up.
constexpr int kMoveNameAttempts = 1000;

} // namespace

// The copy the group's files are checked against: a staying member, its folder held, and the
// version now expected of it.
struct TWCleanupRun::Kept {
    TWCleanupGroup& group;
    // Indices into group.staying, in the plan's order.
    const std::vector<std::size_t>& candidates;
    // Only ever grows, so a candidate passed over is never tried again; next > 0 with no member
    // tells actOn that candidates existed but none is usable now.
    std::size_t next = 0;
    TWCleanupMember* member = nullptr;
    // Held open for as long as this candidate serves, so location() reaches the same folder even
    // if its path changes.
    TWFileDescriptor folder;
    std::string name;
    // Starts as the candidate's search snapshot; act updates its changed time after a hard link
    // touches the kept inode.
    TWStatSnapshot expected;

    TWItemLocation location() const { return {folder.get(), name.c_str()}; }

    // Takes the next candidate that is still what the search saw; false when none is.
    bool advance() {
        // Cleared first, so a false return leaves no kept copy behind and callers see nullptr.
        member = nullptr;
        while (next < candidates.size()) {
            TWCleanupMember& candidate = group.staying[candidates[next++]];
            TWFileDescriptor fd = candidate.folder.open();
            // A candidate whose folder can no longer be opened is passed over silently, like one
            // that changed.
            if (!fd)
                continue;
            std::string candidateName = candidate.name();
            if (!isStillAt({fd.get(), candidateName.c_str()}, candidate, *candidate.seen))
                continue;
            member = &candidate;
            folder = std::move(fd);
            name = std::move(candidateName);
            expected = *candidate.seen;
            return true;
        }
        return false;
    }
};

// The trash is held by reference and must outlive the run.
TWCleanupRun::TWCleanupRun(TWCleanupAction action, bool dryRun, TWTrash& trash)
    : action_(action), dryRun_(dryRun), trash_(trash) {}

std::uint64_t TWCleanupRun::bytesToCompare(const std::vector<TWCleanupGroup>& groups) {
    // Sums the size of every acting member, whether it will be compared, skipped or reflinked,
    // which matches what run() adds to bytesCompared_ for each member that reaches actOn.
    std::uint64_t total = 0;
    for (const TWCleanupGroup& group : groups)
        for (const TWCleanupMember& member : group.acting)
            total += member.size;
    return total;
}

void TWCleanupRun::run(TWCleanupGroup& group, const Report& report, const KeepGoing& keepGoing) {
    similarPictures_ = group.similarPictures;
    // Similar pictures are never every copy of their group to go.
    const bool confirmed = group.everyCopyConfirmed;
    // The flag is cleared only for the planCleanup call and restored right after, so the caller's
    // group comes back as it was given.
    if (similarPictures_)
        group.everyCopyConfirmed = false;
    const TWCleanupPlan plan = planCleanup(group, action_, trash_);
    group.everyCopyConfirmed = confirmed;
    // One slot per acting member, indexed like group.acting; none means the member goes on to
    // actOn.
    std::vector<Skip> planned(group.acting.size(), Skip::none);
    for (const TWCleanupPlan::Skip& skip : plan.skipped)
        planned[skip.acting] = skip.why;
    // Links are refused for similar pictures: every member is reported as notCopies, overriding
    // any reason the plan gave.
    if (similarPictures_ &&
        (action_ == TWCleanupAction::hardLink || action_ == TWCleanupAction::reflink))
        std::fill(planned.begin(), planned.end(), Skip::notCopies);

    // No kept copy yet; advance() picks the first candidate that is still as seen.
    Kept kept{group, plan.staying, 0, nullptr, {}, {}, {}};
    bool keptReported = false;
    // With no staying copy in the plan, members are acted on without any kept-copy check and their
    // outcomes carry no kept pointer.
    const bool compare = !plan.staying.empty();
    // advance() runs only when something is to be acted on. If no candidate survives, every
    // planned member is skipped as keptChanged rather than acted on unchecked.
    if (compare && !plan.acting.empty() && !kept.advance()) {
        for (std::size_t a : plan.acting)
            planned[a] = Skip::keptChanged;
    }
    for (std::size_t a = 0; a < group.acting.size(); ++a) {
        TWCleanupMember& member = group.acting[a];
        if (planned[a] != Skip::none) {
            report(skipped(member, planned[a]));
            continue;
        }
        // Remembered to detect whether actOn moved to another kept copy while handling this
        // member.
        const TWCleanupMember* keptBefore = kept.member;
        TWCleanupOutcome outcome = actOn(member, kept, keepGoing);
        // Reports a kept outcome for each distinct kept copy, just before the first outcome
        // checked against it. Example: if candidate A serves members 1 and 2 and then changes, B
        // is reported once, before member 3's outcome.
        if (kept.member && (!keptReported || kept.member != keptBefore)) {
            TWCleanupOutcome keptOutcome;
            keptOutcome.kind = Kind::kept;
            keptOutcome.member = kept.member;
            report(keptOutcome);
            keptReported = true;
        }
        outcome.kept = compare ? kept.member : nullptr;
        report(outcome);
        // Added for every member that reaches actOn, compared or not, so progress advances in step
        // with bytesToCompare.
        bytesCompared_ += member.size;
    }
}

TWCleanupOutcome TWCleanupRun::actOn(TWCleanupMember& member, Kept& kept,
                                     const KeepGoing& keepGoing) {
    // Once set, cancelled_ stays set for every later member and group of this run; keepGoing sees
    // the bytes compared so far in the whole run.
    if (cancelled_ || (keepGoing && !keepGoing(bytesCompared_))) {
        cancelled_ = true;
        return skipped(member, Skip::cancelled);
    }
    TWFileDescriptor folder = member.folder.open();
    if (!folder)
        return skipped(member, Skip::folderChanged, errno);
    const std::string name = member.name();
    const TWItemLocation where{folder.get(), name.c_str()};
    if (!isStillAt(where, member, *member.seen))
        return skipped(member, Skip::fileChanged);

    // True when a kept copy is held, or when candidates existed but all changed; in that second
    // case the loop returns keptChanged at once.
    const bool compare = kept.member != nullptr || kept.next > 0;
    // Repeats only when the kept copy changed and advance() found a replacement; each other result
    // breaks out or returns.
    while (compare) {
        if (!kept.member)
            return skipped(member, Skip::keptChanged);
        TWItemComparison comparison = TWItemComparison::same;
        if (similarPictures_) {
            // Their bytes differ: what stays must be only the picture the user chose, unchanged.
            if (!isStillAt(kept.location(), *kept.member, kept.expected))
                comparison = TWItemComparison::changed;
        } else if (action_ == TWCleanupAction::reflink) {
            // The kernel compares the bytes itself, under its locks.
            if (!isStillAt(kept.location(), *kept.member, kept.expected))
                comparison = TWItemComparison::changed;
        } else {
            // keepGoing receives the run's running total. Example: with 10 MB compared before this
            // pair and 3 MB of it done, it is asked with 13 MB.
            const std::uint64_t before = bytesCompared_;
            comparison = compareItemsAsSeen(
                kept.location(), kept.expected, where, *member.seen,
                [&](std::uint64_t done) { return !keepGoing || keepGoing(before + done); });
            // The bytes matched, but a kept copy with a recorded folder must also still hold that
            // folder exactly as recorded.
            if (comparison == TWItemComparison::same && kept.member->recordedFolder &&
                !kept.member->recordedFolder->isUnchangedAt(kept.location()))
                comparison = TWItemComparison::changed;
        }
        switch (comparison) {
        case TWItemComparison::same:
            break;
        case TWItemComparison::different:
            return skipped(member, Skip::different);
        case TWItemComparison::unreadable:
            return skipped(member, Skip::unreadable);
        case TWItemComparison::cancelled:
            cancelled_ = true;
            return skipped(member, Skip::cancelled);
        case TWItemComparison::changed:
            // A changed result could come from either side; if this member itself changed, it is
            // skipped rather than blamed on the kept copy.
            if (!isStillAt(where, member, *member.seen))
                return skipped(member, Skip::fileChanged);
            kept.advance(); // the kept copy changed: the next copy that stays may serve
            continue;
        }
        break;
    }
    // Hard links and reflinks reach the kept copy through this pointer; trash and moves work
    // without it.
    return act(member, folder.get(), name, compare ? &kept : nullptr);
}

TWCleanupOutcome TWCleanupRun::act(TWCleanupMember& member, int folderFd, const std::string& name,
                                   Kept* kept) {
    const TWItemLocation where{folderFd, name.c_str()};
    const TWStatSnapshot& seen = *member.seen;
    TWCleanupOutcome done;
    done.kind = Kind::done;
    done.member = &member;
    // Starts as the success result with the member's size; a reflink replaces bytes with what was
    // actually shared.
    done.bytes = member.size;
    // Passed to each action as its last-moment hook, so tests run just before the filesystem is
    // changed.
    auto beforeAct = [&] {
        if (hooks_.beforeAct)
            hooks_.beforeAct(member);
    };

    if (action_ == TWCleanupAction::moveToFolder) {
        struct stat destination {};
        // EBADF when no destination was set; otherwise the errno of the failed fstat.
        if (destinationFd_ < 0 || ::fstat(destinationFd_, &destination) != 0)
            return skipped(member, Skip::failed, destinationFd_ < 0 ? EBADF : errno);
        struct stat folder {};
        // Moving an item into the folder it already lives in is reported as inDestination, not as
        // a rename onto itself.
        if (::fstat(folderFd, &folder) == 0 && folder.st_dev == destination.st_dev &&
            folder.st_ino == destination.st_ino)
            return skipped(member, Skip::inDestination);
        // A move across file systems would be a copy and a delete.
        if (destination.st_dev != seen.identity.device)
            return skipped(member, Skip::crossDevice, EXDEV);
    }
    // For links, reflinks and moves the kept copy must share the member's device; the check runs
    // before the dry-run return, so a dry run reports it too.
    if (action_ != TWCleanupAction::trash && kept &&
        kept->expected.identity.device != seen.identity.device)
        return skipped(member, Skip::crossDevice);
    if (action_ == TWCleanupAction::hardLink) {
        auto now = TWStatSnapshot::of(where);
        // A link count of 1 means no other name keeps the inode, so replacing it frees its space;
        // with 2, another name still holds the data.
        done.lastLink = now && now->linkCount <= 1;
    }
    if (dryRun_) {
        // Every action except reflink asks renameAccessError first; a dry run then returns done
        // without changing anything.
        if (action_ != TWCleanupAction::reflink)
            if (int error = renameAccessError(folderFd, name.c_str()); error != 0)
                return skipped(member, Skip::failed, error);
        return done;
    }

    switch (action_) {
    case TWCleanupAction::trash: {
        TWTrashItem item;
        item.folderFd = folderFd;
        item.name = name;
        item.absolutePath = member.path;
        item.expected = seen;
        item.beforeMove = beforeAct;
        const TWTrashOutcome moved = trash_.moveToTrashAt(item);
        // Outcomes map as follows: moved gives done with the new paths; a stranded path gives
        // stranded; notAsExpected gives fileChanged; anything else gives failed.
        if (moved.moved) {
            done.newPath = moved.newPath;
            done.companionNewPath = moved.companionNewPath;
            return done;
        }
        if (!moved.strandedPath.empty()) {
            TWCleanupOutcome outcome = skipped(member, Skip::stranded, moved.error);
            outcome.strandedPath = moved.strandedPath;
            return outcome;
        }
        return skipped(member, moved.notAsExpected ? Skip::fileChanged : Skip::failed, moved.error);
    }
    case TWCleanupAction::hardLink: {
        TWHardLinkHooks hooks;
        // The test hook is wrapped so that it receives this member.
        if (hooks_.hardLinkBetweenSteps)
            hooks.betweenSteps = [&] { return hooks_.hardLinkBetweenSteps(member); };
        hooks.beforeExchange = beforeAct;
        const TWHardLinkOutcome linked = replaceWithHardLink(
            kept->location(), kept->expected.version(), where, seen.version(), hooks);
        // A link adds a name to the kept inode, which changes its status-change time. Taking that
        // time from the outcome keeps the next member's check from seeing the kept copy as
        // changed; this applies whatever the status was.
        if (linked.keptVersionAfter)
            kept->expected.changed = linked.keptVersionAfter->changed;
        using Status = TWHardLinkOutcome::Status;
        TWCleanupOutcome outcome = done;
        switch (linked.status) {
        case Status::linked:
            break;
        case Status::fileChanged:
            outcome = skipped(member, Skip::fileChanged);
            break;
        case Status::keptChanged:
            outcome = skipped(member, Skip::keptChanged);
            break;
        case Status::crossDevice:
            outcome = skipped(member, Skip::crossDevice, linked.error);
            break;
        case Status::noExchange:
            outcome = skipped(member, Skip::noExchange, linked.error);
            break;
        case Status::failed:
            outcome = skipped(member, Skip::failed, linked.error);
            break;
        }
        // The temporary sits in the member's own folder. Example: path "/a/b/x.txt", name "x.txt"
        // and temporary T give "/a/b/T".
        outcome.strandedPath = linked.strandedTemporary.empty()
                                   ? std::string()
                                   : member.path.substr(0, member.path.size() - name.size()) +
                                         linked.strandedTemporary;
        return outcome;
    }
    case TWCleanupAction::reflink: {
        beforeAct();
        const TWBlockSharingOutcome shared =
            shareBlocks(kept->location(), kept->expected.version(), where, seen.version());
        using Status = TWBlockSharingOutcome::Status;
        switch (shared.status) {
        case Status::shared:
            // A reflink reports the bytes actually shared, not the file's size.
            done.bytes = shared.bytesShared;
            return done;
        case Status::fileChanged:
            return skipped(member, Skip::fileChanged);
        case Status::keptChanged:
            return skipped(member, Skip::keptChanged);
        case Status::different:
            return skipped(member, Skip::different);
        case Status::unsupported:
            return skipped(member, Skip::noBlockSharing, shared.error);
        case Status::crossDevice:
            return skipped(member, Skip::crossDevice, shared.error);
        case Status::failed:
            return skipped(member, Skip::failed, shared.error);
        }
        // Only reached if the status switch returns nothing; the end of act then reports failed.
        break;
    }
    case TWCleanupAction::moveToFolder: {
        // The item's own name, else the first free "NAME (N).EXT".
        for (int attempt = 1; attempt <= kMoveNameAttempts; ++attempt) {
            const std::string target = attempt == 1 ? name : numberedName(name, attempt);
            using Status = TWCheckedRenameOutcome::Status;
            // Renames only if the item is still the seen version; beforeAct runs inside, after the
            // last check.
            const TWCheckedRenameOutcome moved = renameIfStill(
                folderFd, name.c_str(), destinationFd_, target.c_str(), seen, beforeAct);
            // The destination's path joined with the target name, used for both done and stranded
            // reports.
            const std::string targetPath = TWPathText::join(destinationPath_, target);
            switch (moved.status) {
            case Status::renamed:
                done.newPath = targetPath;
                return done;
            case Status::notAsSeen:
            // Both mean the item was not the version checked and was left, or put back, at its own
            // name.
            case Status::putBack:
                return skipped(member, Skip::fileChanged);
            case Status::stranded: {
                TWCleanupOutcome outcome = skipped(member, Skip::stranded, moved.error);
                outcome.strandedPath = targetPath;
                return outcome;
            }
            case Status::failed:
                // The name is taken in the destination, so the next numbered name is tried.
                if (moved.error == EEXIST)
                    continue;
                return skipped(member, moved.error == EXDEV ? Skip::crossDevice : Skip::failed,
                               moved.error);
            }
        }
        // All kMoveNameAttempts names were taken.
        return skipped(member, Skip::failed, EEXIST);
    }
    }
    // Reached only when a status switch falls through without returning.
    return skipped(member, Skip::failed);
}
