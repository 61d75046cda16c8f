/*
 * Turns the results table's row selection into commands: selecting by rule, inverting, copying
 * paths and planning a clean-up. Rows are flat indices over all groups' members; each group holds
 * a consecutive range of rows in group order, and TWGroupOfGroups maps a row to a member, whose
 * index differs from the row's offset when the table is sorted. Rule-based selections, and
 * inversion when reference files are present, go through selectRowsOfCommand, which drops
 * reference files; selectRows sets rows as given. planAction collects the selected existing
 * non-reference files, the groups they touch, and whether each group would lose its last copy
 * outside any trash.
 */
#include "results/TWFileCommands.h"

#include "model/TWGroupOfGroups.h"
#include "platform/TWTrash.h"
#include "results/TWClipboardWriter.h"
#include "results/TWFilesTableModel.h"
#include "results/TWRowSelectionModel.h"

#include <algorithm>
#include <unordered_set>

TWFileCommands::TWFileCommands(TWRowSelectionModel& selection, TWFilesTableModel& model,
                               const TWTrash& trash)
    : selection_(selection), model_(model), trash_(trash) {}

std::vector<int> TWFileCommands::selectedRows() const {
    return selection_.selectedRowList();
}

int TWFileCommands::selectedRowCount(int limit) const {
    return std::min(selection_.selectedRowCount(), limit);
}

int TWFileCommands::selectedRow() const {
    // The current row wins when it is selected; otherwise the last selected row is taken.
    QModelIndex current = selection_.currentIndex();
    if (current.isValid() && selection_.rowIsSelected(current.row()))
        return current.row();
    return selection_.selectedRowSet().last();
}

TWFileCommands::SelectionFigures TWFileCommands::selectionFigures() const {
    // Group by group: a group selected whole or not at all costs one look at its bits, and
    // of a group selected in part only the smaller share of members is asked for its size.
    SelectionFigures figures;
    const TWRowSet& rows = selection_.selectedRowSet();
    const TWGroupOfGroups& groups = model_.groups();
    const std::int32_t groupCount = groups.groupCount();
    for (std::int32_t g = 0; g < groupCount; ++g) {
        int first = groups.firstFlatIndexOfGroup(g);
        // A group's rows run from its first flat index up to the next group's first, or up to the
        // file count for the last group.
        int next = g + 1 < groupCount ? groups.firstFlatIndexOfGroup(g + 1) : groups.fileCount();
        int count = next - first;
        int selected = rows.countInRange(first, next - 1);
        if (selected == 0)
            continue;
        figures.files += selected;
        // A group selected whole adds its stored size without looking at members.
        if (selected == count) {
            figures.bytes += groups.groupSize(g);
            continue;
        }
        TWDuplicateGroup* group = groups.groupAtIndex(g);
        // The smaller share is summed: with 2 of 10 selected, the two are added; with 8 of 10, the
        // two unselected are added and subtracted from the group size.
        bool sumSelected = selected * 2 <= count;
        std::uint64_t sum = 0;
        const auto& members = group->fsNodes();
        // memberShownAt maps the row to its index in fsNodes, which differs from the row's offset
        // in a sorted table.
        for (int m = 0; m < count; ++m)
            if (rows.contains(first + m) == sumSelected)
                sum += members[groups.memberShownAt(static_cast<std::uint32_t>(first + m),
                                                    static_cast<std::uint32_t>(first))]
                           ->fileSize();
        figures.bytes += sumSelected ? sum : groups.groupSize(g) - sum;
    }
    return figures;
}

void TWFileCommands::selectRows(const std::vector<int>& ascendingRows) {
    selection_.setSelectedRows(ascendingRows);
}

void TWFileCommands::selectRowsOfCommand(const std::vector<int>& ascendingRows) {
    // The rows and the groups are walked in step, so that a million rows cost no lookups.
    const TWGroupOfGroups& shown = model_.groups();
    const auto& groups = shown.groups();
    std::vector<int> rows;
    rows.reserve(ascendingRows.size());
    std::size_t g = 0;
    int first = 0; // the flat index of group g's first member
    for (int row : ascendingRows) {
        // This skips every group that ends at or before the row; since the rows ascend, g and
        // first only move forward, and a row past the last group ends the walk.
        while (g < groups.size() && row >= first + static_cast<int>(groups[g]->count()))
            first += static_cast<int>(groups[g++]->count());
        if (g == groups.size())
            break;
        const std::uint32_t member =
            shown.memberShownAt(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(first));
        // Reference files are left out whatever rows are passed.
        if (!groups[g]->fsNodes()[member]->isReference())
            rows.push_back(row);
    }
    selectRows(rows);
}

