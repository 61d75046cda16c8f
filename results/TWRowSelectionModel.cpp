/*
 * Keeps a table's row selection as TWRowSet bits and limits Qt's own range list to a window of
 * rows around the visible ones. Every change runs through change(), which takes a copy of
 * selected_, applies the mutation, rebuilds Qt's ranges with mirror() and emits one
 * selectionChanged() limited to that window. select() splits the selection into committed_ and the
 * current_ rows with currentCommand_, so a later Current command can undo and redo a gesture. The
 * viewport's event filter moves the window with coverRows() before a paint or click. fitRowCount()
 * resets all row state whenever the model's row count differs from the sets' size.
 */
#include "results/TWRowSelectionModel.h"

#include <QPaintEvent>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>

namespace {

// Rows kept in Qt's ranges beyond those being drawn, so that scrolling by a few rows needs
// no new ranges.
constexpr int kMirrorMargin = 64;

} // namespace

TWRowSelectionModel::TWRowSelectionModel(QAbstractItemModel* model, QTableView* view)
    : QItemSelectionModel(model, view), view_(view) {
    // Sizes both sets to the model before any select() can arrive; the window starts empty
    // (0..-1), so nothing is mirrored until the first paint or click.
    fitRowCount();
    if (view) {
        viewport_ = view->viewport();
        viewport_->installEventFilter(this);
    }
}

void TWRowSelectionModel::fitRowCount() {
    int rows = model() ? model()->rowCount() : 0;
    // An equal count keeps the selection; any other count clears every set, since the bits would
    // no longer line up with rows.
    if (rows == selected_.size())
        return;
    committed_.reset(rows);
    selected_.reset(rows);
    current_.clear();
}

void TWRowSelectionModel::select(const QModelIndex& index, SelectionFlags command) {
    select(QItemSelection(index, index), command);
}

void TWRowSelectionModel::select(const QItemSelection& selection, SelectionFlags command) {
    if (command == NoUpdate)
        return;
    RowRanges rows;
    // Only top-level ranges count, and their columns are ignored: each range becomes the row span
    // top..bottom.
    for (const QItemSelectionRange& range : selection)
        if (range.isValid() && !range.parent().isValid())
            rows.emplace_back(range.top(), range.bottom());
    change([&] {
        // As Qt's own select(): a clear empties everything; a command without Current
        // commits the last gesture first, one with Current replaces it; the new rows then
        // become the current gesture.
        if (command & Clear) {
            committed_.clear();
            selected_.clear();
            current_.clear();
        }
        // Example: a shift-drag sends Current at each step; revertCurrent() first puts the rows of
        // the previous step back as committed_ has them, so the new span replaces the old one
        // rather than adding to it.
        if (command & Current)
            revertCurrent();
        else
            committed_ = selected_;
        current_.clear();
        // Without Toggle, Select or Deselect (Clear alone, say) no rows are applied and the
        // gesture stays empty.
        if (command & (Toggle | Select | Deselect)) {
            current_ = std::move(rows);
            currentCommand_ = command;
            applyCurrent();
        }
    });
}

void TWRowSelectionModel::applyCurrent() {
    for (auto [first, last] : current_) {
        // Toggle flips against committed_, not selected_, so applying the same gesture again gives
        // the same rows: with row 3 committed, toggling 2..4 selects 2 and 4 and deselects 3.
        if (currentCommand_ & Toggle) {
            for (int row = std::max(first, 0); row <= std::min(last, selected_.size() - 1); ++row)
                selected_.setRange(row, row, !committed_.contains(row));
        } else {
            // Select and Deselect write the whole span at once; setRange clips it to the table.
            selected_.setRange(first, last, !(currentCommand_ & Deselect));
        }
    }
}

// Undoes the current gesture row by row, giving each row its committed state; the loop bounds skip
// rows outside the table.
void TWRowSelectionModel::revertCurrent() {
    for (auto [first, last] : current_) {
        for (int row = std::max(first, 0); row <= std::min(last, selected_.size() - 1); ++row)
            selected_.setRange(row, row, committed_.contains(row));
    }
}

void TWRowSelectionModel::clear() {
    // Goes through select() so that emptying emits selectionChanged(); the current index is
    // cleared afterwards.
    select(QItemSelection(), Clear);
    clearCurrentIndex();
}

void TWRowSelectionModel::reset() {
    // As Qt's own reset: everything goes, without a signal.
    QSignalBlocker quiet(this);
    // Resizing to 0 first makes fitRowCount() size both sets afresh even when the row count has
    // not changed.
    committed_.reset(0);
    selected_.reset(0);
    current_.clear();
    fitRowCount();
    // With the window emptied and nothing selected, mirror() leaves Qt's list empty; the blocker
    // also holds back the currentChanged() that clearCurrentIndex() can emit.
    mirrorFirst_ = 0;
    mirrorLast_ = -1;
    mirror();
    clearCurrentIndex();
}

void TWRowSelectionModel::setSelectedRows(const TWRowSet& rows) {
    change([&] {
        fitRowCount();
        // Equal sizes, which setSelectedRows(vector) always builds, take a whole copy; otherwise
        // the given set's runs are set in selected_, clipped by setRange to the table's rows.
        if (rows.size() == selected_.size())
            selected_ = rows;
        else
            rows.forEachRun(0, rows.size() - 1,
                            [&](int first, int last) { selected_.setRange(first, last, true); });
        // The result is committed, so a following Current command has no gesture to revert.
        committed_ = selected_;
        current_.clear();
    });
}

