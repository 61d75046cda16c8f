/*
 * Builds clean-up members from search nodes, and plans which members of a duplicate group may be
 * acted on and which may serve as kept copies. planCleanup first walks the staying copies,
 * recording each seen one's identity and place. It then tests each member to act on against those
 * records and against earlier acting members. Finally it withdraws every action if no copy may
 * stay. Places need each member's folder identity, so planning may open folders through their
 * routes, which changes the members.
 */
#include "model/TWCleanupGroup.h"

#include "model/TWFileSystemPath.h"
#include "platform/TWPathText.h"
#include "platform/TWTrash.h"

#include <set>
#include <utility>

std::string TWCleanupMember::name() const {
    return TWPathText::splitPath(path).name;
}

TWCleanupMember TWCleanupMember::of(TWFileSystemPath& node) {
    TWCleanupMember member;
    member.path = node.absolutePath();
    member.seen = node.seenStat();
    member.folder = node.folderRoute();
    member.recordedFolder = node.recordedFolder();
    // A whole folder's size comes from the node's fileSize; any other member's comes from what the
    // search saw, or 0 if it saw nothing.
    member.size = node.recordedFolder() ? node.fileSize() : (member.seen ? member.seen->size : 0);
    member.isReference = node.isReference();
    // The tag is the node's address, which is why the node must outlive the member.
    member.tag = &node;
    return member;
}

namespace {

// Where a member lies: its folder's identity and its name. Two spellings of one path (with
// ".", "..", doubled slashes or a link in the folder part) meet here.
using Place = std::pair<TWFileIdentity, std::string>;

struct PlaceOrder {
    // Orders by device, then inode, then name, giving std::set the strict ordering it needs to
    // find equal places.
    bool operator()(const Place& a, const Place& b) const {
        if (a.first.device != b.first.device)
            return a.first.device < b.first.device;
        if (a.first.inode != b.first.inode)
            return a.first.inode < b.first.inode;
        return a.second < b.second;
    }
};

struct IdentityOrder {
    bool operator()(const TWFileIdentity& a, const TWFileIdentity& b) const {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    }
};

// Whether the member lies in a Trash, judged by its path with no link in it.
bool isInTrash(const TWCleanupMember& member, const TWTrash& trash) {
    // Joining the folder's physical path with the name means a link in the spelt path cannot hide
    // that the item is in a Trash.
    return trash.isPhysicalPathInsideAnyTrash(
        TWPathText::join(member.folder.physicalPath(), member.name()));
}

std::optional<Place> placeOf(TWCleanupMember& member) {
    if (!member.folder.identity())
        member.folder.open(); // a path route learns its folder's identity here
    if (auto folder = member.folder.identity())
        return Place{*folder, member.name()};
    return std::nullopt;
}

} // namespace

TWCleanupPlan planCleanup(TWCleanupGroup& group, TWCleanupAction action, const TWTrash& trash) {
    TWCleanupPlan plan;
    const bool linking = action == TWCleanupAction::hardLink || action == TWCleanupAction::reflink;
    // A move to another folder loses no copy: it needs none to stay.
    const bool needsCopyThatStays = action != TWCleanupAction::moveToFolder;
    std::set<TWFileIdentity, IdentityOrder> stayingIds, actingIds;
    std::set<Place, PlaceOrder> stayingPlaces, actingPlaces;

    for (std::size_t k = 0; k < group.staying.size(); ++k) {
        TWCleanupMember& member = group.staying[k];
        if (!member.seen)
            continue;
        const auto place = placeOf(member);
        // The repeat test runs before the insertion, so the first spelling of a copy may stay and
        // later spellings are not offered again.
        const bool repeated =
            stayingIds.contains(member.seen->identity) || (place && stayingPlaces.contains(*place));
        // Identity and place are recorded even for a copy refused below (in a Trash, not regular,
        // or a reference). An acting member equal to such a copy is therefore still skipped as a
        // staying copy.
        stayingIds.insert(member.seen->identity);
        if (place)
            stayingPlaces.insert(*place);
        if (repeated || isInTrash(member, trash))
            continue;
        if (linking && !member.seen->isRegularFile())
            continue;
        if (action == TWCleanupAction::hardLink && member.isReference)
            continue;
        plan.staying.push_back(k);
    }
    // Why nothing may stay, when nothing may: a reference file refused for a hard link says
    // more than "no copy".
    bool referenceRefused = false;
    // This is computed over every staying member, not just the kept ones. Under a hard link, any
    // seen reference copy outside a Trash yields the more exact reason.
    for (const TWCleanupMember& member : group.staying)
        referenceRefused =
            referenceRefused || (action == TWCleanupAction::hardLink && member.isReference &&
                                 member.seen && !isInTrash(member, trash));

    for (std::size_t a = 0; a < group.acting.size(); ++a) {
        TWCleanupMember& member = group.acting[a];
        auto skip = [&](TWCleanupSkip why) { plan.skipped.push_back({a, why}); };
        if (!member.seen) {
            skip(TWCleanupSkip::fileChanged);
            continue;
        }
        const auto place = placeOf(member);
        if (stayingIds.contains(member.seen->identity) ||
            (place && stayingPlaces.contains(*place))) {
            skip(TWCleanupSkip::isStayingCopy);
            continue;
        }
        if (actingIds.contains(member.seen->identity) || (place && actingPlaces.contains(*place))) {
            skip(TWCleanupSkip::listedTwice);
            continue;
        }
        // An acting member is recorded before the later checks. A second listing of a member
        // skipped for being a reference or in a Trash is therefore reported as listed twice.
        actingIds.insert(member.seen->identity);
        if (place)
            actingPlaces.insert(*place);
        // A reference member on the acting side is skipped as a staying copy, because reference
        // files are never acted on.
        if (member.isReference)
            skip(TWCleanupSkip::isStayingCopy);
        else if (isInTrash(member, trash))
            skip(TWCleanupSkip::insideTrash);
        else if (linking && !member.seen->isRegularFile())
            skip(TWCleanupSkip::notRegular);
        else if (!place)
            skip(TWCleanupSkip::folderChanged);
        else
            plan.acting.push_back(a);
    }

    // Example: a trash action whose only staying copy lies in a Trash leaves plan.staying empty.
    // Unless every copy was confirmed, each acting index then moves to skipped with noCopyStays,
    // after any earlier skips.
    if (needsCopyThatStays && plan.staying.empty() &&
        !(action == TWCleanupAction::trash && group.everyCopyConfirmed)) {
        const TWCleanupSkip why =
            referenceRefused ? TWCleanupSkip::keptIsReference : TWCleanupSkip::noCopyStays;
        for (std::size_t a : plan.acting)
            plan.skipped.push_back({a, why});
        plan.acting.clear();
    }
    return plan;
}