std::vector<const TWFileSystemPath*>
TWFileCommands::selectAllButKept(const TWKeepRules& rules, const TWFolderList& startFolders) {
    std::vector<const TWFileSystemPath*> kept;
    std::vector<int> rows;
    const TWGroupOfGroups& groups = model_.groups();
    std::int32_t g = 0;
    for (const TWDuplicateGroupRef& group : groups.groups()) {
        const TWKeepChoice choice = rules.choose(*group, startFolders);
        kept.push_back(choice.kept);
        // The files to act on come in the group's order.
        const auto& members = group->fsNodes();
        std::size_t next = 0;
        // The toActOn entries are matched in turn in one forward pass over the members, so no
        // match needs a search.
        for (std::size_t m = 0; m < members.size() && next < choice.toActOn.size(); ++m) {
            if (members[m].get() == choice.toActOn[next]) {
                // flatIndexOfMember gives the row the member is shown at, which in a sorted table
                // need not rise with m.
                rows.push_back(groups.flatIndexOfMember(g, static_cast<std::uint32_t>(m)));
                ++next;
            }
        }
        ++g;
    }
    // selectRowsOfCommand walks rows and groups in step and needs the rows ascending; without a
    // member order they already are.
    if (groups.hasMemberOrder())
        std::sort(rows.begin(), rows.end()); // a sorted table shows members in another order
    selectRowsOfCommand(rows);
    return kept;
}

void TWFileCommands::selectArray(const std::vector<const TWFileSystemPath*>& nodes) {
    // flatIndexOfMember need not rise with m, so the rows are sorted before they are set.
    std::unordered_set<const TWFileSystemPath*> wanted(nodes.begin(), nodes.end());
    const TWGroupOfGroups& groups = model_.groups();
    std::vector<int> rows;
    for (std::int32_t g = 0; g < groups.groupCount(); ++g) {
        const auto& members = groups.groupAtIndex(g)->fsNodes();
        for (std::uint32_t m = 0; m < members.size(); ++m)
            if (wanted.contains(members[m].get()))
                rows.push_back(groups.flatIndexOfMember(g, m));
    }
    std::sort(rows.begin(), rows.end());
    selectRows(rows);
}

void TWFileCommands::invertSelection() {
    // A command never selects a reference file; without any, the quick inversion serves.
    if (!holdsReferenceFiles()) {
        selection_.invertSelection();
        return;
    }
    std::vector<int> selected = selectedRows();
    std::vector<int> inverted;
    // The walk takes selectedRows as ascending, stepping through it alongside the row counter, so
    // the inversion is linear in the row count.
    inverted.reserve(static_cast<std::size_t>(model_.rowCount()) - selected.size());
    std::size_t next = 0;
    for (int row = 0; row < model_.rowCount(); ++row) {
        if (next < selected.size() && selected[next] == row)
            ++next;
        else
            inverted.push_back(row);
    }
    // Going through selectRowsOfCommand keeps reference files out of the inverted selection.
    selectRowsOfCommand(inverted);
}

bool TWFileCommands::holdsReferenceFiles() const {
    // The search stops at the first reference file; with none, it visits every member of every
    // group.
    for (const TWDuplicateGroupRef& group : model_.groups().groups())
        for (const TWFileSystemPathRef& node : group->fsNodes())
            if (node->isReference())
                return true;
    return false;
}

namespace {

// The member with the latest (or earliest) modification date that the search saw; among
// equals the first. A member seen without a date is never chosen over one with a date.
// Reading the dates the search kept asks nothing of the disk, so one choice per group of
// a million files stays quick; a file changed since then is refused by the trash command.
std::uint32_t memberBySeenDate(const TWDuplicateGroup& group, bool latest) {
    std::uint32_t best = 0;
    std::optional<TWTimestamp> bestDate;
    const auto& members = group.fsNodes();
    for (std::uint32_t m = 0; m < members.size(); ++m) {
        const auto& seen = members[m]->seenStat();
        std::optional<TWTimestamp> date =
            seen ? std::optional<TWTimestamp>(seen->modified) : std::nullopt;
        // Member 0 starts as best even without a date, so a group without dates gives 0; a dated
        // member replaces an undated best, and only a strictly later or earlier date replaces a
        // dated one.
        bool better =
            m == 0 || (date && (!bestDate || (latest ? *date > *bestDate : *date < *bestDate)));
        if (better) {
            best = m;
            bestDate = date;
        }
    }
    return best;
}

std::uint32_t memberIndexOf(const TWDuplicateGroup& group, const TWFileSystemPath* node) {
    const auto& members = group.fsNodes();
    for (std::uint32_t m = 0; m < members.size(); ++m)
        if (members[m].get() == node)
            return m;
    // A node that is not a member falls back to member 0.
    return 0;
}

} // namespace