void TWRowSelectionModel::setSelectedRows(const std::vector<int>& ascendingRows) {
    // Built at the model's row count so that it matches selected_ after fitRowCount(); insert()
    // drops rows outside it.
    TWRowSet rows(model() ? model()->rowCount() : 0);
    for (int row : ascendingRows)
        rows.insert(row);
    setSelectedRows(rows);
}

void TWRowSelectionModel::invertSelection() {
    change([&] {
        selected_.invert();
        committed_ = selected_;
        current_.clear();
    });
}

template <typename Mutation> void TWRowSelectionModel::change(Mutation mutation) {
    fitRowCount();
    TWRowSet before = selected_;
    mutation();
    // No difference: Qt's ranges stay as they are and no signal is sent.
    if (selected_ == before)
        return;
    mirror();
    // The rows that changed among those Qt mirrors: the rows a view may have to repaint.
    QItemSelection added, removed;
    int lastColumn = model()->columnCount() - 1;
    auto appendRun = [&](QItemSelection& to, int first, int last) {
        to.append(QItemSelectionRange(model()->index(first, 0), model()->index(last, lastColumn)));
    };
    int runStart = -1;
    bool runAdds = false;
    // Walks the mirrored window one row past its end, where changed is false, so a run reaching
    // mirrorLast_ is closed too. Example: before {10,11}, after {11,12}: row 10 opens a removed
    // run closed at row 11, row 12 an added run closed at 13, giving removed 10..10 and added
    // 12..12.
    for (int row = mirrorFirst_; row <= mirrorLast_ + 1; ++row) {
        bool changed = row <= mirrorLast_ && selected_.contains(row) != before.contains(row);
        bool adds = changed && selected_.contains(row);
        // A run ends at an unchanged row or where the change flips between adding and removing.
        if (runStart >= 0 && (!changed || adds != runAdds)) {
            appendRun(runAdds ? added : removed, runStart, row - 1);
            runStart = -1;
        }
        if (changed && runStart < 0) {
            runStart = row;
            runAdds = adds;
        }
    }
    emit selectionChanged(added, removed);
}

void TWRowSelectionModel::mirror() {
    // The blocker keeps Qt's select() here from emitting its own selectionChanged(); change()
    // emits the single one.
    QSignalBlocker quiet(this);
    QItemSelectionModel::select(QItemSelection(), Clear);
    if (!model())
        return;
    QItemSelection shown;
    int lastColumn = model()->columnCount() - 1;
    auto append = [&](int first, int last) {
        shown.append(
            QItemSelectionRange(model()->index(first, 0), model()->index(last, lastColumn)));
    };
    int first = selected_.first();
    // The first selected row is put in even outside the window, so Qt's hasSelection() follows
    // selected_.
    if (first >= 0 && (first < mirrorFirst_ || first > mirrorLast_))
        append(first, first);
    if (mirrorFirst_ <= mirrorLast_)
        selected_.forEachRun(mirrorFirst_, mirrorLast_, append);
    if (!shown.isEmpty())
        QItemSelectionModel::select(shown, Select);
}

void TWRowSelectionModel::coverRows(int first, int last) {
    fitRowCount();
    int rowCount = selected_.size();
    // Nothing to do for an empty table or when the asked rows already lie inside the window.
    if (rowCount == 0 || (first >= mirrorFirst_ && last <= mirrorLast_))
        return;
    // Example: rows 1000..1030 give a margin of 64 (more than their 31 rows), so the window
    // becomes 936..1094, clipped to the table; a taller span uses its own height as the margin.
    int margin = std::max(kMirrorMargin, last - first + 1);
    mirrorFirst_ = std::max(0, first - margin);
    mirrorLast_ = std::min(rowCount - 1, last + margin);
    mirror();
}

bool TWRowSelectionModel::eventFilter(QObject* watched, QEvent* event) {
    // Before the view draws rows (or takes a click on them), Qt's ranges must hold them.
    QEvent::Type type = event->type();
    if ((type == QEvent::Paint || type == QEvent::MouseButtonPress ||
         type == QEvent::MouseButtonDblClick) &&
        viewport_ && watched == viewport_ && view_->viewport() == viewport_) {
        // A paint covers its exposed rectangle; a click covers the whole viewport, since the
        // clicked row may be anywhere in it.
        QRect area = event->type() == QEvent::Paint ? static_cast<QPaintEvent*>(event)->rect()
                                                    : view_->viewport()->rect();
        int rowCount = model() ? model()->rowCount() : 0;
        // rowAt() gives -1 for a point on no row: when only one end hits a row, the other is taken
        // as the table's first or last row, and when neither hits, nothing is covered.
        int first = view_->rowAt(area.top());
        int last = view_->rowAt(area.bottom());
        if (first >= 0 || last >= 0)
            coverRows(first < 0 ? 0 : first, last < 0 ? rowCount - 1 : last);
    }
    // The event always goes on to the base class's filter, whose answer is returned.
    return QItemSelectionModel::eventFilter(watched, event);
}
