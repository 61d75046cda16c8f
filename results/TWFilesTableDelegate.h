#pragma once

#include "results/TWImageTextDelegate.h"

// The cells of the files table: each an image-and-text cell (the name column's icon or
// thumbnail, the other columns' text), on a band that changes with every group, so that the
// rows of one group stand together, with a line above the first row of each group after the
// first. The model tells the groups (TWFilesTableModel::GroupIndexRole, FirstOfGroupRole).
class TWFilesTableDelegate final : public TWImageTextDelegate {
    Q_OBJECT
public:
    using TWImageTextDelegate::TWImageTextDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
