/*
 * Drives a one-row QTableView through a TWPathViewModel. Each show call resets the model, then
 * resizeColumns sizes each component's column to its content and scrolls to the last one. scroll
 * and selectColumnAt turn wheel events and clicks into moves along the path and column selections.
 */
#include "results/TWPathView.h"

#include "results/TWImageTextDelegate.h"
#include "results/TWPathViewModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kPathViewIconSize = 16;
constexpr int kPathViewMinimumColumnWidth = 32;
constexpr int kPathViewCellSpacing = 5;
} // namespace

TWPathView::TWPathView(QTableView& table, TWKindIconProvider& kinds, const TWTrash& trash,
                       QObject* parent)
    : QObject(parent), table_(table), model_(new TWPathViewModel(kinds, trash, this)) {
    table_.setModel(model_);
    auto* delegate = new TWImageTextDelegate(&table_);
    delegate->setDrawsBranchMarks(true);
    table_.setItemDelegate(delegate);
    table_.setIconSize(QSize(kPathViewIconSize, kPathViewIconSize));
    table_.horizontalHeader()->hide();
    table_.verticalHeader()->hide();
    table_.horizontalHeader()->setMinimumSectionSize(kPathViewMinimumColumnWidth);
    table_.horizontalHeader()->setStretchLastSection(true);
    // Scrolling per item makes the scroll bar's value count columns, so scroll moves one component
    // per step.
    table_.setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // Stretch lets the single row fill the view's height.
    table_.verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    showMessage(QString());
}

void TWPathView::showMessage(const QString& message) {
    model_->setPathViewToShowMessage(message);
    resizeColumns();
}

void TWPathView::showPath(const std::string& rawAbsolutePath) {
    model_->setPathViewToShowPath(rawAbsolutePath);
    resizeColumns();
}

void TWPathView::showTrashItem(const std::string& rawName, bool isDirectory) {
    model_->setPathViewToShowTrashItem(rawName, isDirectory);
    resizeColumns();
}

void TWPathView::resizeColumns() {
    if (model_->showsMessage())
        return; // the one column fills the view
    QHeaderView* header = table_.horizontalHeader();
    const int last = model_->componentCount() - 1;
    QStyleOptionViewItem option;
    option.initFrom(&table_);
    option.decorationSize = table_.iconSize();
    // Each column gets its delegate's width hint plus spacing, at least 32. For example, a hint of
    // 20 becomes 25, which is raised to 32.
    for (int column = 0; column <= last; ++column) {
        QModelIndex index = model_->index(0, column);
        int wanted = table_.itemDelegateForIndex(index)->sizeHint(option, index).width();
        header->resizeSection(column,
                              std::max(kPathViewMinimumColumnWidth, wanted + kPathViewCellSpacing));
    }
    // The last column is the file itself, so the path is scrolled to end at it.
    table_.scrollTo(model_->index(0, last));
}

void TWPathView::scroll(QPoint angleDelta) {
    // Without this, a deep path's first components could not be reached.
    int delta =
        std::abs(angleDelta.x()) > std::abs(angleDelta.y()) ? angleDelta.x() : angleDelta.y();
    wheelDelta_ += delta;
    // Partial turns add up until they reach the step size, which is 120. For example, three events
    // of 50 give 0 steps, then 0, then 1 step with 30 left. A positive delta lowers the value,
    // toward "/".
    int steps = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
    wheelDelta_ %= QWheelEvent::DefaultDeltasPerStep;
    QScrollBar* bar = table_.horizontalScrollBar();
    bar->setValue(bar->value() - steps);
}

bool TWPathView::selectColumnAt(const QPoint& position) {
    if (model_->componentCount() <= 1)
        return false; // a message, not a path
    int column = table_.columnAt(position.x());
    // A click beyond the last column clears the selection; it still reports true because a path is
    // shown.
    if (column < 0) {
        table_.clearSelection();
        return true;
    }
    // ClearAndSelect with Columns replaces any earlier selection with that column and makes its
    // cell current.
    table_.selectionModel()->setCurrentIndex(model_->index(0, column),
                                             QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Columns);
    return true;
}

bool TWPathView::hasSelection() const {
    return table_.selectionModel()->hasSelection();
}

std::string TWPathView::selectedComponentPath() {
    const QModelIndexList selected = table_.selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    // Only the first selected index is used, since one column is selected at a time.
    const int column = selected.front().column();
    std::string path = model_->pathToPathViewComponent(column);
    // An empty path leaves the scroll position as it was.
    if (!path.empty())
        table_.scrollTo(model_->index(0, column));
    return path;
}
