#pragma once

#include "results/TWRowSet.h"

#include <QItemSelectionModel>
#include <QPointer>

#include <utility>
#include <vector>

class QTableView;

// The selection of a table that selects whole rows (the groups and the files of a results
// window), kept as one bit a row.
//
// Qt keeps a selection as a list of ranges, each holding two persistent indexes, and looks
// an index up by walking that list: once "select newest" has left one range for each of
// 200,000 groups, making the selection, comparing it with the last one and drawing every
// cell each cost a walk over all of them. Here the selection is a TWRowSet, and Qt's own
// list holds only the rows around what the view shows (kept in step before each repaint),
// so what the view asks of it (drawing, the state of a clicked row) is answered from a few
// ranges, while the whole selection is read through rowIsSelected() and selectedRowSet().
// (Qt's list also holds the first selected row, so that hasSelection() stays true.)
//
// Every way of changing the selection (clicks, keys, select(), clearSelection()) goes
// through select() and follows Qt's rules, the uncommitted "current" part of a shift or
// drag gesture included. selectionChanged() is emitted once per change; its arguments list
// only the changed rows around those shown, which is what a view repaints. The model's rows
// change only by a reset, which empties the selection. Main thread only.
class TWRowSelectionModel final : public QItemSelectionModel {
    Q_OBJECT
public:
    TWRowSelectionModel(QAbstractItemModel* model, QTableView* view);

    using QItemSelectionModel::select;
    void select(const QModelIndex& index, SelectionFlags command) override;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void reset() override;
    void clear() override;

    bool rowIsSelected(int row) const { return selected_.contains(row); }
    const TWRowSet& selectedRowSet() const { return selected_; }
    int selectedRowCount() const { return selected_.count(); }
    std::vector<int> selectedRowList() const { return selected_.rows(); }

    // Makes the selection exactly these rows, in one change.
    void setSelectedRows(const TWRowSet& rows);
    void setSelectedRows(const std::vector<int>& ascendingRows);
    void invertSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using RowRanges = std::vector<std::pair<int, int>>;

    template <typename Mutation> void change(Mutation mutation);
    void applyCurrent();
    void revertCurrent();
    void fitRowCount();
    // Makes Qt's own ranges hold the selected rows among mirrorFirst_..mirrorLast_, and the
    // first selected row.
    void mirror();
    void coverRows(int first, int last);

    QTableView* view_;           // the view this model belongs to (its parent)
    QPointer<QWidget> viewport_; // the view's viewport, watched for paints and clicks
    TWRowSet committed_;         // the rows selected before the current gesture
    TWRowSet selected_; // what is selected now: committed_ with the current gesture applied
    RowRanges current_;
    SelectionFlags currentCommand_ = NoUpdate;
    int mirrorFirst_ = 0;
    int mirrorLast_ = -1;
};
