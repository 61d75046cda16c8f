#pragma once

#include "model/TWDuplicateGroup.h"
#include "model/TWFileSystemPath.h"
#include "model/TWFolderList.h"
#include "model/TWKeepRules.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class TWFilesTableModel;
class TWRowSelectionModel;
class TWTrash;

// The commands of a results window on its files table: reading and setting the selection,
// selecting one file per group, copying paths and planning a clean-up.
//
// The selection is a TWRowSelectionModel, so every command sets it in one step and reads it
// a machine word at a time: a table of a million rows answers at once. Main thread only.
class TWFileCommands {
public:
    enum class Choice { newest, oldest, largest, smallest };

    // What a clean-up command (Move to Trash, Replace with Hard Links) is to act on, decided
    // before anything is touched.
    struct ActionPlan {
        std::vector<TWFileSystemPathRef> nodes;  // selected files that exist, in row order
        std::vector<TWDuplicateGroupRef> groups; // their groups, in row order
        // Groups of which no copy would be left outside the Trash: their count, and for each of
        // `groups` whether it is one.
        int groupsLosingEveryCopy = 0;
        std::vector<bool> losesEveryCopy;
        // Selected files in reference folders: the command refuses to act on any file then.
        int referenceFiles = 0;
    };
    // The selected files and their total size.
    struct SelectionFigures {
        int files = 0;
        std::uint64_t bytes = 0;
    };

    TWFileCommands(TWRowSelectionModel& selection, TWFilesTableModel& model, const TWTrash& trash);

    // Selected rows in ascending order.
    std::vector<int> selectedRows() const;
    // How many rows are selected, counting no further than `limit`.
    int selectedRowCount(int limit) const;
    // The row selected last: the current row when it is selected, else the last selected row;
    // -1 when none is.
    int selectedRow() const;
    SelectionFigures selectionFigures() const;

    // Makes the selection exactly these rows (ascending, each in range).
    void selectRows(const std::vector<int>& ascendingRows);
    // Takes the rows of these nodes out of the selection (after a clean-up: what was not
    // acted on stays selected).
    void deselectNodes(const std::unordered_set<const TWFileSystemPath*>& nodes);
    // Makes the selection exactly the rows of these nodes (the same node objects).
    void selectArray(const std::vector<const TWFileSystemPath*>& nodes);
    // The select commands never select a file in a reference folder: a row they would select
    // is left out when it holds one.
    void invertSelection();
    // Selects one file in every group of the aggregate: newest and oldest by the modification
    // date the search saw (no file is asked again), largest and smallest by size; ties go to
    // the group's first such member.
    void selectOnePerGroup(Choice choice);
    // Select by Rule: in every group of the aggregate, keeps the file the rules choose
    // (TWKeepRules::choose, `startFolders` in the order given) and selects every other file
    // that is not in a reference folder. Returns the kept file of each group, in group order.
    std::vector<const TWFileSystemPath*> selectAllButKept(const TWKeepRules& rules,
                                                          const TWFolderList& startFolders);

    // Puts the paths of the selected files on the clipboard: with one file selected, the
    // path of the row selected last; with several, every path in row order. False when no
    // file is selected.
    bool copySelectedPaths() const;
    // The selected files that exist, in row order.
    std::vector<TWFileSystemPathRef> selectedExistingFiles() const;

    ActionPlan planAction() const;

private:
    // What a select command selects: the rows, less those of reference files.
    void selectRowsOfCommand(const std::vector<int>& ascendingRows);
    bool holdsReferenceFiles() const;

    TWRowSelectionModel& selection_;
    TWFilesTableModel& model_;
    const TWTrash& trash_;
};