void TWFileCommands::selectOnePerGroup(Choice choice) {
    const TWGroupOfGroups& groups = model_.groups();
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(groups.groupCount()));
    for (std::int32_t g = 0; g < groups.groupCount(); ++g) {
        TWDuplicateGroup* group = groups.groupAtIndex(g);
        std::uint32_t member = 0;
        switch (choice) {
        case Choice::newest:
            member = memberBySeenDate(*group, true);
            break;
        case Choice::oldest:
            member = memberBySeenDate(*group, false);
            break;
        case Choice::largest:
            member = memberIndexOf(*group, group->biggestNode());
            break;
        case Choice::smallest:
            member = memberIndexOf(*group, group->smallestNode());
            break;
        }
        // Groups hold consecutive row ranges in group order, so one row per group already ascends;
        // a chosen reference file is dropped, leaving its group unselected.
        rows.push_back(groups.flatIndexOfMember(g, member));
    }
    selectRowsOfCommand(rows);
}

bool TWFileCommands::copySelectedPaths() const {
    // With none or one row selected, the single-path form is used on selectedRow; a row without a
    // node gives false.
    if (selection_.selectedRowCount() <= 1) {
        TWFileSystemPath* node = model_.nodeAtRow(selectedRow());
        if (!node)
            return false;
        TWClipboardWriter::copyPath(node->absolutePath());
        return true;
    }
    std::vector<std::string> paths;
    // Rows without a node are skipped, and the result is true even if none remain.
    for (int row : selectedRows())
        if (TWFileSystemPath* node = model_.nodeAtRow(row))
            paths.push_back(node->absolutePath());
    TWClipboardWriter::copyPaths(paths);
    return true;
}

std::vector<TWFileSystemPathRef> TWFileCommands::selectedExistingFiles() const {
    std::vector<TWFileSystemPathRef> files;
    const TWGroupOfGroups& groups = model_.groups();
    for (int row : selectedRows()) {
        // Rows that map to no position are skipped, as are files that no longer exist.
        auto position = groups.positionOfFlatIndex(row);
        if (!position)
            continue;
        const TWFileSystemPathRef& node =
            groups.groups()[static_cast<std::size_t>(position->groupIndex)]
                ->fsNodes()[position->memberIndex];
        if (node->exists())
            files.push_back(node);
    }
    return files;
}

void TWFileCommands::deselectNodes(const std::unordered_set<const TWFileSystemPath*>& nodes) {
    std::vector<int> left;
    for (int row : selectedRows())
        if (TWFileSystemPath* node = model_.nodeAtRow(row); node && !nodes.contains(node))
            left.push_back(row);
    selectRows(left);
}

TWFileCommands::ActionPlan TWFileCommands::planAction() const {
    ActionPlan plan;
    const TWGroupOfGroups& groups = model_.groups();
    std::unordered_set<const TWFileSystemPath*> planned;
    std::vector<std::int32_t> touchedGroups;
    for (int row : selectedRows()) {
        auto position = groups.positionOfFlatIndex(row);
        if (!position)
            continue;
        const TWDuplicateGroupRef& group =
            groups.groups()[static_cast<std::size_t>(position->groupIndex)];
        const TWFileSystemPathRef& node = group->fsNodes()[position->memberIndex];
        // Selected reference files are counted in referenceFiles and left out of the plan.
        if (node->isReference()) {
            ++plan.referenceFiles;
            continue;
        }
        if (!node->exists())
            continue;
        plan.nodes.push_back(node);
        planned.insert(node.get());
        // Ascending rows pass through each group's consecutive range once, so comparing with the
        // last touched group lists each group once.
        if (touchedGroups.empty() || touchedGroups.back() != position->groupIndex) {
            touchedGroups.push_back(position->groupIndex);
            plan.groups.push_back(group);
        }
    }
    for (const TWDuplicateGroupRef& group : plan.groups) {
        bool anyMoves = false;
        bool copyStays = false;
        for (const TWFileSystemPathRef& node : group->fsNodes()) {
            // No copy anywhere in a trash counts as one that stays (the clean-up's own rule).
            bool inTrash = node->isInTrash(trash_) ||
                           trash_.isPhysicalPathInsideAnyTrash(node->absolutePath());
            // A planned file already inside a trash is not a move; any other existing file outside
            // a trash is a copy that stays.
            if (planned.contains(node.get()))
                anyMoves = anyMoves || !inTrash;
            else if (!inTrash && node->exists())
                copyStays = true;
            // Once a staying copy is found the group cannot lose every copy, so the rest is
            // skipped.
            if (copyStays)
                break;
        }
        // Example: three copies, two selected and the third in a trash: anyMoves is true and
        // copyStays false, so the group loses every copy.
        plan.losesEveryCopy.push_back(anyMoves && !copyStays);
        if (plan.losesEveryCopy.back())
            ++plan.groupsLosingEveryCopy;
    }
    return plan;
}
